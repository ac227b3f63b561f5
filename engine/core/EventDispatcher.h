#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

// Delivers events to listeners bound to nodes. Listener registration and delivery are still
// to come; until then no listener can be bound to a node, so the node-facing operations below
// have nothing to act on.
class EventDispatcher : public Ref {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;

    // The node's position in the draw order changed; listener order must follow.
    void markNodeDirty(Node* node);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
};

} // namespace engine
