#include "engine/core/Director.h"

#include <new>

#include "engine/core/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"

namespace engine {

Director* Director::s_instance = nullptr;

Director* Director::getInstance()
{
    if (s_instance == nullptr) {
        s_instance = new (std::nothrow) Director();
        if (s_instance != nullptr) {
            s_instance->init();
        }
    }
    return s_instance;
}

Director::~Director()
{
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAll();
        _scheduler->release();
    }
    if (_actionManager != nullptr) {
        _actionManager->release();
    }
    if (_glView != nullptr) {
        _glView->release();
    }
    delete _renderer;
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool Director::init()
{
    initMatrixStack();
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    _renderer = new (std::nothrow) Renderer();
    if (_scheduler == nullptr || _actionManager == nullptr) {
        return false;
    }
    // Actions move before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    return true;
}

void Director::setGLView(GLView* view)
{
    if (view == _glView) {
        return;
    }
    if (view != nullptr) {
        view->retain();
    }
    if (_glView != nullptr) {
        _glView->release();
    }
    _glView = view;
    if (_glView == nullptr) {
        return;
    }
    _winSizeInPoints = _glView->getDesignResolutionSize();
    _statsDisplayDirty = true;
    if (_renderer != nullptr) {
        _renderer->setDepthTest(false);
        _renderer->setDepthCompareFunction(backend::CompareFunction::LESS_EQUAL);
    }
    setViewport();
    if (_renderer != nullptr) {
        _renderer->init();
    }
}

void Director::setWinSizeInPoints(const Size& size)
{
    _winSizeInPoints = size;
    _statsDisplayDirty = true;
    setViewport();
}

Size Director::getVisibleSize() const
{
    return _glView != nullptr ? _glView->getVisibleSize() : _winSizeInPoints;
}

Vec2 Director::getVisibleOrigin() const
{
    return _glView != nullptr ? _glView->getVisibleOrigin() : Vec2();
}

void Director::setViewport()
{
    if (_glView != nullptr) {
        _glView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

void Director::initMatrixStack()
{
    for (std::vector<Mat4>* stack : {&_modelViewStack, &_projectionStack, &_textureStack}) {
        stack->clear();
        stack->push_back(Mat4::IDENTITY);
    }
}

std::vector<Mat4>* Director::stackFor(MatrixStackType type)
{
    switch (type) {
    case MatrixStackType::MODELVIEW:
        return &_modelViewStack;
    case MatrixStackType::PROJECTION:
        return &_projectionStack;
    case MatrixStackType::TEXTURE:
        return &_textureStack;
    }
    return nullptr;
}

void Director::pushMatrix(MatrixStackType type)
{
    if (std::vector<Mat4>* stack = stackFor(type)) {
        Mat4 top = stack->back();
        stack->push_back(top);
    }
}

void Director::popMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    if (stack != nullptr && stack->size() > 1) {
        stack->pop_back();
    }
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat)
{
    if (std::vector<Mat4>* stack = stackFor(type)) {
        stack->back() = mat;
    }
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat)
{
    if (std::vector<Mat4>* stack = stackFor(type)) {
        stack->back().multiply(mat);
    }
}

void Director::loadIdentityMatrix(MatrixStackType type)
{
    loadMatrix(type, Mat4::IDENTITY);
}

const Mat4& Director::getMatrix(MatrixStackType type) const
{
    switch (type) {
    case MatrixStackType::TEXTURE:
        return _textureStack.back();
    case MatrixStackType::PROJECTION:
        return _projectionStack.back();
    default:
        return _modelViewStack.back();
    }
}

} // namespace engine
