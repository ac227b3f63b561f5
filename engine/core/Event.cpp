/*
 * Sets an event's type once; the delivery state starts from the header's defaults.
 */
#include "engine/core/Event.h"

namespace engine {

Event::Event(Type type) : _type(type)
{
}

Event::~Event() = default;

} // namespace engine
