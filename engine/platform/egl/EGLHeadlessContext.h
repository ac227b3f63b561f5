#pragma once

#include <memory>

#include "engine/platform/GLContext.h"

namespace engine {

// A GL ES 3 context with no window and no surface, on Mesa's surfaceless EGL platform: what
// tests, CI and screenshot runs draw with. Everything is drawn into textures.
class EGLHeadlessContext : public GLContext {
public:
    // Null, with a log line saying which step failed, when no such context can be had.
    static std::unique_ptr<EGLHeadlessContext> create();
    ~EGLHeadlessContext() override;

    bool makeCurrent() override;
    void swapBuffers() override {}
    bool hasWindow() const override { return false; }
    int getFramebufferWidth() const override { return 0; }
    int getFramebufferHeight() const override { return 0; }

private:
    EGLHeadlessContext() = default;
    bool init();

    void* _display = nullptr;
    void* _context = nullptr;
};

}  // namespace engine
