/*
 * Builds controller events in two forms.
 */
#include "engine/core/EventController.h"

namespace engine {

// The last argument's type picks the constructor: 1 is an int and becomes a key code, true becomes
// a connection state.
EventController::EventController(ControllerEventType type, Controller* controller, int keyCode)
    : Event(Type::CONTROLLER), _controllerEventType(type), _controller(controller), _keyCode(keyCode),
      _isConnected(true)
{
}

EventController::EventController(ControllerEventType type, Controller* controller, bool isConnected)
    : Event(Type::CONTROLLER), _controllerEventType(type), _controller(controller), _keyCode(0),
      _isConnected(isConnected)
{
}

EventController::~EventController() = default;

} // namespace engine
