// A running 2D scene over a 400 x 300 window whose default camera touches are offered
// through, and touches placed in GL coordinates and sent through the director's first
// dispatcher, so widgets are touched the way the frame touches them.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/EventListener.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "tests/engine/core/DirectorFixture.h"

namespace engine::test {

// Hears the focus events the widgets dispatch.
class FocusListener : public EventListener {
public:
    static FocusListener* create(std::function<void(Event*)> callback)
    {
        auto* listener = new FocusListener();
        listener->init(Type::UNKNOWN, FOCUS_ID, std::move(callback));
        listener->autorelease();
        return listener;
    }
    bool checkAvailable() override { return EventListener::checkAvailable(); }
    EventListener* clone() override { return nullptr; }
};

class UiSceneFixture : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        director->setWinSizeInPoints(Size(400.0f, 300.0f));
        director->setProjection(Director::Projection::_2D);
        scene = Scene::create();
        scene->retain();
        director->setRunningScene(scene);
        scene->onEnter();
    }

    void TearDown() override
    {
        for (Touch* each : touches) {
            each->release();
        }
        scene->onExit();
        director->setRunningScene(nullptr);
        scene->release();
        director->setProjection(Director::Projection::_3D);
        director->setWinSizeInPoints(Size(0.0f, 0.0f));
        DirectorFixture::TearDown();
    }

    // A touch whose GL location is (x, y).
    Touch* touchAt(float x, float y, int id = 1)
    {
        auto* touch = new Touch();
        const Vec2 view = director->convertToUI(Vec2(x, y));
        touch->setTouchInfo(id, view.x, view.y);
        touches.push_back(touch);
        return touch;
    }

    void moveTo(Touch* touch, float x, float y)
    {
        const Vec2 view = director->convertToUI(Vec2(x, y));
        touch->setTouchInfo(touch->getID(), view.x, view.y);
    }

    void send(Touch* touch, EventTouch::EventCode code)
    {
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(touch);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // Runs the call with the scene's default camera published, as the dispatcher does.
    template <class Call>
    auto withCamera(Call call)
    {
        Camera::setVisitingCamera(scene->getDefaultCamera());
        auto result = call();
        Camera::setVisitingCamera(nullptr);
        return result;
    }

    Scene* scene = nullptr;
    std::vector<Touch*> touches;
};

} // namespace engine::test
