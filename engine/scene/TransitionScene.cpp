/*
 * Plays a change between two scenes while holding a reference to each until it is destroyed. Setup
 * takes the running scene as the outgoing one; entering the transition enters the incoming scene,
 * and drawing visits both. The end comes in two steps: finish resets both scenes and schedules
 * replaceWithInScene, which asks the director for the switch. When the transition then exits and
 * is cleaned up, inSceneTakesOver tells a completed change from one cut short, and the incoming
 * scene is kept running or shut down accordingly.
 */
#include "engine/scene/TransitionScene.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"

namespace engine {

TransitionScene::~TransitionScene()
{
    if (_inScene != nullptr) {
        _inScene->release();
    }
    if (_outScene != nullptr) {
        _outScene->release();
    }
}

bool TransitionScene::initWithDuration(float duration, Scene* inScene)
{
    Scene::init();
    _duration = duration;
    _inScene = inScene;
    _inScene->retain();
    _outScene = _director->getRunningScene();
    if (_outScene == nullptr) {
        _outScene = Scene::create();
        _outScene->onEnter();
    }
    _outScene->retain();
    putInSceneOnTop();
    return true;
}

void TransitionScene::putInSceneOnTop()
{
    _isInSceneOnTop = true;
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    // The second scene visited is painted over the first, so with _isInSceneOnTop set the outgoing
    // scene goes first.
    Scene* first = _isInSceneOnTop ? _outScene : _inScene;
    Scene* second = _isInSceneOnTop ? _inScene : _outScene;
    for (Scene* scene : {first, second}) {
        if (scene != nullptr) {
            scene->visit(renderer, transform, flags);
        }
    }
}

void TransitionScene::onEnter()
{
    Scene::onEnter();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setEnabled(false);
    }
    if (_outScene != nullptr) {
        _outScene->onTransitionOutStarted();
    }
    if (_inScene != nullptr) {
        _inScene->onEnter();
    }
}

void TransitionScene::onExit()
{
    Scene::onExit();
    if (_eventDispatcher != nullptr) {
        _eventDispatcher->setEnabled(true);
    }
    if (_outScene != nullptr) {
        _outScene->onExit();
    }
    if (_inScene == nullptr) {
        return;
    }
    // If the director's next scene is the incoming one, it stays entered and just hears that the
    // transition is over; otherwise the entry made in onEnter is undone.
    if (inSceneTakesOver()) {
        _inScene->onTransitionInFinished();
    } else if (_inScene->isRunning()) {
        _inScene->onExit();
    }
}

void TransitionScene::cleanup()
{
    Scene::cleanup();
    // Left before its end (the program ending, another scene change), neither scene runs on:
    // what they still have running would otherwise hold them for good.
    const bool leftBeforeItsEnd = !inSceneTakesOver();
    if (_outScene != nullptr && (_isSendCleanupToScene || leftBeforeItsEnd)) {
        _outScene->cleanup();
    }
    if (_inScene != nullptr && leftBeforeItsEnd) {
        _inScene->cleanup();
    }
}

bool TransitionScene::inSceneTakesOver() const
{
    return _inScene != nullptr && _director->getNextScene() == _inScene;
}

void TransitionScene::hideOutShowIn()
{
    if (_inScene != nullptr) {
        _inScene->setVisible(true);
    }
    if (_outScene != nullptr) {
        _outScene->setVisible(false);
    }
}

void TransitionScene::putAtRest(Node* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(0.0f, 0.0f);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}

void TransitionScene::finish()
{
    if (_inScene != nullptr) {
        putAtRest(_inScene, true);
    }
    if (_outScene != nullptr) {
        putAtRest(_outScene, false);
    }
    // An interval of zero leaves the switch to the next tick, so an action that calls finish, as
    // TransitionFade's does, can end before its scene is replaced.
    schedule(static_cast<Scheduler::SEL_SCHEDULE>(&TransitionScene::replaceWithInScene), 0.0f);
}

void TransitionScene::replaceWithInScene(float)
{
    unschedule(static_cast<Scheduler::SEL_SCHEDULE>(&TransitionScene::replaceWithInScene));
    // Read before replaceScene is called and kept for cleanup, which runs later.
    _isSendCleanupToScene = _director->isSendCleanupToScene();
    if (_inScene != nullptr) {
        _director->replaceScene(_inScene);
    }
    if (_outScene != nullptr) {
        // finish hid the outgoing scene; it is shown again in case it is kept and run later.
        _outScene->setVisible(true);
    }
}

} // namespace engine
