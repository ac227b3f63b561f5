#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Something that happened, handed to a dispatcher and offered to the listeners filed under
// its listener ID. Producers build events on their own stack; a dispatcher never keeps one
// after the call returns.
class Event : public Ref {
public:
    enum class Type : int {
        TOUCH = 0,
        KEYBOARD = 1,
        ACCELERATION = 2,
        MOUSE = 3,
        FOCUS = 4,
        CONTROLLER = 5,
        CUSTOM = 6,
    };

    explicit Event(Type type);
    ~Event() override;

    Type getType() const { return _type; }

    // Ends delivery after the callback that calls it. Dispatchers never clear the flag, so a
    // producer that reuses one event object clears it before each dispatch.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    void setStopped(bool stopped) { _stopped = stopped; }

    // The node of the listener being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace engine
