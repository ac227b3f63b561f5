/*
 * Drives an off-screen browser and copies its page into a texture. Setters and most loads create
 * the browser through setupWebView(), then pass their values on; loads end in the browser or in
 * navigate(). The browser calls back through the delegate methods, which hand each event to the
 * stored callbacks. Without a browser the same policy and failure methods are called directly, so
 * callers still get an answer.
 */
#include "engine/ui/UIWebViewWrapper.h"

#include <cctype>

#include "engine/content/Texture2D.h"
#include "engine/platform/AlertService.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/ui/RgbaTextureUpload.h"

namespace engine::ui {

namespace {

// A request that ignores the local cache, as a clean load asks.
constexpr int kIgnoreLocalCache = 1;
constexpr double kCleanLoadTimeoutSeconds = 60.0;

// The cast matters: isalpha and isdigit are undefined for a negative char, which a UTF-8 byte can
// be.
bool isSchemeCharacter(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || (!first && (std::isdigit(u) || c == '+' || c == '-' || c == '.'));
}

}  // namespace

UIWebViewWrapper::UIWebViewWrapper() = default;

UIWebViewWrapper::~UIWebViewWrapper()
{
    // The browser holds this object as its delegate, so it goes while the callbacks are still
    // there.
    _browser.reset();
    if (_texture != nullptr)
        _texture->release();
}

// Creation is tried once; a failure is remembered and not retried. _created is set either way, so
// hasWebView() can be true while hasBrowser() is false. A new browser gets the frame and
// background kept so far.
void UIWebViewWrapper::setupWebView()
{
    _created = true;
    if (_browserTried)
        return;
    _browserTried = true;
    _browser = WebBrowser::create(*this);
    if (_browser != nullptr) {
        _browser->setSize(_frame.width, _frame.height);
        _browser->setTransparentBackground(!_opaque);
    }
}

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
    // The added colon lets schemeOf() lower the case of the stored scheme too. One that is unset
    // or malformed comes back empty and matches nothing. A match is refused even when no callback
    // is set.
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

void UIWebViewWrapper::runJavaScriptAlertPanel(const std::string& message, std::function<void()> completion)
{
    AlertService::Alert alert;
    alert.title = message;
    alert.buttons.push_back({"Ok", true});
    // The handler holds the completion and not this wrapper, and ignores which button was pressed.
    AlertService::getInstance()->present(alert, [completion = std::move(completion)](int) {
        if (completion)
            completion();
    });
}

void UIWebViewWrapper::navigate(const std::string& url)
{
    // The browser asks the policy itself, as every navigation starts.
    if (_browser != nullptr) {
        _browser->loadURI(url);
        return;
    }
    // Calls to the JavaScript scheme still reach their callback here without a browser. A refused
    // URL ends quietly; an allowed one is logged and reported as failed.
    if (!decidePolicyForNavigation(url))
        return;
    printLog("Web view: cannot load %s: no browser engine is available", url.c_str());
    didFailProvisionalNavigation(url);
}

void UIWebViewWrapper::stopLoading()
{
    if (_browser != nullptr)
        _browser->stopLoading();
}

void UIWebViewWrapper::reload()
{
    if (_browser != nullptr)
        _browser->reload();
}

bool UIWebViewWrapper::canGoBack() const
{
    return _browser != nullptr && _browser->canGoBack();
}

bool UIWebViewWrapper::canGoForward() const
{
    return _browser != nullptr && _browser->canGoForward();
}

void UIWebViewWrapper::goBack()
{
    if (_browser != nullptr)
        _browser->goBack();
}

void UIWebViewWrapper::goForward()
{
    if (_browser != nullptr)
        _browser->goForward();
}

void UIWebViewWrapper::touch(WebBrowser::PointerAction action, float x, float y)
{
    if (_browser != nullptr)
        _browser->pointer(action, x, y);
}

// Pending work runs first, so the snapshot can show its result. A hidden view keeps working but is
// not copied, and its texture stays as it was.
void UIWebViewWrapper::update()
{
    if (_browser == nullptr)
        return;
    _browser->pump();
    if (_visible && _browser->snapshot(_picture))
        upload();
}

void UIWebViewWrapper::upload()
{
    _texture = uploadRgbaPicture(_texture, _picture.pixels.data(), _picture.width, _picture.height);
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

// Also undoes setBackgroundTransparent(): whichever of the two is called last decides the
// background. The opacity value is kept for getOpacityWebView() and does not go to the browser.
void UIWebViewWrapper::setOpacityWebView(float opacity)
{
    setupWebView();
    _opacity = opacity;
    _opaque = true;
    if (_browser != nullptr)
        _browser->setTransparentBackground(false);
}

void UIWebViewWrapper::setBackgroundTransparent()
{
    setupWebView();
    _opaque = false;
    if (_browser != nullptr)
        _browser->setTransparentBackground(true);
}

bool UIWebViewWrapper::setFrame(const Frame& frame)
{
    setupWebView();
    if (frame == _frame)
        return false;
    _frame = frame;
    if (_browser != nullptr)
        _browser->setSize(frame.width, frame.height);
    return true;
}

// Ignored until some other call has created the view.
void UIWebViewWrapper::setBounces(bool bounces)
{
    if (_created)
        _bounces = bounces;
}

void UIWebViewWrapper::loadUrl(const std::string& url, bool cleanCachedData)
{
    setupWebView();
    // Stored before navigating, so a callback run during the navigation already sees this request.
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
    if (_browser != nullptr) {
        _browser->loadHTML(html, baseFileURL(baseURL));
        return;
    }
    // With no browser the base URL stands in for the page: the policy is asked about it and the
    // failure is reported under it.
    navigate(baseFileURL(baseURL));
}

// Does not create the view, unlike the other loads: before the first setup the data is dropped.
void UIWebViewWrapper::loadData(const std::string& data, const std::string& mimeType,
                                const std::string& textEncodingName, const std::string& baseURL)
{
    if (!_created)
        return;
    if (_browser != nullptr) {
        _browser->loadData(data, mimeType, textEncodingName, baseFileURL(baseURL));
        return;
    }
    navigate(baseFileURL(baseURL));
}

void UIWebViewWrapper::evaluateJS(const std::string& script)
{
    // Its result was never read.
    setupWebView();
    if (_browser != nullptr)
        _browser->evaluateJS(script);
}

}  // namespace engine::ui
