/*
 * Copies the name, so the caller's string need not outlive the event.
 */
#include "engine/core/EventCustom.h"

namespace engine {

EventCustom::EventCustom(const std::string& eventName) : Event(Type::CUSTOM), _eventName(eventName)
{
}

EventCustom::~EventCustom() = default;

} // namespace engine
