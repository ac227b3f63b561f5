/*
 * Tags the base event as FOCUS and stores both pointers unchecked.
 */
#include "engine/core/EventFocus.h"

namespace engine {

// The losing widget is passed first, the reverse of member order.
EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus)
{
}

EventFocus::~EventFocus() = default;

} // namespace engine
