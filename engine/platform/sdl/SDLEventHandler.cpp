#include "engine/platform/sdl/SDLEventHandler.h"

#include <SDL.h>

#include <cstring>

#include "engine/core/Controller.h"
#include "engine/core/FrameChanges.h"
#include "engine/platform/GLViewImpl.h"

namespace engine {

namespace {

SDLEventHandler::AudioDeviceListener& audioDeviceListener()
{
    static SDLEventHandler::AudioDeviceListener listener;
    return listener;
}

} // namespace

void SDLEventHandler::setAudioDeviceListener(AudioDeviceListener listener)
{
    audioDeviceListener() = std::move(listener);
}

int SDLEventHandler::controllerKeyFor(std::int32_t sdlKeycode)
{
    switch (sdlKeycode) {
    case SDLK_UP:
        return Controller::DPAD_UP;
    case SDLK_DOWN:
        return Controller::DPAD_DOWN;
    case SDLK_LEFT:
        return Controller::DPAD_LEFT;
    case SDLK_RIGHT:
        return Controller::DPAD_RIGHT;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE:
        return Controller::BUTTON_A;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
        return Controller::BUTTON_B;
    case SDLK_p:
    case SDLK_F1:
        return Controller::PAUSE;
    default:
        return 0;
    }
}

bool SDLEventHandler::isFullscreenKey(std::int32_t sdlKeycode, std::uint16_t modifiers)
{
    if (sdlKeycode == SDLK_F11)
        return true;
    return (sdlKeycode == SDLK_RETURN || sdlKeycode == SDLK_KP_ENTER) && (modifiers & KMOD_ALT) != 0;
}

void SDLEventHandler::disableInputSynthesis()
{
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

void SDLEventHandler::setWindowSize(int width, int height)
{
    _windowWidth = width;
    _windowHeight = height;
}

void SDLEventHandler::setDrawableSize(int width, int height)
{
    _drawableWidth = width;
    _drawableHeight = height;
}

float SDLEventHandler::pixelsPerPointX() const
{
    return _windowWidth > 0 ? static_cast<float>(_drawableWidth) / _windowWidth : 1.0f;
}

float SDLEventHandler::pixelsPerPointY() const
{
    return _windowHeight > 0 ? static_cast<float>(_drawableHeight) / _windowHeight : 1.0f;
}

bool SDLEventHandler::takeResize()
{
    const bool resized = _resized;
    _resized = false;
    return resized;
}

bool SDLEventHandler::handle(const SDL_Event& event, GLViewImpl& view)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handleMouseButton(event, view);
        return true;
    case SDL_MOUSEMOTION:
        handleMouseMotion(event, view);
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handleFinger(event, view);
        return true;
    case SDL_TEXTINPUT:
        view.insertText(event.text.text, std::strlen(event.text.text));
        return true;
    case SDL_TEXTEDITING:
        view.setMarkedText(event.edit.text);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Before anything else, so that no scene, pop-up or text field keeps the window as it is.
        if (isFullscreenKey(event.key.keysym.sym, event.key.keysym.mod)) {
            if (event.type == SDL_KEYDOWN && event.key.repeat == 0)
                view.toggleFullscreen();
            return true;
        }
        // While text is typed the keys are the text's, not the pad's.
        if (view.isKeyboardShown())
            return event.type == SDL_KEYDOWN && handleEditingKey(event, view);
        return handleControllerKey(event);
    case SDL_AUDIODEVICEADDED:
    case SDL_AUDIODEVICEREMOVED:
        if (audioDeviceListener())
            audioDeviceListener()(event.type == SDL_AUDIODEVICEADDED, event.adevice.iscapture != 0,
                                  event.adevice.which);
        return true;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event, view);
        return true;
    case SDL_QUIT:
        _quitRequested = true;
        return true;
    default:
        return false;
    }
}

// While text is being edited: Backspace deletes, Return and Enter type a line break (a
// one-line field takes it as the return key) and Ctrl+V pastes the clipboard.
bool SDLEventHandler::handleEditingKey(const SDL_Event& event, GLViewImpl& view)
{
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_BACKSPACE) {
        view.deleteBackward();
        return true;
    }
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
        view.insertText("\n", 1);
        return true;
    }
    if (key == SDLK_v && (event.key.keysym.mod & KMOD_CTRL) != 0) {
        char* clipboard = SDL_GetClipboardText();
        if (clipboard != nullptr) {
            view.pasteText(clipboard, std::strlen(clipboard));
            SDL_free(clipboard);
        }
        return true;
    }
    return false;
}

