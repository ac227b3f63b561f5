/*
 * Runs one callback for each touch that begins or controller key pressed, with both listeners
 * registered and dropped as a pair.
 */
#include "game/scenes/SkipListeners.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"

SkipListeners::~SkipListeners()
{
    remove();
}

void SkipListeners::add(std::function<void()> onSkip, int controllerPriority, int touchPriority)
{
    // Dropping the old pair first keeps a second add from overwriting pointers to listeners that
    // are still registered and could then no longer be removed.
    remove();
    controller = engine::EventListenerController::create();
    controller->onKeyDown = [onSkip](engine::Controller*, int, engine::Event*) { onSkip(); };
    touch = engine::EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [onSkip](engine::Touch*, engine::Event*) {
        onSkip();
        return false;
    };
    engine::Director* director = engine::Director::getInstance();
    director->addListenerToBothDispatchers(controller, controllerPriority);
    director->addListenerToBothDispatchers(touch, touchPriority);
}

void SkipListeners::remove()
{
    if (!isRegistered())
        return;
    engine::Director* director = engine::Director::getInstance();
    if (touch != nullptr)
        director->removeListenerFromBothDispatchers(touch);
    // Cleared so that isRegistered turns false and a later remove, such as the destructor's, does
    // nothing.
    touch = nullptr;
    if (controller != nullptr)
        director->removeListenerFromBothDispatchers(controller);
    controller = nullptr;
}
