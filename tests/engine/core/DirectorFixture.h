// Drives the director's frames headless, with fixed time steps, and writes what the frame
// did into one log: the director's events, the scenes' entry and exit calls and a per-frame
// callback, so a test reads the order in which things happened.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

namespace engine::test {

using Log = std::vector<std::string>;

// A scene that writes its lifecycle calls into a log under its name.
template <typename Base>
class LoggingScene : public Base {
public:
    static LoggingScene* create(const std::string& name, Log* log)
    {
        auto* scene = new LoggingScene();
        scene->init();
        scene->setName(name);
        scene->_log = log;
        scene->autorelease();
        return scene;
    }

    void onEnter() override { write("enter"), Base::onEnter(); }
    void onTransitionInFinished() override { write("inFinished"), Base::onTransitionInFinished(); }
    void onExit() override { write("exit"), Base::onExit(); }
    void onTransitionOutStarted() override { write("outStarted"), Base::onTransitionOutStarted(); }
    void cleanup() override { write("cleanup"), Base::cleanup(); }

private:
    void write(const char* what)
    {
        if (_log != nullptr) {
            _log->push_back(this->getName() + ":" + what);
        }
    }

    Log* _log = nullptr;
};

using LoggingPlainScene = LoggingScene<Scene>;
using LoggingTransition = LoggingScene<TransitionScene>;

class DirectorFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        director = Director::getInstance();
        director->getEventDispatcher()->setEnabled(true);
        director->getSecondEventDispatcher()->setEnabled(true);
    }

    void TearDown() override
    {
        director->resume();
        // Back to the state a fresh director starts in: nothing running, the action manager
        // stepping, the animation not stopped.
        director->restartDirector();
        for (EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()}) {
            each->setEnabled(false);
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    void logEvents(const std::vector<const char*>& names)
    {
        for (const char* name : names) {
            auto* listener = EventListenerCustom::create(name, [this, name](EventCustom*) { log.push_back(name); });
            director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        }
    }

    void logAllFrameEvents()
    {
        logEvents({Director::EVENT_DIRECTOR_BEFORE_UPDATE, Director::EVENT_DIRECTOR_AFTER_UPDATE,
                   Director::EVENT_DIRECTOR_BEFORE_DRAW, Director::EVENT_DIRECTOR_AFTER_VISIT,
                   Director::EVENT_DIRECTOR_AFTER_DRAW, Director::EVENT_DIRECTOR_BEFORE_SET_NEXT_SCENE,
                   Director::EVENT_DIRECTOR_AFTER_SET_NEXT_SCENE});
    }

    // A per-frame callback that logs "update" and keeps the time steps it was given.
    void logUpdates()
    {
        director->getScheduler()->schedulePerFrame(
            [this](float dt) {
                log.push_back("update");
                steps.push_back(dt);
            },
            this, 0, false);
    }

    void frame(float dt = kStep) { director->mainLoopWithDelta(dt); }

    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Director* director = nullptr;
    Log log;
    std::vector<float> steps;
};

} // namespace engine::test
