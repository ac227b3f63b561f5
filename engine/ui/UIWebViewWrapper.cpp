#include "engine/ui/UIWebViewWrapper.h"

#include <cctype>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine::ui {

namespace {

// A request that ignores the local cache, as a clean load asks.
constexpr int kIgnoreLocalCache = 1;
constexpr double kCleanLoadTimeoutSeconds = 60.0;

bool isSchemeCharacter(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || (!first && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
}

}  // namespace

UIWebViewWrapper::UIWebViewWrapper() = default;

std::string UIWebViewWrapper::schemeOf(const std::string& url)
{
    std::string scheme;
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (url[i] == ':')
            return scheme;
        if (!isSchemeCharacter(url[i], i == 0))
            return {};
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    }
    return {};
}

bool UIWebViewWrapper::decidePolicyForNavigation(const std::string& url)
{
    // The scheme that matters is the one being asked for: the page calls the engine by
    // navigating to it.
    const std::string scheme = schemeOf(url);
    if (!scheme.empty() && scheme == schemeOf(_jsScheme + ":")) {
        if (_onJsCallback)
            _onJsCallback(url);
        return false;
    }
    if (_shouldStartLoading && !url.empty())
        return _shouldStartLoading(url);
    return true;
}

void UIWebViewWrapper::didFinishNavigation(const std::string& url)
{
    if (_didFinishLoading)
        _didFinishLoading(url);
}

void UIWebViewWrapper::didFailProvisionalNavigation(const std::string& failingURL)
{
    if (_didFailLoading && !failingURL.empty())
        _didFailLoading(failingURL);
}

void UIWebViewWrapper::navigate(const std::string& url)
{
    if (!decidePolicyForNavigation(url))
        return;
    printLog("Web view: cannot load %s: no browser engine is available", url.c_str());
    didFailProvisionalNavigation(url);
}

std::string UIWebViewWrapper::baseFileURL(const std::string& baseURL) const
{
    std::string root = FileUtils::getDefaultResourceRootPath();
    if (!root.empty() && root.back() != '/')
        root += '/';
    return "file://" + root + baseURL;
}

void UIWebViewWrapper::setVisible(bool visible)
{
    setupWebView();
    _visible = visible;
}

void UIWebViewWrapper::setOpacityWebView(float opacity)
{
    setupWebView();
    _opacity = opacity;
    _opaque = true;
}

void UIWebViewWrapper::setBackgroundTransparent()
{
    setupWebView();
    _opaque = false;
}

bool UIWebViewWrapper::setFrame(const Frame& frame)
{
    setupWebView();
    if (frame == _frame)
        return false;
    _frame = frame;
    return true;
}

void UIWebViewWrapper::setBounces(bool bounces)
{
    if (_created)
        _bounces = bounces;
}

void UIWebViewWrapper::loadUrl(const std::string& url, bool cleanCachedData)
{
    setupWebView();
    _lastRequest = Request{url, cleanCachedData ? kIgnoreLocalCache : 0,
                           cleanCachedData ? kCleanLoadTimeoutSeconds : 0.0};
    navigate(url);
}

void UIWebViewWrapper::loadFile(const std::string& path)
{
    setupWebView();
    navigate("file://" + path);
}

void UIWebViewWrapper::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    setupWebView();
    navigate(baseFileURL(baseURL));
}

void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType,
                                const std::string& textEncodingName, const std::string& baseURL)
{
    if (_created)
        navigate(baseFileURL(baseURL));
}

void UIWebViewWrapper::evaluateJS(const std::string& script)
{
    // No page runs, so there is nothing to run the script in; its result was never read.
    setupWebView();
}

}  // namespace engine::ui
