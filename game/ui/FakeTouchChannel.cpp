#include "game/ui/FakeTouchChannel.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/scene/Node.h"
#include "game/ui/ControllerManager.h"

namespace {

// Real touches reach the managers before the pop-up manager and every target; keys come
// after the listeners that take precedence over navigation.
constexpr int kTouchPriority = 1;
constexpr int kControllerPriority = 20;

engine::EventDispatcher* firstDispatcher()
{
    return engine::Director::getInstance()->getEventDispatcher();
}

engine::EventDispatcher* secondDispatcher()
{
    return engine::Director::getInstance()->getSecondEventDispatcher();
}

} // namespace

FakeTouchChannel::FakeTouchChannel(Handlers handlers)
{
    // Held here too: whoever empties the dispatcher must not free them under the owner.
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->retain();
    touchListener->onTouchBegan = [began = std::move(handlers.realTouchBegan)](engine::Touch* touch, engine::Event*) {
        if (!touch->isFakeTouch() && began)
            began();
        return false;
    };
    firstDispatcher()->addEventListenerWithFixedPriority(touchListener, kTouchPriority);

    controllerListener = engine::EventListenerController::create();
    controllerListener->retain();
    controllerListener->onConnected = [](engine::Controller* controller, engine::Event*) {
        ControllerManager::instance().detectControllerType(controller);
    };
    controllerListener->onKeyDown = std::move(handlers.keyDown);
    controllerListener->onKeyUp = std::move(handlers.keyUp);
    controllerListener->onAxisEvent = std::move(handlers.axis);
    firstDispatcher()->addEventListenerWithFixedPriority(controllerListener, kControllerPriority);
}

FakeTouchChannel::~FakeTouchChannel()
{
    // A removal during a dispatch is only noted; the callbacks must not reach an owner that
    // has gone.
    controllerListener->onConnected = nullptr;
    controllerListener->onKeyDown = nullptr;
    controllerListener->onKeyUp = nullptr;
    controllerListener->onAxisEvent = nullptr;
    touchListener->onTouchBegan = nullptr;
    firstDispatcher()->removeEventListener(controllerListener);
    firstDispatcher()->removeEventListener(touchListener);
    controllerListener->release();
    touchListener->release();
}

void FakeTouchChannel::setKeysEnabled(bool on)
{
    controllerListener->setEnabled(on);
}

void FakeTouchChannel::send(engine::Touch* touch, int code)
{
    engine::EventTouch event;
    event.setEventCode(static_cast<engine::EventTouch::EventCode>(code));
    event.addTouch(touch);
    // A listener may end or drop this touch while it is being delivered; the later
    // listeners of the same dispatch still read it.
    touch->retain();
    secondDispatcher()->dispatchEvent(&event);
    touch->release();
}

bool FakeTouchChannel::isSending()
{
    return secondDispatcher()->isDispatching();
}

engine::Vec2 FakeTouchChannel::windowPoint(const engine::Node* manager, engine::Vec2 position)
{
    const engine::Node* parent = manager->getParent();
    const engine::Vec2 world = parent != nullptr ? parent->localToWorld(position) : position;
    return engine::Director::getInstance()->convertToUI(world);
}

void FakeTouchChannel::runOrQueue(std::function<void()> action, bool force)
{
    if (force || isSending()) {
        pendingActions.push_back(std::move(action));
        return;
    }
    action();
}

void FakeTouchChannel::runQueued()
{
    if (isSending())
        return;
    std::vector<std::function<void()>> actions;
    actions.swap(pendingActions);
    for (const auto& action : actions)
        action();
}
