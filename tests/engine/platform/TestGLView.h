// A GL view with no platform behind it that writes down the touch events it hands on.
#pragma once

#include <vector>

#include "engine/platform/GLView.h"

namespace engine::test {

class TestGLView : public GLView {
public:
    struct Event {
        TouchEventCode code;
        std::vector<TouchSlot> touches;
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
    void dispatchTouchEvent(TouchEventCode code,
                            const std::vector<const TouchSlot*>& touches) override
    {
        Event event{code, {}};
        for (const TouchSlot* touch : touches)
            event.touches.push_back(*touch);
        events.push_back(event);
    }
};

}  // namespace engine::test
