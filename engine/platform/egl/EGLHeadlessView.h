#pragma once

#include <memory>

#include "engine/platform/PlatformView.h"

namespace engine {

class EGLHeadlessContext;

// A drawable of a fixed size with no window: rendering goes through a surfaceless EGL
// context, and no input ever arrives.
class EGLHeadlessView : public PlatformView {
public:
    // Hands the context to the backend. Null, with a log line, when EGL cannot give one.
    static std::unique_ptr<EGLHeadlessView> create(int width, int height);
    ~EGLHeadlessView() override;

    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    float getContentScaleFactor() const override { return 1.0f; }
    GLContext* getGLContext() override;
    void swapBuffers() override {}
    void pollEvents(GLViewImpl&) override {}
    void showKeyboard() override {}
    void hideKeyboard() override {}
    bool isCloseRequested() const override { return false; }

private:
    EGLHeadlessView(std::unique_ptr<EGLHeadlessContext> context, int width, int height);

    std::unique_ptr<EGLHeadlessContext> _context;
    int _width;
    int _height;
};

}  // namespace engine
