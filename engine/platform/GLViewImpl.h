#pragma once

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
    // The window was minimised (false) or brought back (true); the application takes the
    // latest change once per tick.
    void onActivityChanged(bool active) { _pendingActivity = active; }
    std::optional<bool> takeActivityChange();

    // The drawable now has this size: the frame follows with a design resolution of the same
    // pixel size under CONTAIN, the drawable is remade, and the draw hook runs.
    void onDrawableResized(int width, int height);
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
    TextInputSink* _textInputSink = nullptr;
    std::string _markedText;
    bool _keyboardShown = false;
    std::optional<bool> _pendingActivity;
};

}  // namespace engine
