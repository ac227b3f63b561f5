#pragma once

#include "engine/core/Event.h"

namespace engine {

class Controller;

// A game controller connected, disconnected, or changed a button or an axis. The controller
// is not retained.
class EventController : public Event {
public:
    enum class ControllerEventType : int {
        CONNECTION = 0,
        BUTTON_STATUS_CHANGED = 1,
        AXIS_STATUS_CHANGED = 2,
    };

    // A button or axis event: connected is true.
    EventController(ControllerEventType type, Controller* controller, int keyCode);
    // A connection event: the key code is 0.
    EventController(ControllerEventType type, Controller* controller, bool isConnected);
    ~EventController() override;

    ControllerEventType getControllerEventType() const { return _controllerEventType; }
    Controller* getController() const { return _controller; }
    int getKeyCode() const { return _keyCode; }
    void setKeyCode(int keyCode) { _keyCode = keyCode; }
    bool isConnected() const { return _isConnected; }
    void setConnectStatus(bool isConnected) { _isConnected = isConnected; }

private:
    ControllerEventType _controllerEventType;
    Controller* _controller;
    int _keyCode;
    bool _isConnected;
};

} // namespace engine
