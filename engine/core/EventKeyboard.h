#pragma once

#include "engine/core/Event.h"

namespace engine {

// A key event. Nothing in this engine produces one or listens for one; the type keeps its
// listener ID so the dispatcher can route it like any other.
class EventKeyboard : public Event {
public:
    EventKeyboard(int keyCode, bool isPressed);
    ~EventKeyboard() override;

    int getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _isPressed; }

private:
    int _keyCode;
    bool _isPressed;
};

} // namespace engine
