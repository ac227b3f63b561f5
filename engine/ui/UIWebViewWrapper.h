#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ui/WebBrowser.h"

namespace engine {
class Texture2D;
}

namespace engine::ui {

// The web view's side that holds the browser: a page rendered off screen by the system's
// browser engine, made on first need. The browser asks the policy before every navigation
// (which navigations are allowed, which go to the JavaScript callback) and reports finished
// and failed loads through the callbacks. Where no browser engine can run (no library, no
// display) every allowed navigation fails at once through didFailLoading. Main thread only.
class UIWebViewWrapper : private WebBrowser::Delegate {
public:
    using UrlCallback = std::function<void(const std::string& url)>;
    using UrlQuery = std::function<bool(const std::string& url)>;

    // What the last loadUrl asked for.
    struct Request {
        std::string url;
        int cachePolicy = 0;          // 1: the local cache is ignored
        double timeoutSeconds = 0.0;  // 0: the default
    };
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Frame&) const = default;
    };

    UIWebViewWrapper();
    ~UIWebViewWrapper() override;

    // The scheme that marks a call from the page to the engine (compared without case).
    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return _jsScheme; }

    void setShouldStartLoading(UrlQuery callback) { _shouldStartLoading = std::move(callback); }
    void setDidFinishLoading(UrlCallback callback) { _didFinishLoading = std::move(callback); }
    void setDidFailLoading(UrlCallback callback) { _didFailLoading = std::move(callback); }
    void setOnJsCallback(UrlCallback callback) { _onJsCallback = std::move(callback); }
    UrlQuery getShouldStartLoading() const { return _shouldStartLoading; }
    UrlCallback getDidFinishLoading() const { return _didFinishLoading; }
    UrlCallback getDidFailLoading() const { return _didFailLoading; }
    UrlCallback getOnJsCallback() const { return _onJsCallback; }

    void setVisible(bool visible);
    void setOpacityWebView(float opacity);
    float getOpacityWebView() const { return _opacity; }
    void setBackgroundTransparent();
    // True when the frame changed.
    bool setFrame(const Frame& frame);
    void setBounces(bool bounces);
    void setScalesPageToFit(bool) {}

    void loadUrl(const std::string& url, bool cleanCachedData);
    void loadFile(const std::string& path);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void loadData(const std::string& data, const std::string& mimeType,
                  const std::string& textEncodingName, const std::string& baseURL);
    void evaluateJS(const std::string& script);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    // A touch at a point of the page, top left origin.
    void touch(WebBrowser::PointerAction action, float x, float y);

    // Once a frame: runs the browser's pending work and copies the page into the texture.
    void update();
    // The page's picture, or null before the first one.
    Texture2D* getTexture() const { return _texture; }
    bool hasBrowser() const { return _browser != nullptr; }
    const WebBrowser::Picture& getPicture() const { return _picture; }

    // Asked before every navigation: true lets it go on. A URL of the JavaScript scheme goes
    // to onJsCallback (when there is one) and never loads.
    bool decidePolicyForNavigation(const std::string& url);
    void didFinishNavigation(const std::string& url);
    void didFailProvisionalNavigation(const std::string& failingURL);
    // The page's alert: a box titled with its message, with one "Ok" button; the page goes on
    // once it is pressed.
    void runJavaScriptAlertPanel(const std::string& message, std::function<void()> completion);

    bool hasWebView() const { return _created; }
    bool isVisible() const { return _visible; }
    bool isOpaque() const { return _opaque; }
    bool isBouncing() const { return _bounces; }
    const Frame& getFrame() const { return _frame; }
    const Request& getLastRequest() const { return _lastRequest; }

    // The scheme of a URL in lower case, empty when it has none.
    static std::string schemeOf(const std::string& url);

private:
    bool decidePolicy(const std::string& url) override { return decidePolicyForNavigation(url); }
    void didFinish(const std::string& url) override { didFinishNavigation(url); }
    void didFail(const std::string& failingURL) override { didFailProvisionalNavigation(failingURL); }
    void runAlert(const std::string& message, std::function<void()> done) override
    {
        runJavaScriptAlertPanel(message, std::move(done));
    }

    void setupWebView();
    void navigate(const std::string& url);
    void upload();
    std::string baseFileURL(const std::string& baseURL) const;

    std::string _jsScheme;
    UrlQuery _shouldStartLoading;
    UrlCallback _didFinishLoading;
    UrlCallback _didFailLoading;
    UrlCallback _onJsCallback;
    Request _lastRequest;
    Frame _frame;
    float _opacity = 1.0f;
    bool _created = false;
    bool _visible = true;
    bool _opaque = true;
    bool _bounces = true;
    bool _browserTried = false;
    std::unique_ptr<WebBrowser> _browser;
    WebBrowser::Picture _picture;
    Texture2D* _texture = nullptr;
};

}  // namespace engine::ui
