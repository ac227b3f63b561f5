// Frames drawn through the director's renderer and the GL backend into a headless drawable,
// then read back. The device, the view and the director live to the end of the program: the
// renderer keeps GL objects of this device for good.
#pragma once

#include <cstdlib>
#include <functional>
#include <memory>

#include "engine/core/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/platform/egl/EGLHeadlessView.h"
#include "engine/renderer/CaptureScreenCallbackCommand.h"
#include "engine/renderer/ClearFlag.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {

// The director's view over a fresh GL device and a width x height headless drawable; null
// where there is no surfaceless EGL context.
inline GLViewImpl* installHeadlessDirectorView(int width, int height)
{
    // llvmpipe rasterises on the calling thread: the frames are tiny, and test programs run
    // side by side on few cores.
    setenv("LP_NUM_THREADS", "0", 0);
    backend::Device::destroyInstance();
    backend::DeviceGL::install();
    std::unique_ptr<EGLHeadlessView> platformView = EGLHeadlessView::create(width, height);
    if (!platformView)
        return nullptr;
    GLViewImpl* view = GLViewImpl::createWithPlatformView(std::move(platformView));
    Director::getInstance()->setGLView(view);
    return view;
}

// One frame of the director's renderer: cleared to `clear`, `queue` run (it visits nodes or
// queues commands), rendered and read back with its draw statistics.
inline Frame drawDirectorFrame(GLViewImpl* view, const Color4F& clear,
                               const std::function<void(Renderer*)>& queue)
{
    Frame frame;
    Renderer* renderer = Director::getInstance()->getRenderer();
    CaptureScreenCallbackCommand capture;
    captureInto(capture, frame);
    renderer->beginFrame();
    renderer->clearDrawStats();
    renderer->clear(ClearFlag::ALL, clear, 1.0f, 0, 0.0f);
    queue(renderer);
    renderer->addCommand(&capture);
    renderer->render();
    frame.batches = renderer->getDrawnBatches();
    frame.vertices = renderer->getDrawnVertices();
    view->swapBuffers();
    renderer->endFrame();
    return frame;
}

}  // namespace engine::test
