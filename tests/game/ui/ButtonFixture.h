// Buttons under test sit in a parent node; real fingers are injected on the director's first
// dispatcher, controller-made touches (fakeTouch set) on the second, and the interface sounds and
// callbacks are written down in one log ("sound 1", "kept sound 109" for a kept loop, "release").
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "game/ui/UISound.h"

namespace tilvan::test {

// Base is ::testing::Test, or a frame fixture when the buttons draw labels and pictures.
template <class Base = ::testing::Test>
class ButtonFixtureOn : public Base {
protected:
    using Code = engine::EventTouch::EventCode;

    void SetUp() override
    {
        Base::SetUp();
        director = engine::Director::getInstance();
        dispatchersWereEnabled = director->getEventDispatcher()->isEnabled();
        for (engine::EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()})
            each->setEnabled(true);
        previousSink = UISound::setSink(
            [this](int id, bool kept) { log.push_back((kept ? "kept sound " : "sound ") + std::to_string(id)); });
        previousStopSink = UISound::setStopSink([this](int id) { log.push_back("stop " + std::to_string(id)); });
        parent = engine::Node::create();
        parent->setPosition(100.0f, 50.0f);
        parent->retain();
    }

    void TearDown() override
    {
        parent->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        UISound::setSink(previousSink);
        UISound::setStopSink(previousStopSink);
        // As they were found: the director enables them only when it is given a new view, and a
        // view kept for the whole program is given once.
        for (engine::EventDispatcher* each : {director->getEventDispatcher(), director->getSecondEventDispatcher()}) {
            each->removeAllEventListeners();
            each->setEnabled(dispatchersWereEnabled);
        }
        Base::TearDown();
    }

    // A touch phase at a point of the parent's space: a finger, or a controller-made touch.
    void touch(Code code, float x, float y, bool fake = false)
    {
        const engine::Vec2 view = director->convertToUI(parent->localToWorld(engine::Vec2(x, y)));
        finger.setTouchInfo(1, view.x, view.y);
        finger.setFakeTouch(fake);
        engine::EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        (fake ? director->getSecondEventDispatcher() : director->getEventDispatcher())->dispatchEvent(&event);
    }

    void tap(float x, float y, bool fake = false)
    {
        touch(Code::BEGAN, x, y, fake);
        touch(Code::ENDED, x, y, fake);
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    engine::Director* director = nullptr;
    bool dispatchersWereEnabled = false;
    engine::Node* parent = nullptr;
    engine::Touch finger;
    std::vector<std::string> log;
    UISound::Sink previousSink;
    UISound::StopSink previousStopSink;
};

using ButtonFixture = ButtonFixtureOn<>;

}  // namespace tilvan::test
