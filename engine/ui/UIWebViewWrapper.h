#pragma once

#include <functional>
#include <string>

namespace engine::ui {

// The web view's side that would hold a browser. No browser engine is available, so no page
// ever loads: every navigation that is allowed fails at once and says so through
// didFailLoading. What does hold is the policy: which navigations are allowed, which go to
// the JavaScript callback, and which callbacks are called with what. Main thread only.
class UIWebViewWrapper {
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
    void stopLoading() {}
    void reload() {}
    bool canGoBack() const { return false; }
    bool canGoForward() const { return false; }
    void goBack() {}
    void goForward() {}

    // Asked before every navigation: true lets it go on. A URL of the JavaScript scheme goes
    // to onJsCallback (when there is one) and never loads.
    bool decidePolicyForNavigation(const std::string& url);
    void didFinishNavigation(const std::string& url);
    void didFailProvisionalNavigation(const std::string& failingURL);

    bool hasWebView() const { return _created; }
    bool isVisible() const { return _visible; }
    bool isOpaque() const { return _opaque; }
    bool isBouncing() const { return _bounces; }
    const Frame& getFrame() const { return _frame; }
    const Request& getLastRequest() const { return _lastRequest; }

    // The scheme of a URL in lower case, empty when it has none.
    static std::string schemeOf(const std::string& url);

private:
    void setupWebView() { _created = true; }
    void navigate(const std::string& url);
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
};

}  // namespace engine::ui
