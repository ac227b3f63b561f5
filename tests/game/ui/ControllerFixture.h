// Drives the focus managers as a player would: test controllers with chosen device names send
// key events through the director's first dispatcher, and a listener on the second dispatcher
// writes down every synthetic touch it is given ("began 200,100", "moved ...", "ended ...",
// "cancelled 0,0" in window points).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/platform/GameControllerPlatform.h"
#include "engine/scene/Node.h"
#include "game/ui/ControllerManager.h"

namespace tilvan::test {

using Lines = std::vector<std::string>;

// Devices named as the test says; key events are injected straight into their controllers.
class NamedPadPlatform : public engine::GameControllerPlatform {
public:
    bool isAvailable() override { return true; }
    void observeConnections(ConnectionHandler, ConnectionHandler) override {}
    std::string getProductCategory(DeviceId device) override { return names[device]; }
    Profile getProfile(DeviceId) override { return Profile::EXTENDED; }
    void setDelegate(DeviceId, Delegate*) override {}
    void poll() override {}

    std::map<DeviceId, std::string> names;
};

class ControllerFixture : public ::testing::Test {
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    void SetUp() override
    {
        director = engine::Director::getInstance();
        first = director->getEventDispatcher();
        second = director->getSecondEventDispatcher();
        dispatchersWereEnabled = first->isEnabled();
        first->setEnabled(true);
        second->setEnabled(true);
        previousPlatform = engine::GameControllerPlatform::setInstance(&platform);
        ControllerManager::instance().onTypeChanged = nullptr;
        ControllerManager::instance().updateControllerType(nullptr);

        parent = engine::Node::create();
        parent->setPosition(10.0f, 20.0f);
        parent->retain();

        auto* recorder = engine::EventListenerTouchOneByOne::create();
        recorder->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            record("began", touch);
            return true;
        };
        recorder->onTouchMoved = [this](engine::Touch* touch, engine::Event*) { record("moved", touch); };
        recorder->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { record("ended", touch); };
        recorder->onTouchCancelled = [this](engine::Touch* touch, engine::Event*) { record("cancelled", touch); };
        second->addEventListenerWithFixedPriority(recorder, 10);
    }

    void TearDown() override
    {
        parent->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        for (const auto& entry : platform.names)
            engine::Controller::removeDisconnectedController(entry.first);
        engine::GameControllerPlatform::setInstance(previousPlatform);
        ControllerManager::instance().onTypeChanged = nullptr;
        for (engine::EventDispatcher* each : {first, second}) {
            each->removeAllEventListeners();
            each->setEnabled(dispatchersWereEnabled);
        }
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // Connects a controller under that device name; the connection is announced to listeners.
    engine::Controller* connect(const std::string& name)
    {
        const auto device = static_cast<engine::GameControllerPlatform::DeviceId>(platform.names.size() + 100);
        platform.names[device] = name;
        engine::Controller::addConnectedController(device);
        return engine::Controller::allControllers.back();
    }

    engine::Controller* pad()
    {
        if (gamepad == nullptr)
            gamepad = connect("xboxOne");
        return gamepad;
    }

    void keyDown(int key, engine::Controller* from = nullptr) { (from ? from : pad())->onButtonEvent(key, true, false, 1.0f); }
    void keyUp(int key, engine::Controller* from = nullptr) { (from ? from : pad())->onButtonEvent(key, false, false, 0.0f); }
    void tap(int key, engine::Controller* from = nullptr)
    {
        keyDown(key, from);
        keyUp(key, from);
    }

    // Writes down the controller keys that reach listeners served after the managers.
    void listenAfterManagers()
    {
        auto* late = engine::EventListenerController::create();
        late->onKeyDown = [this](engine::Controller*, int key, engine::Event*) { lateKeys.push_back(key); };
        first->addEventListenerWithFixedPriority(late, 30);
    }

    // A finger on the screen, through the first dispatcher as the view sends it.
    void touchScreen(float x, float y)
    {
        engine::Touch finger;
        finger.setTouchInfo(1, x, y);
        engine::EventTouch event;
        event.addTouch(&finger);
        first->dispatchEvent(&event);
    }

    // The window point the touch of a point in the parent's space carries.
    std::string at(float x, float y) const
    {
        return format(director->convertToUI(parent->localToWorld(engine::Vec2(x, y))));
    }
    static std::string format(engine::Vec2 point)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g,%g", point.x, point.y);
        return text;
    }

    Lines take()
    {
        Lines taken;
        taken.swap(log);
        return taken;
    }

    void record(const char* what, engine::Touch* touch)
    {
        EXPECT_TRUE(touch->isFakeTouch());
        log.push_back(std::string(what) + " " + format(touch->getLocationInView()));
        ids.push_back(touch->getID());
    }

    engine::Director* director = nullptr;
    engine::EventDispatcher* first = nullptr;
    engine::EventDispatcher* second = nullptr;
    // Restored as found (see ButtonFixture).
    bool dispatchersWereEnabled = false;
    engine::GameControllerPlatform* previousPlatform = nullptr;
    NamedPadPlatform platform;
    engine::Controller* gamepad = nullptr;
    engine::Node* parent = nullptr;
    Lines log;
    std::vector<int> ids;
    std::vector<int> lateKeys;
};

} // namespace tilvan::test
