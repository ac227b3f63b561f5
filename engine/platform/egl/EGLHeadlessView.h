#pragma once

#include <memory>

#include "engine/platform/PlatformView.h"

namespace engine {

class EGLHeadlessContext;

// A drawable with no window: rendering goes through a surfaceless EGL context, no input ever
// arrives, and the size changes only when asked to.
class EGLHeadlessView : public PlatformView {
public:
    // Hands the context to the backend. Null, with a log line, when EGL cannot give one.
    static std::unique_ptr<EGLHeadlessView> create(int width, int height);
    ~EGLHeadlessView() override;

    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    float getContentScaleFactor() const override { return _scale; }
    // Pixels per point of the pretended window; 1 unless set.
    void setContentScaleFactor(float scale) { _scale = scale > 0.0f ? scale : 1.0f; }
    // A new size at once, with no resize event: for the set-up, before a GL view wraps it.
    void setDrawableSize(int width, int height);
    GLContext* getGLContext() override;
    void swapBuffers() override {}
    // Delivers a requested size.
    void pollEvents(GLViewImpl& view) override;
    void showKeyboard() override {}
    void hideKeyboard() override {}
    bool isCloseRequested() const override { return false; }
    void requestWindowSize(int width, int height) override;

private:
    EGLHeadlessView(std::unique_ptr<EGLHeadlessContext> context, int width, int height);

    std::unique_ptr<EGLHeadlessContext> _context;
    int _width;
    int _height;
    float _scale = 1.0f;
    int _requestedWidth = 0;
    int _requestedHeight = 0;
};

}  // namespace engine
