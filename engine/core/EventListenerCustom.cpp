#include "engine/core/EventListenerCustom.h"

#include <new>

#include "engine/core/EventCustom.h"

namespace engine {

EventListenerCustom::EventListenerCustom() = default;

EventListenerCustom::~EventListenerCustom() = default;

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback)
{
    auto* listener = new (std::nothrow) EventListenerCustom();
    return autoreleaseIfInitialised(listener, listener != nullptr && listener->init(eventName, callback));
}

bool EventListenerCustom::init(const ListenerID& listenerID, const std::function<void(EventCustom*)>& callback)
{
    _onCustomEvent = callback;
    auto onEvent = [this](Event* event) {
        if (_onCustomEvent) {
            _onCustomEvent(static_cast<EventCustom*>(event));
        }
    };
    return EventListener::init(Type::CUSTOM, listenerID, onEvent);
}

bool EventListenerCustom::checkAvailable()
{
    return EventListener::checkAvailable() && static_cast<bool>(_onCustomEvent);
}

EventListenerCustom* EventListenerCustom::clone()
{
    return create(getListenerID(), _onCustomEvent);
}

} // namespace engine
