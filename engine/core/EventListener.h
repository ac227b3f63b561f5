#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventDispatcher;
class Node;

// Receives the events filed under its listener ID. One listener may be registered with
// several dispatchers at once; it records each of them, and whether it is registered is
// always asked of one dispatcher.
class EventListener : public Ref {
public:
    enum class Type : int {
        UNKNOWN = 0,
        TOUCH_ONE_BY_ONE = 1,
        TOUCH_ALL_AT_ONCE = 2,
        CONTROLLER = 7,
        CUSTOM = 8,
    };

    using ListenerID = std::string;

    static const ListenerID TOUCH_ONE_BY_ONE_ID;
    static const ListenerID TOUCH_ALL_AT_ONCE_ID;
    static const ListenerID KEYBOARD_ID;
    static const ListenerID ACCELERATION_ID;
    static const ListenerID MOUSE_ID;
    static const ListenerID FOCUS_ID;
    static const ListenerID CONTROLLER_ID;

    // The ID an event is delivered under; the custom event's own name for custom events and
    // the empty ID for a type nothing knows.
    static ListenerID listenerIDForEvent(const Event* event);

    ~EventListener() override;

    // Whether the listener has what it needs to be registered; dispatchers refuse it otherwise.
    virtual bool checkAvailable() = 0;
    // A new autoreleased listener of the same kind, or null.
    virtual EventListener* clone() = 0;

    bool init(Type type, const ListenerID& listenerID, const std::function<void(Event*)>& callback);

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return _listenerID; }

    // Owned by the game: a disabled listener is skipped.
    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }
    // Driven by the dispatcher from its node's running state: a paused listener is skipped.
    void setPaused(bool paused) { _paused = paused; }
    bool isPaused() const { return _paused; }

    // 0 means scene-graph priority.
    void setFixedPriority(int fixedPriority) { _fixedPriority = fixedPriority; }
    int getFixedPriority() const { return _fixedPriority; }
    // Not retained; null for fixed-priority listeners.
    void setAssociatedNode(Node* node) { _node = node; }
    Node* getAssociatedNode() const { return _node; }

    // No duplicate check: registering twice with one dispatcher records it twice.
    void addRegisteredDispatcher(EventDispatcher* dispatcher);
    // Erases the first occurrence only.
    void removeRegisteredDispatcher(EventDispatcher* dispatcher);
    bool isRegisteredWith(const EventDispatcher* dispatcher) const;

    const std::function<void(Event*)>& getCallback() const { return _onEvent; }

protected:
    EventListener();

    std::function<void(Event*)> _onEvent;

private:
    Type _type = Type::UNKNOWN;
    ListenerID _listenerID;
    std::vector<EventDispatcher*> _registeredDispatchers;
    int _fixedPriority = 0;
    Node* _node = nullptr;
    bool _paused = false;
    bool _isEnabled = true;
};

} // namespace engine
