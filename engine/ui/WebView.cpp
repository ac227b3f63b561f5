/*
 * Shows a web page as a widget by passing work to a wrapper and drawing the texture it gives back.
 * Each frame update() sends the widget's world rectangle to the wrapper and lets it advance; each
 * visit() then fits the newest texture to the content size through a child sprite. Touches go the
 * other way, converted from widget points to page pixels. The page is shown only while the widget
 * is both visible and in the running scene, which setVisible, onEnter and onExit keep in step.
 */
#include "engine/ui/WebView.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/ui/UIWebViewWrapper.h"

namespace engine::ui {

WebView* WebView::create()
{
    auto* view = new WebView();
    // Not yet autoreleased at this point, so a failed view has to be deleted by hand.
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

WebView::WebView() : _web(std::make_unique<UIWebViewWrapper>()) {}

WebView::~WebView() = default;

bool WebView::init()
{
    if (!Widget::init())
        return false;
    _picture = Sprite::create();
    if (_picture == nullptr)
        return false;
    // Hidden until there is a texture to show; placePicture() decides from then on.
    _picture->setVisible(false);
    addProtectedChild(_picture);
    setTouchEnabled(true);
    // The page moves on with the frames while the view is in the running scene.
    scheduleUpdate();
    return true;
}

void WebView::update(float dt)
{
    Widget::update(dt);
    // The rectangle is sent before the wrapper advances, so the page works with this frame's size.
    if (_web->hasWebView())
        updateFrame();
    _web->update();
    // The picture is placed as the page stands at each visit.
    if (_web->isVisible() || _picture->isVisible())
        SceneChanges::note();
}

void WebView::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Done before the base visit, which draws the children, so the sprite appears with this
    // visit's texture and size.
    placePicture();
    Widget::visit(renderer, parentTransform, parentFlags);
}

// The page is drawn at the widget's size, so its picture fills the rectangle one to one.
void WebView::placePicture()
{
    Texture2D* texture = _web->getTexture();
    const bool shown = texture != nullptr && _web->isVisible() && _contentSize.width > 0 && _contentSize.height > 0;
    _picture->setVisible(shown);
    if (!shown)
        return;
    if (_picture->getTexture() != texture)
        _picture->setTexture(texture);
    const Size pixels(float(texture->getPixelsWide()), float(texture->getPixelsHigh()));
    _picture->setTextureRect(Rect(0, 0, pixels.width, pixels.height));
    _picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    _picture->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
    // A 400 by 300 widget with an 800 by 600 texture gets a scale of 0.5 both ways. The node's own
    // scale then applies on top.
    _picture->setScale(_contentSize.width / pixels.width, _contentSize.height / pixels.height);
    const float opacity = _web->getOpacityWebView() * float(getOpacity());
    // The page's opacity is a factor on the widget's: 0.5 of 255 gives 127.5, stored as 127. The
    // clamp is needed because converting a float outside 0 to 255 to a byte is undefined.
    _picture->setOpacity(static_cast<uint8_t>(std::clamp(opacity, 0.0f, 255.0f)));
}

bool WebView::onTouchBegan(Touch* touch, Event* event)
{
    // A touch the widget turns down never reaches the page, so the page sees no press without the
    // widget following it.
    if (!Widget::onTouchBegan(touch, event))
        return false;
    forwardTouch(WebBrowser::PointerAction::PRESS, touch);
    return true;
}

void WebView::onTouchMoved(Touch* touch, Event* event)
{
    Widget::onTouchMoved(touch, event);
    forwardTouch(WebBrowser::PointerAction::MOVE, touch);
}

void WebView::onTouchEnded(Touch* touch, Event* event)
{
    Widget::onTouchEnded(touch, event);
    forwardTouch(WebBrowser::PointerAction::RELEASE, touch);
}

// The page's origin is its top left; the widget's is its bottom left.
void WebView::forwardTouch(WebBrowser::PointerAction action, Touch* touch)
{
    const Vec2 local = worldToLocal(touch->getLocation());
    const auto& frame = _web->getFrame();
    // Frame pixels per widget point; the fallback of 1 avoids dividing by zero. With a 400 by 300
    // widget and an 800 by 600 frame, local (100, 250) becomes page (200, 100).
    const float scaleX = _contentSize.width > 0 ? float(frame.width) / _contentSize.width : 1.0f;
    const float scaleY = _contentSize.height > 0 ? float(frame.height) / _contentSize.height : 1.0f;
    _web->touch(action, local.x * scaleX,
                (_contentSize.height - local.y) * scaleY);
}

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
    // When the search finds nothing, the name is passed on as given.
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
    // Wrapping an empty callback would yield a function that looks set and throws when called, so
    // null is passed instead.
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
    // Hiding takes effect at once, but showing outside the running scene waits for onEnter().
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
    // Only the page is hidden; the widget's own flag stays, so onEnter() can bring the page back.
    _web->setVisible(false);
}

void WebView::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Widget::draw(renderer, transform, flags);
    updateFrame();
}

// The page covers the widget's rectangle, in world points from the bottom left; the browser
// draws it at that size.
void WebView::updateFrame()
{
    // World points include the node's scale: content 200 wide at scale 2 gives a frame 400 wide.
    // Fractions are cut off.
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
