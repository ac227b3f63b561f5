#include "engine/core/EventListener.h"

#include <algorithm>

#include "engine/core/EventCustom.h"

namespace engine {

const EventListener::ListenerID EventListener::TOUCH_ONE_BY_ONE_ID = "__eng_touch_one_by_one";
const EventListener::ListenerID EventListener::TOUCH_ALL_AT_ONCE_ID = "__eng_touch_all_at_once";
const EventListener::ListenerID EventListener::KEYBOARD_ID = "__eng_keyboard";
const EventListener::ListenerID EventListener::ACCELERATION_ID = "__eng_acceleration";
const EventListener::ListenerID EventListener::MOUSE_ID = "__eng_mouse";
const EventListener::ListenerID EventListener::FOCUS_ID = "__eng_focus_event";
const EventListener::ListenerID EventListener::CONTROLLER_ID = "__eng_controller";

EventListener::ListenerID EventListener::listenerIDForEvent(const Event* event)
{
    switch (event->getType()) {
    case Event::Type::TOUCH:
        // Touches are delivered under both touch IDs; the dispatcher handles them itself.
        return TOUCH_ONE_BY_ONE_ID;
    case Event::Type::KEYBOARD:
        return KEYBOARD_ID;
    case Event::Type::ACCELERATION:
        return ACCELERATION_ID;
    case Event::Type::MOUSE:
        return MOUSE_ID;
    case Event::Type::FOCUS:
        return FOCUS_ID;
    case Event::Type::CONTROLLER:
        return CONTROLLER_ID;
    case Event::Type::CUSTOM:
        return static_cast<const EventCustom*>(event)->getEventName();
    }
    return ListenerID();
}

EventListener::EventListener() = default;

EventListener::~EventListener() = default;

bool EventListener::init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback)
{
    _onEvent = callback;
    _type = type;
    _listenerID = listenerID;
    _paused = false;
    _isEnabled = true;
    return true;
}

bool EventListener::checkAvailable()
{
    return static_cast<bool>(_onEvent);
}

void EventListener::addRegisteredDispatcher(EventDispatcher* dispatcher)
{
    _registeredDispatchers.push_back(dispatcher);
}

void EventListener::removeRegisteredDispatcher(EventDispatcher* dispatcher)
{
    auto it = std::find(_registeredDispatchers.begin(), _registeredDispatchers.end(), dispatcher);
    if (it != _registeredDispatchers.end()) {
        _registeredDispatchers.erase(it);
    }
}

bool EventListener::isRegisteredWith(const EventDispatcher* dispatcher) const
{
    return std::find(_registeredDispatchers.begin(), _registeredDispatchers.end(), dispatcher) !=
           _registeredDispatchers.end();
}

} // namespace engine
