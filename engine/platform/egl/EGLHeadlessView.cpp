/*
 * Stands in for a window where there is none: it owns the surfaceless context, lends it to
 * DeviceGL for as long as it lives, and keeps a size in pixels. A requested size waits until
 * pollEvents() applies it and tells the GL view.
 */
#include "engine/platform/egl/EGLHeadlessView.h"

#include "engine/platform/GLViewImpl.h"
#include "engine/platform/Log.h"
#include "engine/platform/egl/EGLHeadlessContext.h"
#include "engine/renderer/gl/DeviceGL.h"

namespace engine {

std::unique_ptr<EGLHeadlessView> EGLHeadlessView::create(int width, int height)
{
    if (width <= 0 || height <= 0) {
        printLog("Headless view: %d x %d is no drawable size", width, height);
        return nullptr;
    }
    std::unique_ptr<EGLHeadlessContext> context = EGLHeadlessContext::create();
    if (context == nullptr)
        return nullptr;
    std::unique_ptr<EGLHeadlessView> view(new EGLHeadlessView(std::move(context), width, height));
    backend::DeviceGL::setContext(view->_context.get());
    return view;
}

EGLHeadlessView::EGLHeadlessView(std::unique_ptr<EGLHeadlessContext> context, int width,
                                 int height)
    : _context(std::move(context)), _width(width), _height(height)
{
}

EGLHeadlessView::~EGLHeadlessView()
{
    // Runs before the members are destroyed, so the backend lets go of the context while it still
    // exists.
    backend::DeviceGL::setContext(nullptr);
}

void EGLHeadlessView::setDrawableSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    _width = width;
    _height = height;
}

void EGLHeadlessView::requestWindowSize(int width, int height)
{
    // From points to pixels, rounded to nearest: 333 at scale 1.5 is 499.5 and becomes 500. A
    // later request replaces one still waiting.
    _requestedWidth = static_cast<int>(static_cast<float>(width) * _scale + 0.5f);
    _requestedHeight = static_cast<int>(static_cast<float>(height) * _scale + 0.5f);
}

void EGLHeadlessView::pollEvents(GLViewImpl& view)
{
    if (_requestedWidth <= 0 || _requestedHeight <= 0)
        return;
    _width = _requestedWidth;
    _height = _requestedHeight;
    // Cleared before the callback, so a size requested from within it survives for the next poll.
    _requestedWidth = 0;
    _requestedHeight = 0;
    view.onDrawableResized(_width, _height);
}

GLContext* EGLHeadlessView::getGLContext()
{
    return _context.get();
}

}  // namespace engine
