/*
 * Runs the engine's frame loop and owns what a frame needs: scenes, scheduler, dispatchers,
 * renderer, view and matrix stacks. A call of mainLoop does one thing: shut down, restart, or draw
 * a frame through drawScene, which settles the time step, polls input, runs updates, switches
 * scenes, visits, renders and presents. Scene changes and shutdown are only requested by
 * replaceScene and end, then carried out at fixed points of the loop, so a scene is not torn down
 * inside its own callback. Shared objects are reference counted, and reset gives them up in an
 * order that keeps their dependencies alive.
 */
#include "engine/core/Director.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/base/AsyncTaskPool.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/base/FpsImage.h"
#include "engine/base/ObjectFactory.h"
#include "engine/base/PoolManager.h"
#include "engine/base/ScriptEngineManager.h"
#include "engine/base/UserDefault.h"
#include "engine/base/Value.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vec4.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontFreeType.h"
#include "engine/core/ActionManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/content/TextureCache.h"
#include "engine/core/AnimationCache.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FrameChanges.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/core/Scheduler.h"
#include "engine/content/Image.h"
#include "engine/content/LabelAtlas.h"
#include "engine/content/Texture2D.h"
#include "engine/platform/Application.h"
#include "engine/platform/Console.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/GLView.h"
#include "engine/platform/GLViewImpl.h"
#include "engine/renderer/ProgramCache.h"
#include "engine/renderer/Renderer.h"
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

// The texture cache key of the statistics font.
const char* const kStatsTextureKey = "/eng_fps_images";
constexpr float kPausedInterval = 0.25f;
// tan(30 degrees) * 2: at this eye distance the design height fills a 60-degree view.
constexpr float kEyeDivisor = 1.1547005f;

void releaseAndClear(Ref*& object)
{
    // Clearing the pointer makes a repeated call harmless, which the destructor relies on when
    // reset has already released the same members.
    if (object != nullptr) {
        object->release();
        object = nullptr;
    }
}

template <typename T>
void releaseAndClear(T*& object)
{
    // A T* cannot bind to a Ref*&, so a Ref* copy goes to the overload above, which is preferred
    // over this template. That call clears only the copy, so the member itself is cleared here.
    Ref* ref = object;
    releaseAndClear(ref);
    object = nullptr;
}

void exitAndCleanup(Node* node)
{
    // The node leaves the stage before its cleanup, and the release comes last because it may
    // delete the node.
    node->onExit();
    node->cleanup();
    node->release();
}

} // namespace

