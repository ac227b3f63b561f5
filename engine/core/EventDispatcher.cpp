#include "engine/core/EventDispatcher.h"

namespace engine {

EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::markNodeDirty(Node*)
{
}

void EventDispatcher::pauseEventListenersForTarget(Node*, bool)
{
}

void EventDispatcher::resumeEventListenersForTarget(Node*, bool)
{
}

void EventDispatcher::removeEventListenersForTarget(Node*, bool)
{
}

} // namespace engine