// A held key repeats; a pad's button does not, so only the first press counts. The pause
// button, like a pad's menu button, is pressed and released at once.
bool SDLEventHandler::handleControllerKey(const SDL_Event& event)
{
    const int key = controllerKeyFor(event.key.keysym.sym);
    if (key == 0)
        return false;
    if (event.key.repeat != 0)
        return true;
    const bool pressed = event.type == SDL_KEYDOWN;
    if (key == Controller::PAUSE) {
        if (pressed) {
            Controller::onKeyboardButton(key, true);
            Controller::onKeyboardButton(key, false);
        }
        return true;
    }
    Controller::onKeyboardButton(key, pressed);
    return true;
}

void SDLEventHandler::handleMouseButton(const SDL_Event& event, GLViewImpl& view)
{
    // Touches SDL reports as mouse clicks as well arrive as fingers.
    if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
        return;
    const intptr_t id = MOUSE_TOUCH_ID;
    const float x = static_cast<float>(event.button.x) * pixelsPerPointX();
    const float y = static_cast<float>(event.button.y) * pixelsPerPointY();
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        if (_mouseDown || !admitsFinger(id, true))
            return;
        _mouseDown = true;
        view.handleTouchesBegin(1, &id, &x, &y);
    } else if (_mouseDown) {
        _mouseDown = false;
        releaseFinger(id);
        view.handleTouchesEnd(1, &id, &x, &y);
    }
}

void SDLEventHandler::handleMouseMotion(const SDL_Event& event, GLViewImpl& view)
{
    if (!_mouseDown || event.motion.which == SDL_TOUCH_MOUSEID)
        return;
    const intptr_t id = MOUSE_TOUCH_ID;
    const float x = static_cast<float>(event.motion.x) * pixelsPerPointX();
    const float y = static_cast<float>(event.motion.y) * pixelsPerPointY();
    view.handleTouchesMove(1, &id, &x, &y);
}

void SDLEventHandler::handleFinger(const SDL_Event& event, GLViewImpl& view)
{
    const auto id = static_cast<intptr_t>(event.tfinger.fingerId);
    if (id == MOUSE_TOUCH_ID)
        return;
    // Finger positions are fractions of the window.
    const float x = event.tfinger.x * static_cast<float>(_drawableWidth);
    const float y = event.tfinger.y * static_cast<float>(_drawableHeight);
    if (!admitsFinger(id, event.type == SDL_FINGERDOWN))
        return;
    if (event.type == SDL_FINGERDOWN) {
        view.handleTouchesBegin(1, &id, &x, &y);
    } else if (event.type == SDL_FINGERMOTION) {
        view.handleTouchesMove(1, &id, &x, &y);
    } else {
        releaseFinger(id);
        view.handleTouchesEnd(1, &id, &x, &y);
    }
}

// Only one finger is a touch while multiple touch is off, as a view that takes one touch at a
// time: the first down holds it until it lifts. A finger that came down meanwhile stays out
// even once the first has lifted; the next one down after that is the touch.
bool SDLEventHandler::admitsFinger(intptr_t id, bool down)
{
    if (_multipleTouch)
        return true;
    if (!down)
        return _fingerHeld && _heldFinger == id;
    if (_fingerHeld)
        return false;
    _fingerHeld = true;
    _heldFinger = id;
    return true;
}

void SDLEventHandler::releaseFinger(intptr_t id)
{
    if (_fingerHeld && _heldFinger == id)
        _fingerHeld = false;
}

void SDLEventHandler::handleWindowEvent(const SDL_Event& event, GLViewImpl& view)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        _resized = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        _quitRequested = true;
        break;
    // Without a compositor an uncovered window has lost its picture; nothing else redraws it
    // while the game is at rest.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
        FrameChanges::getInstance().requestRedraw();
        break;
    // A minimised window is the desktop's way of sending the game to the background.
    case SDL_WINDOWEVENT_MINIMIZED:
        view.onActivityChanged(false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        view.onActivityChanged(true);
        FrameChanges::getInstance().requestRedraw();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        view.onActivityChanged(false);
        break;
    default:
        break;
    }
}

}  // namespace engine
