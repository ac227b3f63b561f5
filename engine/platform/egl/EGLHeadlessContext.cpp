#include "engine/platform/egl/EGLHeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "engine/platform/Log.h"

namespace engine {
namespace {

EGLDisplay openSurfacelessDisplay()
{
    // Through the extension entry point: the core one needs EGL 1.5 on the client side too.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

EGLConfig chooseConfig(EGLDisplay display)
{
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                 EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,        8,
                                 EGL_GREEN_SIZE,      8,
                                 EGL_BLUE_SIZE,       8,
                                 EGL_ALPHA_SIZE,      8,
                                 EGL_DEPTH_SIZE,      24,
                                 EGL_STENCIL_SIZE,    8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}

}  // namespace

std::unique_ptr<EGLHeadlessContext> EGLHeadlessContext::create()
{
    std::unique_ptr<EGLHeadlessContext> context(new EGLHeadlessContext());
    if (!context->init())
        return nullptr;
    return context;
}

bool EGLHeadlessContext::init()
{
    EGLDisplay display = openSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        printLog("EGL: no surfaceless display");
        return false;
    }
    if (!eglInitialize(display, nullptr, nullptr)) {
        printLog("EGL: cannot initialise the surfaceless display (0x%x)", eglGetError());
        return false;
    }
    _display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        printLog("EGL: OpenGL ES is not available");
        return false;
    }
    EGLConfig config = chooseConfig(display);
    if (!config) {
        printLog("EGL: no OpenGL ES 3 configuration");
        return false;
    }
    // Asking for 3.0 gets the newest version that keeps 3.0 working; 3.1 features are asked
    // of the context, not assumed.
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION,
                                        0, EGL_NONE};
    _context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (_context == EGL_NO_CONTEXT) {
        _context = nullptr;
        printLog("EGL: cannot create an OpenGL ES 3 context (0x%x)", eglGetError());
        return false;
    }
    if (!makeCurrent()) {
        printLog("EGL: cannot make the context current without a surface (0x%x)",
                 eglGetError());
        return false;
    }
    return true;
}

EGLHeadlessContext::~EGLHeadlessContext()
{
    if (!_display)
        return;
    eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (_context)
        eglDestroyContext(_display, _context);
    // The display stays initialised: it is one per process whatever asks for it, and
    // terminating it unloads the driver, which a later context would only load again. Unloaded,
    // the driver's own leftovers would show as leaks of an unknown module, out of reach of the
    // leak suppressions.
    eglReleaseThread();
}

bool EGLHeadlessContext::makeCurrent()
{
    return eglMakeCurrent(_display, EGL_NO_SURFACE, EGL_NO_SURFACE, _context) == EGL_TRUE;
}

}  // namespace engine
