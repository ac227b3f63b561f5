#pragma once

#include "engine/base/Vec2.h"
#include "engine/core/Event.h"

namespace engine {

// A pointer event. Nothing in this engine produces one; the dispatcher routes it the way it
// routes touches, camera by camera.
class EventMouse : public Event {
public:
    enum class MouseEventType : int { NONE = 0, DOWN = 1, UP = 2, MOVE = 3, SCROLL = 4 };

    explicit EventMouse(MouseEventType mouseEventType);
    ~EventMouse() override;

    MouseEventType getMouseEventType() const { return _mouseEventType; }
    void setCursorPosition(const Vec2& position) { _position = position; }
    const Vec2& getCursorPosition() const { return _position; }

private:
    MouseEventType _mouseEventType;
    Vec2 _position;
};

} // namespace engine
