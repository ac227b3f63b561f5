/*
 * Connects one platform view to the engine: its size becomes the frame, its events are polled once
 * per frame and come back through this object, and text goes on to an optional sink and then to
 * the text input dispatcher. Signal handlers reach it through two static flags, read later on the
 * normal path. Once the view has ended, the platform view is gone, so the methods that need it
 * test for null first.
 */
#include "engine/platform/GLViewImpl.h"

#include <utility>

#include "engine/core/KeyboardNotificationInfo.h"
#include "engine/core/TextInputDispatcher.h"
#include "engine/platform/PlatformView.h"
#include "engine/platform/TextInputSink.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {

// Static because a signal handler has no view at hand. The first is lowered when a poll acts on
// it; the second stays raised.
std::atomic<bool> GLViewImpl::s_bringToFront{false};
std::atomic<bool> GLViewImpl::s_closeFromSignal{false};

GLViewImpl* GLViewImpl::createWithPlatformView(std::unique_ptr<PlatformView> platformView)
{
    if (platformView == nullptr)
        return nullptr;
    auto* view = new GLViewImpl(std::move(platformView));
    view->autorelease();
    // The platform view has handed its context to the backend; the drawable follows the
    // view from the start.
    const Size& frame = view->getFrameSize();
    resizeDrawable(static_cast<int>(frame.width), static_cast<int>(frame.height));
    return view;
}

GLViewImpl::GLViewImpl(std::unique_ptr<PlatformView> platformView)
    : _platformView(std::move(platformView))
{
    const auto width = static_cast<float>(_platformView->getWidth());
    const auto height = static_cast<float>(_platformView->getHeight());
    setFrameSize(width, height);
    // Set directly, so the scales stay 1 and the policy stays UNSET until a design resolution is
    // applied.
    _designResolutionSize = Size(width, height);
}

GLViewImpl::~GLViewImpl() = default;

void GLViewImpl::resizeDrawable(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The cast gives null when there is no device or it is not a GL one, and the call then does
    // nothing.
    auto* device = dynamic_cast<backend::DeviceGL*>(backend::Device::getInstance());
    if (device != nullptr)
        device->resizeDrawable(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

void GLViewImpl::end()
{
    // Touches cannot outlive the view that made them.
    resetTouchSlots();
    _platformView.reset();
    // This may destroy the object, so no member can be touched after it.
    release();
}

Size GLViewImpl::getScreenSizeInPixels() const
{
    if (_platformView == nullptr)
        return getFrameSize();
    const float drawableScale = _platformView->getContentScaleFactor();
    const float screenScale = _screenScale > 0.0f ? _screenScale : drawableScale;
    // Replaces the drawable's scale with the screen's: 800 x 600 drawn at scale 1 on a screen of
    // scale 2 gives 1600 x 1200. With no screen scale set the ratio is 1.
    const float perPoint = drawableScale > 0.0f ? screenScale / drawableScale : 1.0f;
    return Size(static_cast<float>(_platformView->getWidth()) * perPoint,
                static_cast<float>(_platformView->getHeight()) * perPoint);
}

void GLViewImpl::swapBuffers()
{
    if (_platformView != nullptr)
        _platformView->swapBuffers();
}

void GLViewImpl::pollEvents()
{
    if (_platformView == nullptr)
        return;
    // Reading and lowering the flag in one atomic step keeps a request that arrives in between
    // from being lost.
    if (s_bringToFront.exchange(false))
        _platformView->bringToFront();
    _platformView->pollEvents(*this);
}

void GLViewImpl::requestBringToFront()
{
    s_bringToFront.store(true);
}

void GLViewImpl::requestCloseFromSignal()
{
    s_closeFromSignal.store(true);
}

void GLViewImpl::toggleFullscreen()
{
    if (_platformView == nullptr)
        return;
    const bool wanted = !_platformView->isFullscreen();
    if (_platformView->setFullscreen(wanted) && _fullscreenHandler)
        _fullscreenHandler(wanted);
}

std::optional<bool> GLViewImpl::takeActivityChange()
{
    // Empties the stored change as it returns it, so each is reported once. Minimised and brought
    // back between two calls, only the latter is seen.
    return std::exchange(_pendingActivity, std::nullopt);
}

bool GLViewImpl::isCloseRequested() const
{
    // A view that has ended counts as closed.
    return _closeRequested || s_closeFromSignal.load() || _platformView == nullptr ||
           _platformView->isCloseRequested();
}

bool GLViewImpl::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != _scaleX || scaleFactor != _scaleY)
        SceneChanges::note();
    _scaleX = scaleFactor;
    _scaleY = scaleFactor;
    return true;
}

