#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/GLView.h"

namespace engine {

class PlatformView;
class TextInputSink;

// The GL view of this platform: wraps one platform view (a window or a headless surface),
// takes its drawable size as the frame, and carries its touches, text and resizes into the
// engine.
class GLViewImpl : public GLView {
public:
    // Frame and design size become the drawable's size. Null without a platform view.
    static GLViewImpl* createWithPlatformView(std::unique_ptr<PlatformView> platformView);

    // The drawable and its default depth-stencil texture are remade at this size in pixels.
    static void resizeDrawable(int width, int height);

    void end() override;
    bool isReady() override { return _platformView != nullptr; }
    void swapBuffers() override;
    void setKeyboardVisible(bool open) override;
    void pollEvents() override;
    bool setContentScaleFactor(float scaleFactor) override;
    float getContentScaleFactor() const override;
    bool isRetinaDisplay() const override { return getContentScaleFactor() == 2.0f; }

    PlatformView* getPlatformView() const { return _platformView.get(); }
    bool isCloseRequested() const;
    // Closes as if the user had closed the window.
    void requestClose() { _closeRequested = true; }
    // The same for whichever view runs, at its next tick. Safe in a signal handler: it only
    // raises a flag.
    static void requestCloseFromSignal();
    // Between the window and the desktop's fullscreen; the new size comes as a resize does,
    // and the fullscreen handler hears the state the window took.
    void toggleFullscreen();
    void setFullscreenHandler(std::function<void(bool)> handler) { _fullscreenHandler = std::move(handler); }
    // The window comes to the front at the next poll. Safe in a signal handler: it only
    // raises a flag.
    static void requestBringToFront();
    // The window was minimised (false) or brought back (true); the application takes the
    // latest change once per tick.
    void onActivityChanged(bool active) { _pendingActivity = active; }
    std::optional<bool> takeActivityChange();

    // The drawable now has this size. The resize handler decides what follows; without one
    // the frame follows with a design resolution of the same pixel size under CONTAIN and the
    // drawable is remade. Then the draw hook runs.
    void onDrawableResized(int width, int height);
    // The application's answer to a resize (a turn of the device or a new window size).
    void setResizeHandler(std::function<void(int, int)> handler) { _resizeHandler = std::move(handler); }
    // The window at the screen's own scale, whatever scale the drawable renders at.
    Size getScreenSizeInPixels() const;
    // The screen's own pixels per point; the drawable's scale until set.
    void setScreenScale(float scale) { _screenScale = scale; }
    // Draws one frame at once; the director installs it and leaves it out while its
    // animation is stopped.
    void setDrawHook(std::function<void()> hook) { _drawHook = std::move(hook); }

    // Not owned; null drops text input.
    void setTextInputSink(TextInputSink* sink) { _textInputSink = sink; }
    // Committed text; any text being composed is dropped first.
    void insertText(const char* text, std::size_t length);
    // Text being composed: the engine sees none of it until it is committed.
    void setMarkedText(const std::string& text);
    // Clipboard text pasted into the text being edited.
    void pasteText(const char* text, std::size_t length);
    const std::string& getMarkedText() const { return _markedText; }
    void deleteBackward();
    bool isKeyboardShown() const { return _keyboardShown; }

protected:
    explicit GLViewImpl(std::unique_ptr<PlatformView> platformView);
    ~GLViewImpl() override;

private:
    std::unique_ptr<PlatformView> _platformView;
    std::function<void()> _drawHook;
    std::function<void(int, int)> _resizeHandler;
    std::function<void(bool)> _fullscreenHandler;
    float _screenScale = 0.0f;
    TextInputSink* _textInputSink = nullptr;
    std::string _markedText;
    bool _keyboardShown = false;
    bool _closeRequested = false;
    std::optional<bool> _pendingActivity;

    static std::atomic<bool> s_bringToFront;
    static std::atomic<bool> s_closeFromSignal;
    static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
};

}  // namespace engine
