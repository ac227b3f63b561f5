#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace engine {

class GLViewImpl;

// Turns SDL's input events into what the GL view understands: the left mouse button as one
// finger, touch fingers by their ids, all in drawable pixels (origin top left); with multiple
// touch off (the default) only the first finger down, the mouse's or a real one, is a touch
// until it lifts, and every other finger is left out for its whole life; text input
// with Backspace, Return and pasting while editing; otherwise keys as the keyboard's pad
// buttons, but for F11 and Alt+Enter, which switch between the window and fullscreen in every
// scene; window size changes, focus, minimising and restoring, and the request to quit.
// Audio devices coming and going are handed to whoever listens for them.
class SDLEventHandler {
public:
    // The mouse's touch id; SDL's finger ids never take it.
    static constexpr intptr_t MOUSE_TOUCH_ID = INTPTR_MIN;

    // Tells SDL not to turn touches into mouse events or the other way round, so nothing
    // arrives twice. Call before SDL's video starts.
    static void disableInputSynthesis();

    // An audio output (capture false) or input appeared (added true) or went; SDL's device
    // index or id as its event gives it.
    using AudioDeviceListener = std::function<void(bool added, bool capture, std::uint32_t which)>;
    static void setAudioDeviceListener(AudioDeviceListener listener);
    // The pad button a key stands for (Controller key code), or 0.
    static int controllerKeyFor(std::int32_t sdlKeycode);
    // F11, and Enter with Alt held: the desktop's keys for fullscreen.
    static bool isFullscreenKey(std::int32_t sdlKeycode, std::uint16_t modifiers);

    void setMultipleTouchEnabled(bool enabled) { _multipleTouch = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouch; }

    // Mouse coordinates are in window points; the drawable may have more pixels.
    void setWindowSize(int width, int height);
    void setDrawableSize(int width, int height);

    // True when the event was one of the view's. A window size change is kept for takeResize.
    bool handle(const SDL_Event& event, GLViewImpl& view);

    bool isQuitRequested() const { return _quitRequested; }
    bool takeResize();

private:
    bool handleEditingKey(const SDL_Event& event, GLViewImpl& view);
    bool handleControllerKey(const SDL_Event& event);
    void handleMouseButton(const SDL_Event& event, GLViewImpl& view);
    void handleMouseMotion(const SDL_Event& event, GLViewImpl& view);
    void handleFinger(const SDL_Event& event, GLViewImpl& view);
    void handleWindowEvent(const SDL_Event& event, GLViewImpl& view);
    // Whether the finger may touch now; a finger that may not is left out until it lifts.
    bool admitsFinger(intptr_t id, bool down);
    void releaseFinger(intptr_t id);
    float pixelsPerPointX() const;
    float pixelsPerPointY() const;

    int _windowWidth = 0;
    int _windowHeight = 0;
    int _drawableWidth = 0;
    int _drawableHeight = 0;
    bool _mouseDown = false;
    bool _multipleTouch = false;
    bool _fingerHeld = false;
    intptr_t _heldFinger = 0;
    bool _quitRequested = false;
    bool _resized = false;
};

}  // namespace engine
