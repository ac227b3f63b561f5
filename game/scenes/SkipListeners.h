#pragma once

#include <functional>

namespace engine {
class EventListenerController;
class EventListenerTouchOneByOne;
} // namespace engine

// The start-up scenes' skip input: any touch that begins or any controller key, on both of the
// director's dispatchers. The touch is never claimed, so whatever lies under it still gets it.
class SkipListeners {
public:
    SkipListeners() = default;
    ~SkipListeners();
    SkipListeners(const SkipListeners&) = delete;
    SkipListeners& operator=(const SkipListeners&) = delete;

    // The controller listener first, then the touch listener.
    void add(std::function<void()> onSkip, int controllerPriority, int touchPriority);
    // The touch listener first, then the controller listener; nothing when none is registered.
    void remove();
    bool isRegistered() const { return touch != nullptr || controller != nullptr; }

private:
    engine::EventListenerTouchOneByOne* touch = nullptr;
    engine::EventListenerController* controller = nullptr;
};
