#include "engine/ui/WebView.h"

#include <cmath>

#include "engine/platform/FileUtils.h"
#include "engine/ui/UIWebViewWrapper.h"

namespace engine::ui {

WebView* WebView::create()
{
    auto* view = new WebView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

WebView::WebView() : _web(std::make_unique<UIWebViewWrapper>()) {}

WebView::~WebView() = default;

void WebView::setJavascriptInterfaceScheme(const std::string& scheme)
{
    _web->setJavascriptInterfaceScheme(scheme);
}

void WebView::loadData(const std::string& data, const std::string& mimeType,
                       const std::string& encoding, const std::string& baseURL)
{
    _web->loadData(data, mimeType, encoding, baseURL);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL)
{
    _web->loadHTMLString(html, baseURL);
}

void WebView::loadURL(const std::string& url, bool cleanCachedData)
{
    _web->loadUrl(url, cleanCachedData);
}

void WebView::loadFile(const std::string& fileName)
{
    const std::string full = FileUtils::getInstance()->fullPathForFilename(fileName);
    _web->loadFile(full.empty() ? fileName : full);
}

void WebView::stopLoading()
{
    _web->stopLoading();
}

void WebView::reload()
{
    _web->reload();
}

bool WebView::canGoBack() const
{
    return _web->canGoBack();
}

bool WebView::canGoForward() const
{
    return _web->canGoForward();
}

void WebView::goBack()
{
    _web->goBack();
}

void WebView::goForward()
{
    _web->goForward();
}

void WebView::evaluateJS(const std::string& js)
{
    _web->evaluateJS(js);
}

void WebView::setScalesPageToFit(bool scales)
{
    _web->setScalesPageToFit(scales);
}

void WebView::setBounces(bool bounces)
{
    _web->setBounces(bounces);
}

void WebView::setOpacityWebView(float opacity)
{
    _web->setOpacityWebView(opacity);
}

float WebView::getOpacityWebView() const
{
    return _web->getOpacityWebView();
}

void WebView::setBackgroundTransparent()
{
    _web->setBackgroundTransparent();
}

// Each callback is handed on only when set, so an empty one is never called.
void WebView::setOnShouldStartLoading(const ShouldStartLoading& callback)
{
    if (!callback) {
        _web->setShouldStartLoading(nullptr);
        return;
    }
    _web->setShouldStartLoading([this, callback](const std::string& url) {
        return callback(this, url);
    });
}

namespace {

UIWebViewWrapper::UrlCallback bind(WebView* view, const WebView::WebViewCallback& callback)
{
    if (!callback)
        return nullptr;
    return [view, callback](const std::string& url) { callback(view, url); };
}

}  // namespace

void WebView::setOnDidFinishLoading(const WebViewCallback& callback)
{
    _web->setDidFinishLoading(bind(this, callback));
}

void WebView::setOnDidFailLoading(const WebViewCallback& callback)
{
    _web->setDidFailLoading(bind(this, callback));
}

void WebView::setOnJSCallback(const WebViewCallback& callback)
{
    _web->setOnJsCallback(bind(this, callback));
}

void WebView::setVisible(bool visible)
{
    Widget::setVisible(visible);
    if (!visible || isRunning())
        _web->setVisible(visible);
}

void WebView::onEnter()
{
    Widget::onEnter();
    if (isVisible())
        _web->setVisible(true);
}

void WebView::onExit()
{
    Widget::onExit();
    _web->setVisible(false);
}

// The page would sit over the widget's rectangle, in world points from the bottom left.
void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    const Vec2 lower = localToWorld(Vec2(0, 0));
    const Vec2 upper = localToWorld(Vec2(_contentSize.width, _contentSize.height));
    _web->setFrame({static_cast<int>(lower.x), static_cast<int>(lower.y),
                    static_cast<int>(upper.x - lower.x), static_cast<int>(upper.y - lower.y)});
}

Widget* WebView::createEmptyClone()
{
    return WebView::create();
}

}  // namespace engine::ui
