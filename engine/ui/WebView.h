#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/WebBrowser.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class UIWebViewWrapper;
}

namespace engine {

class Sprite;
class Touch;
class Event;

}  // namespace engine

namespace engine::ui {

// Shows web content in the widget's rectangle: the page is rendered off screen by the system's
// browser engine, pumped once a frame, and drawn as the widget's picture at its place and z.
// Touches on the widget reach the page as pointer events. Without a browser engine every
// allowed navigation fails through the fail callback, and the policy (the JavaScript scheme,
// the start-loading question) holds as it would with one.
class WebView : public Widget {
public:
    using WebViewCallback = std::function<void(WebView*, const std::string&)>;
    using ShouldStartLoading = std::function<bool(WebView*, const std::string&)>;

    // Autoreleased, or null when init fails.
    static WebView* create();

    WebView();
    ~WebView() override;

    void setJavascriptInterfaceScheme(const std::string& scheme);
    void loadData(const std::string& data, const std::string& mimeType,
                  const std::string& encoding, const std::string& baseURL);
    void loadHTMLString(const std::string& html, const std::string& baseURL = "");
    void loadURL(const std::string& url, bool cleanCachedData = false);
    void loadFile(const std::string& fileName);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    void evaluateJS(const std::string& js);
    void setScalesPageToFit(bool scales);
    void setBounces(bool bounces);
    void setOpacityWebView(float opacity);
    float getOpacityWebView() const;
    void setBackgroundTransparent();

    void setOnShouldStartLoading(const ShouldStartLoading& callback);
    void setOnDidFinishLoading(const WebViewCallback& callback);
    void setOnDidFailLoading(const WebViewCallback& callback);
    void setOnJSCallback(const WebViewCallback& callback);

    bool init() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    UIWebViewWrapper* getWebViewWrapper() const { return _web.get(); }

protected:
    Widget* createEmptyClone() override;

private:
    void placePicture();
    void updateFrame();
    void forwardTouch(WebBrowser::PointerAction action, Touch* touch);

    std::unique_ptr<UIWebViewWrapper> _web;
    Sprite* _picture = nullptr;
};

}  // namespace engine::ui
