// A finger put down and lifted at one point of the world, as the window hands it to the
// director's first dispatcher.
#pragma once

#include "engine/base/Vec2.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"

namespace tilvan::test {

inline void tapWorldPoint(const engine::Vec2& world, int finger = 1)
{
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 view = director->convertToUI(world);
    engine::Touch touch;
    touch.setTouchInfo(finger, view.x, view.y);
    for (auto code : {engine::EventTouch::EventCode::BEGAN, engine::EventTouch::EventCode::ENDED}) {
        engine::EventTouch event;
        event.setEventCode(code);
        event.addTouch(&touch);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
}

} // namespace tilvan::test
