#pragma once

#include <functional>

#include "engine/core/EventListener.h"

namespace engine {

class Controller;
class EventController;

// Turns controller events into connection and key calls. Key down, up and repeat are told
// apart by the controller's previous and current status of the key.
class EventListenerController : public EventListener {
public:
    static EventListenerController* create();

    ~EventListenerController() override;

    bool checkAvailable() override;
    // Controller listeners are not copied.
    EventListenerController* clone() override;

    std::function<void(Controller*, Event*)> onConnected;
    std::function<void(Controller*, Event*)> onDisconnected;
    std::function<void(Controller*, int, Event*)> onKeyDown;
    std::function<void(Controller*, int, Event*)> onKeyUp;
    std::function<void(Controller*, int, Event*)> onKeyRepeat;
    std::function<void(Controller*, int, Event*)> onAxisEvent;

protected:
    EventListenerController();
    bool init();

private:
    void onControllerEvent(EventController* event);
    void onButtonStatusChanged(EventController* event);
};

} // namespace engine
