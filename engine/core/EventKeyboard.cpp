/*
 * Tags the base event as KEYBOARD and stores the key code unchecked.
 */
#include "engine/core/EventKeyboard.h"

namespace engine {

EventKeyboard::EventKeyboard(int keyCode, bool isPressed)
    : Event(Type::KEYBOARD), _keyCode(keyCode), _isPressed(isPressed)
{
}

EventKeyboard::~EventKeyboard() = default;

} // namespace engine
