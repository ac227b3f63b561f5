#pragma once

#include <string>

#include "engine/core/Event.h"

namespace engine {

// A named event; its name is the listener ID it is delivered under.
class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& eventName);
    ~EventCustom() override;

    // Never owned by the event.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    const std::string& getEventName() const { return _eventName; }

private:
    void* _userData = nullptr;
    std::string _eventName;
};

} // namespace engine
