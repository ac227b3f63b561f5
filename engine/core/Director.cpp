#include "engine/core/Director.h"

#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScriptEngineManager.h"
#include "engine/base/UserDefault.h"
#include "engine/base/Value.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vec4.h"
#include "engine/core/ActionManager.h"
#include "engine/core/AnimationCache.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/content/TextureCache.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine {

const char* Director::EVENT_DIRECTOR_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_DIRECTOR_BEFORE_DRAW = "director_before_draw";
const char* Director::EVENT_DIRECTOR_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_DIRECTOR_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_DIRECTOR_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_DIRECTOR_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_DIRECTOR_RESET = "director_reset";
const char* Director::EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE = "director_before_set_next_scene";
const char* Director::EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE = "director_after_set_next_scene";

Director* Director::s_instance = nullptr;

namespace {

constexpr float kPausedInterval = 0.25f;
// tan(30 degrees) * 2: at this eye distance the design height fills a 60-degree view.
constexpr float kEyeDivisor = 1.1547005f;

void releaseAndClear(Ref*& object)
{
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

template <typename T>
void releaseAndClear(T*& object)
{
    Ref* ref = object;
    releaseAndClear(ref);
    object = nullptr;
}

void exitAndCleanup(Node* node)
{
    node->onExit();
    node->cleanup();
    node->release();
}

} // namespace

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

// --- start-up and destruction ---

bool Director::init()
{
    setDefaultValues();
    _scenesStack.reserve(15);
    _lastUpdate = std::chrono::steady_clock::now();
    // The debug console joins here once it exists.
    _scheduler = new (std::nothrow) Scheduler();
    _actionManager = new (std::nothrow) ActionManager();
    if (_scheduler == nullptr || _actionManager == nullptr) {
        return false;
    }
    // Actions move before every other per-frame callback.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = new (std::nothrow) EventDispatcher();
    _secondEventDispatcher = new (std::nothrow) EventDispatcher();
    createEvents();
    _textureCache = new (std::nothrow) TextureCache();
    initMatrixStack();
    _renderer = new (std::nothrow) Renderer();
    return _eventDispatcher != nullptr && _secondEventDispatcher != nullptr;
}

void Director::setDefaultValues()
{
    Configuration* config = Configuration::getInstance();
    const float fps = static_cast<float>(config->getValue("engine.x.fps", Value(60)).asInt());
    _animationInterval = 1.0f / fps;
    _oldAnimationInterval = _animationInterval;
    _displayStats = config->getValue("engine.x.display_fps", Value(false)).asBool();
    const std::string projection = config->getValue("engine.x.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }
    // The texture pixel-format keys join here with the texture classes.
}

void Director::createEvents()
{
    _beforeSetNextScene = new EventCustom(EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE);
    _afterSetNextScene = new EventCustom(EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE);
    _eventAfterDraw = new EventCustom(EVENT_DIRECTOR_AFTER_DRAW);
    _eventBeforeDraw = new EventCustom(EVENT_DIRECTOR_BEFORE_DRAW);
    _eventAfterVisit = new EventCustom(EVENT_DIRECTOR_AFTER_VISIT);
    _eventBeforeUpdate = new EventCustom(EVENT_DIRECTOR_BEFORE_UPDATE);
    _eventAfterUpdate = new EventCustom(EVENT_DIRECTOR_AFTER_UPDATE);
    _eventProjectionChanged = new EventCustom(EVENT_DIRECTOR_PROJECTION_CHANGED);
    _eventResetDirector = new EventCustom(EVENT_DIRECTOR_RESET);
    for (EventCustom* event : {_beforeSetNextScene, _afterSetNextScene, _eventAfterDraw, _eventBeforeDraw,
                               _eventAfterVisit, _eventBeforeUpdate, _eventAfterUpdate, _eventProjectionChanged}) {
        event->setUserData(this);
    }
}

Director::~Director()
{
    releaseAndClear(_runningScene);
    releaseAndClear(_notificationNode);
    if (_scheduler != nullptr) {
        _scheduler->unscheduleAll();
    }
    releaseAndClear(_scheduler);
    releaseAndClear(_actionManager);
    for (EventCustom** event : {&_beforeSetNextScene, &_afterSetNextScene, &_eventBeforeUpdate, &_eventAfterUpdate,
                                &_eventAfterDraw, &_eventBeforeDraw, &_eventAfterVisit, &_eventProjectionChanged,
                                &_eventResetDirector}) {
        releaseAndClear(*event);
    }
    if (_textureCache != nullptr) {
        _textureCache->waitForQuit();
    }
    releaseAndClear(_textureCache);
    delete _renderer;
    _renderer = nullptr;
    releaseAndClear(_eventDispatcher);
    releaseAndClear(_secondEventDispatcher);
    releaseAndClear(_glView);
    releaseSceneStack();
    Configuration::destroyInstance();
    ObjectFactory::destroyInstance();
    if (s_instance == this) {
        s_instance = nullptr;
    }
    ScriptEngineManager::destroyInstance();
}

// --- dispatchers ---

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

void Director::dispatch(EventCustom* event)
{
    if (_eventDispatcher != nullptr && event != nullptr) {
        _eventDispatcher->dispatchEvent(event);
    }
}

// --- scenes ---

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

void Director::runWithScene(Scene* scene)
{
    _sendCleanupToScene = false;
    scene->retain();
    _scenesStack.push_back(scene);
    _nextScene = scene;
    startAnimation();
}

void Director::replaceScene(Scene* scene)
{
    if (_runningScene == nullptr) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    if (_nextScene != nullptr) {
        // Its stack entry is the top one, released just below.
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    scene->retain();
    if (_scenesStack.empty()) {
        _scenesStack.push_back(scene);
    } else {
        _scenesStack.back()->release();
        _scenesStack.back() = scene;
    }
    _nextScene = scene;
}

void Director::setNextScene()
{
    dispatch(_beforeSetNextScene);
    // A transition scene runs the exit of the outgoing and the entry of the incoming scene
    // itself.
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
    if (!newIsTransition && _runningScene != nullptr) {
        _runningScene->onTransitionOutStarted();
        _runningScene->onExit();
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
    }
    if (_runningScene != nullptr) {
        _runningScene->release();
    }
    _runningScene = _nextScene;
    if (_runningScene != nullptr) {
        _runningScene->retain();
    }
    _nextScene = nullptr;
    if (!runningIsTransition && _runningScene != nullptr) {
        _runningScene->onEnter();
        _runningScene->onTransitionInFinished();
    }
    dispatch(_afterSetNextScene);
}

void Director::setNotificationNode(Node* node)
{
    if (node == _notificationNode) {
        return;
    }
    if (node != nullptr) {
        node->retain();
    }
    releaseAndClear(_notificationNode);
    _notificationNode = node;
}

void Director::releaseSceneStack()
{
    while (!_scenesStack.empty()) {
        Scene* top = _scenesStack.back();
        _scenesStack.pop_back();
        top->release();
    }
}

// --- animation ---

void Director::startAnimation()
{
    startAnimationWithReason(SetIntervalReason::BY_ENGINE);
}

void Director::startAnimationWithReason(SetIntervalReason reason)
{
    _lastUpdate = std::chrono::steady_clock::now();
    _invalid = false;
    _mainThreadId = std::this_thread::get_id();
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation()
{
    _invalid = true;
}

void Director::setAnimationInterval(float interval)
{
    setAnimationIntervalWithReason(interval, SetIntervalReason::BY_GAME);
}

void Director::setAnimationIntervalWithReason(float interval, SetIntervalReason reason)
{
    _animationInterval = interval;
    // While stopped the interval waits for the next start.
    if (!_invalid) {
        stopAnimation();
        startAnimationWithReason(reason);
    }
}

void Director::pause()
{
    if (_paused) {
        return;
    }
    _oldAnimationInterval = _animationInterval;
    setAnimationIntervalWithReason(kPausedInterval, SetIntervalReason::BY_DIRECTOR_PAUSE);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) {
        return;
    }
    setAnimationIntervalWithReason(_oldAnimationInterval, SetIntervalReason::BY_ENGINE);
    _paused = false;
    _deltaTime = 0.0f;
    _nextDeltaTimeZero = true;
}

void Director::end()
{
    _purgeDirectorInNextLoop = true;
}

// --- the frame ---

void Director::mainLoopWithDelta(float dt)
{
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::calculateDeltaTime()
{
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
        _lastUpdate = std::chrono::steady_clock::now();
    } else if (_deltaTimePassedByCaller) {
        _deltaTime = _deltaTime > 0.0f ? _deltaTime : 0.0f;
    } else {
        const auto now = std::chrono::steady_clock::now();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _lastUpdate).count();
        _deltaTime = micros > 0 ? static_cast<float>(micros) / 1000000.0f : 0.0f;
        _lastUpdate = now;
    }
}

void Director::runUpdatePhase()
{
    dispatch(_eventBeforeUpdate);
    _scheduler->update(_deltaTime);
    dispatch(_eventAfterUpdate);
}

void Director::renderRunningScene()
{
    _runningScene->stepPhysicsAndNavigation(_deltaTime);
    _renderer->clearDrawStats();
    if (_glView != nullptr) {
        _glView->renderScene(_runningScene, _renderer);
    }
    dispatch(_eventAfterVisit);
}

void Director::drawScene()
{
    _renderer->beginFrame();
    calculateDeltaTime();
    if (_glView != nullptr) {
        _glView->pollEvents();
    }
    if (!_paused) {
        runUpdatePhase();
    }
    dispatch(_eventBeforeDraw);
    if (_nextScene != nullptr) {
        setNextScene();
    }
    pushMatrix(MatrixStackType::MODELVIEW);
    if (_runningScene != nullptr) {
        renderRunningScene();
    }
    if (_notificationNode != nullptr) {
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    }
    // A zero step gives an infinite rate, as a frame that took no time would.
    _frameRate = 1.0f / _deltaTime;
    if (_displayStats) {
        showStats();
    }
    _renderer->render();
    dispatch(_eventAfterDraw);
    popMatrix(MatrixStackType::MODELVIEW);
    _totalFrames++;
    if (_glView != nullptr) {
        _glView->swapBuffers();
    }
    _renderer->endFrame();
    if (_displayStats) {
        calculateMPF();
    }
}

// --- reset, restart, shutdown ---

void Director::reset()
{
    if (_runningScene != nullptr) {
        Scene* scene = _runningScene;
        _runningScene = nullptr;
        exitAndCleanup(scene);
    }
    _nextScene = nullptr;
    dispatch(_eventResetDirector);
    _scheduler->unscheduleAll();
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        if (dispatcher != nullptr) {
            dispatcher->removeAllEventListeners();
        }
    }
    if (_notificationNode != nullptr) {
        Node* node = _notificationNode;
        _notificationNode = nullptr;
        exitAndCleanup(node);
    }
    releaseSceneStack();
    stopAnimation();
    // The statistics labels and the font caches are released here once they exist.
    destroySingletons();
    initMatrixStack();
    // The cache stays (sprites reach it through the director at any time); its textures go.
    if (_textureCache != nullptr) {
        _textureCache->removeAllTextures();
    }
}

void Director::destroySingletons()
{
    AnimationCache::destroyInstance();
    // The task pool stops first: an off-thread file operation still running must finish
    // against live file utilities, not freed ones.
    AsyncTaskPool::destroyInstance();
    FileUtils::destroyInstance();
    backend::ProgramCache::destroyInstance();
    UserDefault::destroyInstance();
}

void Director::restartDirector()
{
    reset();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimationWithReason(SetIntervalReason::BY_ENGINE);
}

void Director::purgeDirector()
{
    reset();
    if (_glView != nullptr) {
        // The view releases itself as it ends, and stops the pacer with it.
        GLView* view = _glView;
        _glView = nullptr;
        view->end();
    }
    FramePacer::destroyInstance();
    release();
    std::exit(0);
}

// --- the view ---

void Director::setGLView(GLView* view)
{
    if (view == _glView) {
        return;
    }
    if (backend::Device* device = backend::Device::getInstance()) {
        if (device->getDeviceInfo() != nullptr) {
            Configuration::getInstance()->gatherDeviceInfo(*device->getDeviceInfo());
        }
    }
    if (view != nullptr) {
        view->retain();
    }
    releaseAndClear(_glView);
    _glView = view;
    if (_glView == nullptr) {
        return;
    }
    _winSizeInPoints = _glView->getDesignResolutionSize();
    _statsDisplayDirty = true;
    _renderer->setDepthTest(false);
    _renderer->setDepthCompareFunction(backend::CompareFunction::LESS_EQUAL);
    setProjection(_projection);
    _renderer->init();
    if (auto* impl = dynamic_cast<GLViewImpl*>(_glView)) {
        // A resized drawable shows a fresh frame at once, unless the animation is stopped.
        impl->setDrawHook([this] {
            if (!_invalid && _glView != nullptr) {
                drawScene();
            }
        });
    }
    for (EventDispatcher* dispatcher : {_eventDispatcher, _secondEventDispatcher}) {
        dispatcher->setEnabled(true);
    }
}

void Director::setWinSizeInPoints(const Size& size)
{
    _winSizeInPoints = size;
    _statsDisplayDirty = true;
    setProjection(_projection);
}

Size Director::getWinSizeInPixels() const
{
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _glView != nullptr ? _glView->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const
{
    return _glView != nullptr ? _glView->getVisibleOrigin() : Vec2();
}

float Director::getZEye() const
{
    return _winSizeInPoints.height / kEyeDivisor;
}

void Director::setViewport()
{
    if (_glView != nullptr) {
        _glView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

// --- projection and matrix stacks ---

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    if (size.width == 0.0f || size.height == 0.0f) {
        return;
    }
    setViewport();
    if (projection == Projection::_3D) {
        const float zeye = getZEye();
        Mat4 perspective;
        Mat4::createPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f, &perspective);
        Mat4 view;
        const Vec3 eye(size.width / 2.0f, size.height / 2.0f, zeye);
        const Vec3 centre(size.width / 2.0f, size.height / 2.0f, 0.0f);
        Mat4::createLookAt(eye, centre, Vec3(0.0f, 1.0f, 0.0f), &view);
        loadMatrix(MatrixStackType::PROJECTION, perspective * view);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
    } else if (projection == Projection::_2D) {
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -1024.0f, 1024.0f, &ortho);
        loadMatrix(MatrixStackType::PROJECTION, ortho);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
    }
    _projection = projection;
    dispatch(_eventProjectionChanged);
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

Mat4 Director::getClipTransform() const
{
    Mat4 clip = _projectionStack.back();
    clip.multiply(_modelViewStack.back());
    return clip;
}

const Size& Director::designSize() const
{
    return _glView != nullptr ? _glView->getDesignResolutionSize() : _winSizeInPoints;
}

Vec2 Director::convertToGL(const Vec2& point) const
{
    const Size& design = designSize();
    if (design.width == 0.0f || design.height == 0.0f) {
        return point;
    }
    const Mat4 clip = getClipTransform();
    const float zClip = clip.m[14] / clip.m[15];
    const Vec4 clipPoint(2.0f * point.x / design.width - 1.0f, 1.0f - 2.0f * point.y / design.height, zClip, 1.0f);
    Vec4 glPoint;
    clip.getInversed().transformVector(clipPoint, &glPoint);
    return Vec2(glPoint.x / glPoint.w, glPoint.y / glPoint.w);
}

Vec2 Director::convertToUI(const Vec2& point) const
{
    const Size& design = designSize();
    if (design.width == 0.0f || design.height == 0.0f) {
        return point;
    }
    Vec4 clipPoint;
    getClipTransform().transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clipPoint);
    clipPoint.x /= clipPoint.w;
    clipPoint.y /= clipPoint.w;
    return Vec2(design.width * (clipPoint.x * 0.5f + 0.5f), design.height * (-clipPoint.y * 0.5f + 0.5f));
}

// --- statistics ---

void Director::showStats()
{
    if (_statsDisplayDirty) {
        // The three labels are built here once text atlases exist; until then they stay
        // missing and nothing is drawn.
        _statsDisplayDirty = false;
    }
    _frames++;
    _accumDt += _deltaTime;
}

void Director::calculateMPF()
{
    static float previousSecondsPerFrame = 0.0f;
    _secondsPerFrame = _deltaTime * 0.1f + previousSecondsPerFrame * 0.9f;
    previousSecondsPerFrame = _secondsPerFrame;
}

} // namespace engine
