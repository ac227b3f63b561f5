// A GL view with no platform behind it that writes down the touch events it hands on.
#pragma once

#include <vector>

#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/platform/GLView.h"

namespace engine::test {

class TestGLView : public GLView {
public:
    // What a touch held when its event was handed on.
    struct TouchCopy {
        int id = 0;
        Vec2 point;
        Vec2 previousPoint;
        Vec2 startPoint;
        float force = 0.0f;
        float maxForce = 0.0f;
    };
    struct Event {
        EventTouch::EventCode code;
        std::vector<TouchCopy> touches;
    };

    static TestGLView* create(float frameWidth, float frameHeight)
    {
        auto* view = new TestGLView();
        view->setFrameSize(frameWidth, frameHeight);
        view->autorelease();
        return view;
    }

    void end() override {}
    bool isReady() override { return true; }
    void swapBuffers() override {}
    void setKeyboardVisible(bool) override {}

    std::vector<Event> events;

protected:
    void dispatchTouchEvent(EventTouch& event) override
    {
        Event copy{event.getEventCode(), {}};
        for (const Touch* t : event.getTouches())
            copy.touches.push_back({t->getID(), t->getLocationInView(),
                                    t->getPreviousLocationInView(), t->getStartLocationInView(),
                                    t->getCurrentForce(), t->getMaxForce()});
        events.push_back(copy);
    }
};

}  // namespace engine::test