Director* Director::getInstance()
{
    if (s_instance == nullptr) {
        // The pointer is set before init runs, so anything init calls that asks for the director
        // gets this object and not a second one.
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
    // Engine lines are offered to the console from now on; it keeps them only while its
    // debug forwarding is on.
    _console = new (std::nothrow) Console();
    if (_console != nullptr) {
        _console->attachToLog();
    }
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
    // The interval is kept in seconds: the default of 60 frames gives 1/60, about 0.0167.
    _animationInterval = 1.0f / fps;
    _oldAnimationInterval = _animationInterval;
    _displayStats = config->getValue("engine.x.display_fps", Value(false)).asBool();
    const std::string projection = config->getValue("engine.x.gl.projection", Value("3d")).asString();
    // Only the choice is stored here; setProjection builds the matrices once there is a view with
    // a size. An unknown name leaves the member at its initial value.
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }
    const std::string pngFormat =
        config->getValue("engine.x.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pngFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA8888);
    } else if (pngFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA4444);
    } else if (pngFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGB5A1);
    }
    Image::setPVRImagesHavePremultipliedAlpha(
        config->getValue("engine.x.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::createEvents()
{
    // Made once and dispatched again and again, so a frame allocates no events. The destructor
    // releases them.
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
    // Deleted outright: the console is the director's alone, whatever its reference count.
    delete _console;
    _console = nullptr;
    // After purgeDirector these two are already null, since reset has sent them their exit and
    // cleanup. Here they are only released, with no callbacks.
    releaseAndClear(_runningScene);
    releaseAndClear(_notificationNode);
    // The callbacks are dropped while their targets still exist; the action manager, itself
    // scheduled for updates, is released after this.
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
    releaseStatsLabels();
    releaseTextureCache();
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
    // The same listener object is registered with both dispatchers, so it has to be taken out of
    // both again through removeListenerFromBothDispatchers.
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
    // The new scene is retained before the old one is released, so a scene kept alive only by the
    // old one survives the swap. Unlike setNextScene, this sends no enter or exit calls.
    if (scene != nullptr) {
        scene->retain();
    }
    SceneChanges::note();
    Scene* previous = _runningScene;
    _runningScene = scene;
    if (previous != nullptr) {
        previous->release();
    }
}

void Director::runWithScene(Scene* scene)
{
    _sendCleanupToScene = false;
    // This reference belongs to the stack and is given back by replaceScene or releaseSceneStack;
    // _nextScene holds none of its own. The scene must not be null, and it is entered only when
    // the next drawn frame calls setNextScene.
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
    // Asking again for the scene already waiting must change nothing; the steps below would clean
    // up the very scene that is about to run.
    if (scene == _nextScene) {
        return;
    }
    if (_nextScene != nullptr) {
        // Its stack entry is the top one, released just below.
        if (_nextScene->isRunning()) {
            // A waiting scene may have been entered already, as a transition does with its
            // incoming scene, and then it has to exit before its cleanup.
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    _sendCleanupToScene = true;
    // Retained before the top entry is released, so a scene that is already on top of the stack
    // does not lose its last reference in between.
    scene->retain();
    if (_scenesStack.empty()) {
        _scenesStack.push_back(scene);
    } else {
        // When this entry is the running scene, it lives on through the reference _runningScene
        // holds, until setNextScene has sent its exit and cleanup.
        _scenesStack.back()->release();
        _scenesStack.back() = scene;
    }
    _nextScene = scene;
}

void Director::setNextScene()
{
    // Listeners of this event still find the outgoing scene as the running one; those of the event
    // at the end find the new one.
    dispatch(_beforeSetNextScene);
    SceneChanges::note();
    // A transition scene runs the exit of the outgoing and the entry of the incoming scene
    // itself.
    auto* leavingTransition = dynamic_cast<TransitionScene*>(_runningScene);
    const bool newIsTransition = dynamic_cast<TransitionScene*>(_nextScene) != nullptr;
    // Only the transition's own incoming scene was entered by it; a scene that replaces a
    // transition before its end enters here like any other.
    const bool enteredByTransition = leavingTransition != nullptr && leavingTransition->getInScene() == _nextScene;
    // When a transition comes in, the outgoing scene stays entered, because the transition still
    // has to show it.
    if (!newIsTransition && _runningScene != nullptr) {
        _runningScene->onTransitionOutStarted();
        _runningScene->onExit();
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
    }
    // Released only after its exit calls. The next scene is meanwhile kept alive by its stack
    // entry, so it can be retained after this.
    if (_runningScene != nullptr) {
        _runningScene->release();
    }
    _runningScene = _nextScene;
    if (_runningScene != nullptr) {
        _runningScene->retain();
    }
    // Cleared before onEnter, so a scene that calls replaceScene while it is being entered leaves
    // a new request that survives and is taken up in the next frame.
    _nextScene = nullptr;
    if (!enteredByTransition && _runningScene != nullptr) {
        _runningScene->onEnter();
        _runningScene->onTransitionInFinished();
    }
    dispatch(_afterSetNextScene);
}

void Director::setNotificationNode(Node* node)
{
    SceneChanges::note();
    assignRetained(_notificationNode, node);
}

void Director::releaseSceneStack()
{
    while (!_scenesStack.empty()) {
        Scene* top = _scenesStack.back();
        // Popped before the release, so code that runs as the scene is destroyed does not find it
        // on the stack.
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
    // The calling thread is recorded as the main thread, so this has to be called from the thread
    // that runs the loop.
    _mainThreadId = std::this_thread::get_id();
    if (Application* application = Application::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    // The next frame gets a zero step, so the time spent stopped or loading does not reach the
    // scheduler as one big jump.
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation()
{
    // Only a flag: mainLoop may still be called but draws nothing. It tests shutdown and restart
    // first, so those requests are carried out even while stopped.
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
        // Stopping and starting again is what hands the new interval to the application; it also
        // makes the next step zero.
        stopAnimation();
        startAnimationWithReason(reason);
    }
}

void Director::pause()
{
    if (_paused) {
        return;
    }
    // Saved before the paused rate of one frame per 0.25 seconds replaces it. The check above
    // keeps a second pause from saving 0.25 as the interval to return to.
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
    // The length of the pause must not be played back by actions and timers, so the first frame
    // after it has a zero step.
    _nextDeltaTimeZero = true;
}

void Director::end()
{
    // Only a request, so this can be called from inside a frame: the frame finishes, and the next
    // mainLoop tears everything down and ends the process.
    _purgeDirectorInNextLoop = true;
}

// --- the frame ---

void Director::mainLoopWithDelta(float dt)
{
    // Stored in the member because calculateDeltaTime reads the caller's step from there. It turns
    // a negative step into 0, and a pending request for a zero step overrides it.
    _deltaTime = dt;
    _deltaTimePassedByCaller = true;
    mainLoop();
}

void Director::mainLoop()
{
    // Shutdown wins over restart, and either one takes the place of this turn's frame. Both flags
    // are cleared before the work begins.
    if (_purgeDirectorInNextLoop) {
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        // Emptied after the frame, so objects autoreleased during it stay valid to its end. What
        // has to live longer must be retained.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

void Director::calculateDeltaTime()
{
    // A requested zero step beats both the caller's step and the clock, and restarts the
    // measurement from now.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
        _lastUpdate = std::chrono::steady_clock::now();
    } else if (_deltaTimePassedByCaller) {
        _deltaTime = _deltaTime > 0.0f ? _deltaTime : 0.0f;
    } else {
        const auto now = std::chrono::steady_clock::now();
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - _lastUpdate).count();
        // Microseconds become seconds: 16667 gives about 0.0167.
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
    _renderer->clearDrawStats();
    if (_glView != nullptr) {
        _glView->renderScene(_runningScene, _renderer);
    }
}

void Director::drawScene()
{
    _renderer->beginFrame();
    // Settled once at the start, because the scheduler, the physics step and the statistics of
    // this frame all use the same value.
    calculateDeltaTime();
    if (_glView != nullptr) {
        _glView->pollEvents();
    }
    // A pause stops the scheduler and its two events, but the rest of the frame goes on, so a
    // scene change requested during a pause still takes place.
    if (!_paused) {
        runUpdatePhase();
    }
    dispatch(_eventBeforeDraw);
    // Placed after the updates and before the visit: a scene replaced from a scheduled callback is
    // safely out of that callback and is shown in this same frame.
    if (_nextScene != nullptr) {
        setNextScene();
    }
    // The frame works on a copy of the top matrix, which the popMatrix after the draw event drops
    // again. Leaving between the two would make the stack grow with each frame.
    pushMatrix(MatrixStackType::MODELVIEW);
    if (_runningScene != nullptr) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
    }
    // The statistics change with every frame they count.
    if (_displayStats) {
        SceneChanges::note();
    }
    FrameChanges& changes = FrameChanges::getInstance();
    // When this is false, visiting and rendering are both skipped and the frame ends through
    // endUndrawnFrame.
    const bool visited = changes.beginFrame(*_renderer, _glView);
    if (visited) {
        visitScenes();
    }
    // Only a frame with a scene to visit tells of the visit.
    if (_runningScene != nullptr) {
        dispatch(_eventAfterVisit);
    }
    // A zero step gives an infinite rate, as a frame that took no time would.
    _frameRate = 1.0f / _deltaTime;
    // The order of the test matters: a frame that was not visited must not be rendered. A visited
    // one can still come back as not drawn, and then it is not presented either.
    const bool drawn = visited && renderVisitedFrame();
    dispatch(_eventAfterDraw);
    popMatrix(MatrixStackType::MODELVIEW);
    _totalFrames++;
    if (drawn) {
        if (_glView != nullptr) {
            _glView->swapBuffers();
        }
        _renderer->endFrame();
        changes.notePresented(*_renderer);
    } else {
        changes.endUndrawnFrame(*_renderer);
    }
    // Averaged at the end of the frame, so the seconds per frame that showStats prints run up to
    // the previous frame.
    if (_displayStats) {
        calculateMPF();
    }
}

void Director::visitScenes()
{
    if (_runningScene != nullptr) {
        renderRunningScene();
    }
    // Visited after the scene and with an identity transform, so it does not depend on the scene's
    // own position, and it is visited even when no scene runs.
    if (_notificationNode != nullptr) {
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    }
}

// Returns whether the frame was drawn.
bool Director::renderVisitedFrame()
{
    // The labels have to be visited before render is called to be part of this frame's picture.
    if (_displayStats) {
        showStats();
    }
    _renderer->render();
    return FrameChanges::getInstance().finishFrame(*_renderer);
}

// --- reset, restart, shutdown ---

void Director::reset()
{
    FrameChanges::getInstance().requestRedraw();
    if (_runningScene != nullptr) {
        Scene* scene = _runningScene;
        // Cleared before the exit calls, so callbacks that ask for the running scene during the
        // teardown find none.
        _runningScene = nullptr;
        exitAndCleanup(scene);
    }
    // Dropped without a release, since the waiting scene's reference belongs to the stack and is
    // given back by releaseSceneStack below.
    _nextScene = nullptr;
    // Sent before the listeners are removed just below; afterwards nobody would be left to hear
    // it.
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
    // Nodes the last frame let go of are still waiting in the pool; they go now, while the
    // caches, fonts and programs they release into are alive, not at exit after those are gone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    stopAnimation();
    releaseStatsLabels();
    purgeFontCaches();
    destroySingletons();
    initMatrixStack();
    releaseTextureCache();
}

void Director::releaseTextureCache()
{
    if (_textureCache != nullptr) {
        // Comes before the release, so that whatever it waits for ends while the cache still
        // exists.
        _textureCache->waitForQuit();
        releaseAndClear(_textureCache);
    }
}

void Director::purgeFontCaches()
{
    FontFNT::purgeCachedData();
    // Atlases that labels still hold are emptied while their fonts can still draw, and only
    // then does FreeType end.
    FontAtlasCache::purgeCachedData();
    FontFreeType::shutdownFreeType();
}

void Director::destroySingletons()
{
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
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
    // The reset has left the texture cache null and the scheduler empty, so both are set up again
    // as in init; without the scheduling no action would move. No scene is left either, so one has
    // to be run anew.
    _textureCache = new (std::nothrow) TextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    startAnimationWithReason(SetIntervalReason::BY_ENGINE);
}

void Director::purgeDirector()
{
    reset();
    if (_glView != nullptr) {
        // The view releases itself as it ends, and stops the pacer with it.
        GLView* view = _glView;
        // Cleared before the view ends, so a draw hook that fires meanwhile sees no view and draws
        // nothing.
        _glView = nullptr;
        view->end();
    }
    FramePacer::destroyInstance();
    // Gives up the director's own reference, which may delete this object, so no member may be
    // touched after it.
    release();
    std::exit(0);
}

// --- the view ---

void Director::setGLView(GLView* view)
{
    if (view == _glView) {
        return;
    }
    Configuration::getInstance()->gatherDeviceInfo();
    assignRetained(_glView, view);
    FrameChanges::getInstance().requestRedraw();
    if (_glView == nullptr) {
        return;
    }
    // Has to be set before setProjection, which returns without doing anything while the size is
    // zero.
    _winSizeInPoints = _glView->getDesignResolutionSize();
    _statsDisplayDirty = true;
    _renderer->setDepthTest(false);
    _renderer->setDepthCompareFunction(backend::CompareFunction::LESS_EQUAL);
    setProjection(_projection);
    _renderer->init();
    if (auto* impl = dynamic_cast<GLViewImpl*>(_glView)) {
        // A resized drawable shows a fresh frame at once, unless the animation is stopped.
        impl->setDrawHook([this] {
            // Both conditions are tested when the hook runs, not when it is set, because the
            // animation may have stopped or the view may have gone since.
            if (!_invalid && _glView != nullptr) {
                FrameChanges::getInstance().requestRedraw();
                drawScene();
                // This frame may come in the middle of another, whose picture is then drawn
                // in full as well.
                FrameChanges::getInstance().requestRedraw();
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
    // The statistics labels are rebuilt by the next showStats, and the projection is rebuilt right
    // here, since it depends on the size.
    _statsDisplayDirty = true;
    setProjection(_projection);
}

Size Director::getWinSizeInPixels() const
{
    // Points times the content scale: 480 x 320 at a scale of 2 gives 960 x 640.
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
    // A height of 640 gives about 554.3; half the height over that distance, 320 / 554.3, is the
    // tangent of 30 degrees, half the view angle.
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
    // Without a size there is no aspect ratio to compute. The old matrices and the old _projection
    // stay, and no event goes out.
    if (size.width == 0.0f || size.height == 0.0f) {
        return;
    }
    setViewport();
    if (projection == Projection::_3D) {
        const float zeye = getZEye();
        Mat4 perspective;
        // The far plane lies half a design height behind the z = 0 plane: for a height of 640 it
        // is at about 554.3 + 320 = 874.3 from the eye. Nodes further back are clipped.
        Mat4::createPerspective(60.0f, size.width / size.height, 10.0f, zeye + size.height / 2.0f, &perspective);
        Mat4 view;
        const Vec3 eye(size.width / 2.0f, size.height / 2.0f, zeye);
        const Vec3 centre(size.width / 2.0f, size.height / 2.0f, 0.0f);
        Mat4::createLookAt(eye, centre, Vec3(0.0f, 1.0f, 0.0f), &view);
        // The camera's view is part of the projection matrix, so the model-view stack can start
        // from identity and hold node transforms only.
        loadMatrix(MatrixStackType::PROJECTION, perspective * view);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
    } else if (projection == Projection::_2D) {
        Mat4 ortho;
        // One unit is one design point with the origin at the lower left, and depth does not
        // change a node's size.
        Mat4::createOrthographicOffCenter(0.0f, size.width, 0.0f, size.height, -1024.0f, 1024.0f, &ortho);
        loadMatrix(MatrixStackType::PROJECTION, ortho);
        loadIdentityMatrix(MatrixStackType::MODELVIEW);
    }
    // CUSTOM matches neither branch, so the matrices stay as they were; a listener of the event
    // below can load its own.
    _projection = projection;
    SceneChanges::note();
    dispatch(_eventProjectionChanged);
}

void Director::initMatrixStack()
{
    for (std::vector<Mat4>* stack : {&_modelViewStack, &_projectionStack, &_textureStack}) {
        // Each stack starts with one identity entry and popMatrix never removes the last one, so
        // reading or replacing the top needs no check for an empty stack.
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
        // The new top starts as a copy of the old one, so a later multiplyMatrix builds on the
        // transform that was in force.
        Mat4 top = stack->back();
        stack->push_back(top);
    }
}

void Director::popMatrix(MatrixStackType type)
{
    std::vector<Mat4>* stack = stackFor(type);
    // The bottom entry stays, and a pop without a matching push is ignored.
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
    // This is the clip depth of the origin. Giving it to the point puts the result on the plane z
    // = 0 when the camera looks straight at it.
    const float zClip = clip.m[14] / clip.m[15];
    // Maps design coordinates to -1..1 and flips y, which counts downwards here. On a 480 x 320
    // design, (120, 80) becomes (-0.5, 0.5).
    const Vec4 clipPoint(2.0f * point.x / design.width - 1.0f, 1.0f - 2.0f * point.y / design.height, zClip, 1.0f);
    Vec4 glPoint;
    clip.getInversed().transformVector(clipPoint, &glPoint);
    // The inverse of a perspective matrix leaves w different from 1, so x and y are right only
    // after the division.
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
    // The way back from convertToGL's mapping: on a 480 x 320 design, clip (-0.5, 0.5) gives 480 *
    // 0.25 = 120 and 320 * 0.25 = 80.
    return Vec2(design.width * (clipPoint.x * 0.5f + 0.5f), design.height * (-clipPoint.y * 0.5f + 0.5f));
}

// --- statistics ---

void Director::showStats()
{
    if (_statsDisplayDirty) {
        createStatsLabel();
        _statsDisplayDirty = false;
    }
    _frames++;
    _accumDt += _deltaTime;
    if (!_displayStats || _fpsLabel == nullptr || _drawnBatchesLabel == nullptr ||
        _drawnVerticesLabel == nullptr) {
        return;
    }
    char text[30];
    // The rate is averaged over a little more than half a second to keep it readable: 30 frames of
    // 0.017 seconds add up to 0.51 and show 58.8. Then the count starts again.
    if (_accumDt > 0.5f) {
        std::snprintf(text, sizeof text, "%.1f / %.3f", static_cast<double>(_frames / _accumDt),
                      static_cast<double>(_secondsPerFrame));
        _fpsLabel->setString(text);
        _accumDt = 0.0f;
        _frames = 0;
    }
    const unsigned long batches = _renderer->getDrawnBatches();
    const unsigned long vertices = _renderer->getDrawnVertices();
    // The text is set only when the number has changed, so a steady scene does not rebuild the
    // label each frame.
    if (batches != _shownBatches) {
        std::snprintf(text, sizeof text, "GL calls:%6lu", batches);
        _drawnBatchesLabel->setString(text);
        _shownBatches = batches;
    }
    if (vertices != _shownVertices) {
        std::snprintf(text, sizeof text, "GL verts:%6lu", vertices);
        _drawnVerticesLabel->setString(text);
        _shownVertices = vertices;
    }
    for (LabelAtlas* label : {_drawnVerticesLabel, _drawnBatchesLabel, _fpsLabel}) {
        label->visit(_renderer, Mat4::IDENTITY, 0);
    }
}

void Director::releaseStatsLabels()
{
    for (LabelAtlas** label : {&_fpsLabel, &_drawnBatchesLabel, &_drawnVerticesLabel}) {
        releaseAndClear(*label);
    }
}

void Director::createStatsLabel()
{
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    // The old texts move to the new labels. The counts are rewritten only when they change, so
    // without this a steady scene would go on showing the placeholders.
    if (_fpsLabel != nullptr && _drawnBatchesLabel != nullptr && _drawnVerticesLabel != nullptr) {
        fpsText = _fpsLabel->getString();
        batchesText = _drawnBatchesLabel->getString();
        verticesText = _drawnVerticesLabel->getString();
    }
    if (_fpsLabel != nullptr || _drawnBatchesLabel != nullptr || _drawnVerticesLabel != nullptr) {
        releaseStatsLabels();
        if (_textureCache != nullptr) {
            _textureCache->removeTextureForKey(kStatsTextureKey);
        }
        FileUtils::getInstance()->purgeCachedEntries();
    }
    if (_textureCache == nullptr) {
        return;
    }

    // The font's glyphs are white on clear: 16 bits a pixel are plenty.
    const backend::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    // The default format is shared by other textures too, so it is restored below. A return placed
    // between here and there would leave them all at 16 bits.
    Texture2D::setDefaultAlphaPixelFormat(backend::PixelFormat::RGBA4444);
    Texture2D* texture = nullptr;
    auto* image = new (std::nothrow) Image();
    if (image != nullptr) {
        if (image->initWithImageData(fpsImagePng, static_cast<int64_t>(fpsImageLength()))) {
            texture = _textureCache->addImageWithKey(image, kStatsTextureKey);
        }
        image->release();
    }
    if (texture != nullptr) {
        // The labels ignore the content scale factor, so it is made up for here: a factor of 2
        // gives a scale of 0.5.
        const float scale = 1.0f / _contentScaleFactor;
        const std::string* texts[] = {&fpsText, &batchesText, &verticesText};
        LabelAtlas** labels[] = {&_fpsLabel, &_drawnBatchesLabel, &_drawnVerticesLabel};
        for (std::size_t i = 0; i < 3; ++i) {
            LabelAtlas* label = LabelAtlas::create();
            if (label == nullptr) {
                continue;
            }
            // The member's own reference, given back by releaseStatsLabels; it keeps the label
            // alive when the pool is cleared after the frame.
            label->retain();
            label->setIgnoreContentScaleFactor(true);
            label->initWithString(*texts[i], texture, 12, 32, '.');
            label->setScale(scale);
            *labels[i] = label;
        }
    }
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
    // All three labels or none: if one could not be made, the others go as well, and showStats
    // then counts frames but draws nothing.
    if (_fpsLabel == nullptr || _drawnBatchesLabel == nullptr || _drawnVerticesLabel == nullptr) {
        releaseStatsLabels();
        return;
    }
    // Cut to a whole number of points: a factor of 2 gives 11, a factor of 3 gives 7. The lines
    // stack upwards from the visible origin, with the frame rate at the bottom.
    const auto spacing = static_cast<float>(static_cast<int>(22.0f / _contentScaleFactor));
    const Vec2 origin = getVisibleOrigin();
    _drawnVerticesLabel->setPosition(Vec2(origin.x + 50.0f, origin.y + spacing * 2.0f));
    _drawnBatchesLabel->setPosition(Vec2(origin.x + 50.0f, origin.y + spacing));
    _fpsLabel->setPosition(Vec2(origin.x + 50.0f, origin.y));
}

void Director::calculateMPF()
{
    static float previousSecondsPerFrame = 0.0f;
    // A running average that takes a tenth of the newest step: 0.016 followed by a step of 0.026
    // gives 0.0026 + 0.0144 = 0.017. It starts from zero, so the first frames read too low.
    _secondsPerFrame = _deltaTime * 0.1f + previousSecondsPerFrame * 0.9f;
    previousSecondsPerFrame = _secondsPerFrame;
}

} // namespace engine
