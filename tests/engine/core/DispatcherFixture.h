#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// Works on the director's first dispatcher, the one nodes report their pauses, resumes and
// moves to, enabled for the test and emptied afterwards. Callbacks write into one log, so a
// test reads who was called and in which order.
class DispatcherFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = engine::Director::getInstance();
        dispatcher = director->getEventDispatcher();
        second = director->getSecondEventDispatcher();
        dispatcher->setEnabled(true);
        second->setEnabled(true);
    }

    void TearDown() override
    {
        if (scene != nullptr) {
            scene->onExit();
        }
        director->setRunningScene(nullptr);
        for (engine::EventDispatcher* each : {dispatcher, second}) {
            each->removeAllEventListeners();
            each->setEnabled(false);
        }
        drain();
    }

    static void drain() { engine::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // A running scene the director sorts and delivers against.
    engine::Scene* runScene()
    {
        scene = engine::Scene::create();
        director->setRunningScene(scene);
        scene->onEnter();
        return scene;
    }

    engine::Node* addNode(engine::Node* parent, const std::string& name, int z = 0)
    {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    engine::EventListenerCustom* logger(const std::string& eventName, const std::string& label)
    {
        // A logger on one of the engine's own events outlives removeAllEventListeners, and so
        // the fixture: it writes only while the fixture lives.
        return engine::EventListenerCustom::create(
            eventName, [alive = std::weak_ptr<DispatcherFixture*>(self), label](engine::EventCustom*) {
                if (std::shared_ptr<DispatcherFixture*> fixture = alive.lock())
                    (*fixture)->log.push_back(label);
            });
    }

    std::vector<std::string> dispatchAndTake(const std::string& eventName, engine::EventDispatcher* on = nullptr)
    {
        log.clear();
        (on != nullptr ? on : dispatcher)->dispatchCustomEvent(eventName);
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    engine::Director* director = nullptr;
    engine::EventDispatcher* dispatcher = nullptr;
    engine::EventDispatcher* second = nullptr;
    engine::Scene* scene = nullptr;
    std::vector<std::string> log;
    std::shared_ptr<DispatcherFixture*> self = std::make_shared<DispatcherFixture*>(this);
};

using Labels = std::vector<std::string>;
