#include "engine/core/EventListenerController.h"

#include <new>

#include "engine/core/Controller.h"
#include "engine/core/EventController.h"

namespace engine {

EventListenerController::EventListenerController() = default;

EventListenerController::~EventListenerController() = default;

EventListenerController* EventListenerController::create()
{
    auto* listener = new (std::nothrow) EventListenerController();
    return autoreleaseIfInitialised(listener, listener != nullptr && listener->init());
}

bool EventListenerController::init()
{
    auto onEvent = [this](Event* event) { onControllerEvent(static_cast<EventController*>(event)); };
    return EventListener::init(Type::CONTROLLER, CONTROLLER_ID, onEvent);
}

bool EventListenerController::checkAvailable()
{
    return true;
}

EventListenerController* EventListenerController::clone()
{
    return nullptr;
}

void EventListenerController::onControllerEvent(EventController* event)
{
    Controller* controller = event->getController();
    switch (event->getControllerEventType()) {
    case EventController::ControllerEventType::CONNECTION:
        if (event->isConnected()) {
            if (onConnected) {
                onConnected(controller, event);
            }
        } else if (onDisconnected) {
            onDisconnected(controller, event);
        }
        break;
    case EventController::ControllerEventType::BUTTON_STATUS_CHANGED:
        onButtonStatusChanged(event);
        break;
    case EventController::ControllerEventType::AXIS_STATUS_CHANGED:
        if (onAxisEvent) {
            onAxisEvent(controller, event->getKeyCode(), event);
        }
        break;
    }
}

void EventListenerController::onButtonStatusChanged(EventController* event)
{
    Controller* controller = event->getController();
    if (controller == nullptr) {
        return;
    }
    const int key = event->getKeyCode();
    const bool wasPressed = controller->getPreviousKeyStatus(key).isPressed;
    const bool isPressed = controller->getKeyStatus(key).isPressed;
    const std::function<void(Controller*, int, Event*)>* callback = nullptr;
    if (!wasPressed && isPressed) {
        callback = &onKeyDown;
    } else if (wasPressed && !isPressed) {
        callback = &onKeyUp;
    } else if (wasPressed && isPressed) {
        callback = &onKeyRepeat;
    }
    if (callback != nullptr && *callback) {
        (*callback)(controller, key, event);
    }
}

} // namespace engine
