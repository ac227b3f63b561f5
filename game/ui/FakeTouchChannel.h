#pragma once

#include <functional>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {
class Controller;
class Event;
class EventListenerController;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}

// What a focus manager hears and sends. It hears controller keys and real touches on the
// director's first dispatcher (controller connections name the controller's kind on the way)
// and sends its synthetic touches through the second one. Work that would send touches while
// the second dispatcher is dispatching is queued for the owner's next update.
class FakeTouchChannel {
public:
    using KeyHandler = std::function<void(engine::Controller*, int, engine::Event*)>;
    struct Handlers {
        KeyHandler keyDown;
        KeyHandler keyUp;
        KeyHandler axis;
        // Only touches from the screen; they are never claimed.
        std::function<void()> realTouchBegan;
    };

    explicit FakeTouchChannel(Handlers handlers);
    ~FakeTouchChannel();
    FakeTouchChannel(const FakeTouchChannel&) = delete;
    FakeTouchChannel& operator=(const FakeTouchChannel&) = delete;

    // The codes a synthetic touch event is sent with.
    static constexpr int began = 0;
    static constexpr int moved = 1;
    static constexpr int ended = 2;
    static constexpr int cancelled = 3;

    void setKeysEnabled(bool on);

    static void send(engine::Touch* touch, int code);
    static bool isSending();
    // A point in the parent's space of the manager, as a touch stores it.
    static engine::Vec2 windowPoint(const engine::Node* manager, engine::Vec2 position);

    void runOrQueue(std::function<void()> action, bool force);
    // Runs what was queued unless a dispatch is under way; what those actions queue waits
    // for the next call.
    void runQueued();
    void dropQueued() { pendingActions.clear(); }

private:
    engine::EventListenerController* controllerListener = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    std::vector<std::function<void()>> pendingActions;
};