float GLViewImpl::getContentScaleFactor() const
{
    return _platformView != nullptr ? _platformView->getContentScaleFactor() : 1.0f;
}

void GLViewImpl::setKeyboardVisible(bool open)
{
    // Asking for the present state does nothing, so listeners get no repeated notices.
    if (_platformView == nullptr || open == _keyboardShown)
        return;
    // A desktop keyboard has no rectangle on screen and does not slide in.
    KeyboardNotificationInfo info;
    TextInputDispatcher* dispatcher = TextInputDispatcher::getInstance();
    // The sink hears each step before the dispatcher, and the flag changes between the two
    // notices: isKeyboardShown still gives the old state during "will" and the new one during
    // "did".
    if (open) {
        if (_textInputSink != nullptr)
            _textInputSink->keyboardWillShow();
        dispatcher->dispatchKeyboardWillShow(info);
        _platformView->showKeyboard();
        _keyboardShown = true;
        if (_textInputSink != nullptr)
            _textInputSink->keyboardDidShow();
        dispatcher->dispatchKeyboardDidShow(info);
        return;
    }
    if (_textInputSink != nullptr)
        _textInputSink->keyboardWillHide();
    dispatcher->dispatchKeyboardWillHide(info);
    _platformView->hideKeyboard();
    _markedText.clear();
    _keyboardShown = false;
    if (_textInputSink != nullptr)
        _textInputSink->keyboardDidHide();
    dispatcher->dispatchKeyboardDidHide(info);
}

void GLViewImpl::insertText(const char* text, std::size_t length)
{
    _markedText.clear();
    if (_textInputSink != nullptr && text != nullptr && length > 0)
        _textInputSink->insertText(text, length);
    TextInputDispatcher::getInstance()->dispatchInsertText(text, length);
}

void GLViewImpl::setMarkedText(const std::string& text)
{
    _markedText = text;
    if (_textInputSink != nullptr)
        _textInputSink->setMarkedText(text.data(), text.size());
}

// Only the sink can tell a paste from typing; the dispatcher gets both as inserted text.
void GLViewImpl::pasteText(const char* text, std::size_t length)
{
    _markedText.clear();
    if (_textInputSink != nullptr && text != nullptr && length > 0)
        _textInputSink->pasteText(text, length);
    TextInputDispatcher::getInstance()->dispatchInsertText(text, length);
}

void GLViewImpl::deleteBackward()
{
    _markedText.clear();
    if (_textInputSink != nullptr)
        _textInputSink->deleteBackward();
    TextInputDispatcher::getInstance()->dispatchDeleteBackward();
}

void GLViewImpl::onDrawableResized(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // A handler replaces the whole default, so it must update the frame, design size and drawable
    // itself.
    if (_resizeHandler) {
        _resizeHandler(width, height);
    } else {
        const auto w = static_cast<float>(width);
        const auto h = static_cast<float>(height);
        // The frame goes first because the design resolution is scaled against it; with both equal
        // the scales become 1 and no bars remain.
        setFrameSize(w, h);
        setDesignResolutionSize(w, h, ResolutionPolicy::CONTAIN);
        resizeDrawable(width, height);
    }
    // Last, so the frame is drawn with the new sizes in place.
    if (_drawHook)
        _drawHook();
}

}  // namespace engine
