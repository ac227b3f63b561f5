#include "engine/core/Director.h"

#include <new>

#include "engine/base/Vec4.h"
#include "engine/core/ActionManager.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Scene.h"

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
    if (_runningScene != nullptr) {
        _runningScene->release();
        _runningScene = nullptr;
    }
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAll();
        _scheduler->release();
    }
    if (_actionManager != nullptr) {
        _actionManager->release();
    }
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        if (dispatcher != nullptr) {
            dispatcher->release();
        }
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
    _eventDispatcher = new (std::nothrow) EventDispatcher();
    _secondEventDispatcher = new (std::nothrow) EventDispatcher();
    return _eventDispatcher != nullptr && _secondEventDispatcher != nullptr;
}

void Director::addListenerToBothDispatchers(EventListener* listener, int fixedPriority)
{
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        if (dispatcher != nullptr) {
            dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
        }
    }
}

void Director::removeListenerFromBothDispatchers(EventListener* listener)
{
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        if (dispatcher != nullptr) {
            dispatcher->removeEventListener(listener);
        }
    }
}

void Director::setRunningScene(Scene* scene)
{
    if (scene == _runningScene) {
        return;
    }
    if (scene != nullptr) {
        scene->retain();
    }
    Scene* previous = _runningScene;
    _runningScene = scene;
    if (previous != nullptr) {
        previous->release();
    }
}

Vec2 Director::convertToGL(const Vec2& point) const
{
    if (_winSize.width == 0.0f || _winSize.height == 0.0f) {
        return point;
    }
    Mat4 clip = _projectionStack.back();
    clip.multiply(_modelViewStack.back());
    const float zClip = clip.m[14] / clip.m[15];
    const Vec4 clipPoint(2.0f * point.x / _winSize.width - 1.0f, 1.0f - 2.0f * point.y / _winSize.height, zClip, 1.0f);
    Vec4 glPoint;
    clip.getInversed().transformVector(clipPoint, &glPoint);
    return Vec2(glPoint.x / glPoint.w, glPoint.y / glPoint.w);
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
    _winSize = _glView->getDesignResolutionSize();
    _statsDisplayDirty = true;
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        if (dispatcher != nullptr) {
            dispatcher->setEnabled(true);
        }
    }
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
    _winSize = size;
    _statsDisplayDirty = true;
    setViewport();
}

Size Director::getVisibleSize() const
{
    return _glView != nullptr ? _glView->getVisibleSize() : _winSize;
}

Vec2 Director::getVisibleOrigin() const
{
    return _glView != nullptr ? _glView->getVisibleOrigin() : Vec2();
}

void Director::setViewport()
{
    if (_glView != nullptr) {
        _glView->setViewPortInPoints(0, 0, _winSize.width, _winSize.height);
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
