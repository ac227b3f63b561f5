#include "engine/core/EventMouse.h"

namespace engine {

EventMouse::EventMouse(MouseEventType mouseEventType) : Event(Type::MOUSE), _mouseEventType(mouseEventType)
{
}

EventMouse::~EventMouse() = default;

} // namespace engine
