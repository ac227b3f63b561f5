/*
 * Answers questions about an event and creates or frees its instances through a handle that holds
 * only a System pointer, a bank id and an index. The methods look the event up afresh under the
 * mixer's lock, so a handle whose event is gone gets a fallback answer instead of stale data. A
 * default handle has no System and is turned away before the lock is reached.
 */
#include "game/app/audio/EventDescription.h"

#include "game/app/audio/EventData.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/Mixer.h"
#include "game/app/audio/System.h"

#include <cmath>

namespace audio {

bool EventDescription::isValid() const
{
    if (!system_)
        return false;
    std::lock_guard lock(system_->mixer().mutex());
    return system_->findEvent(bankId_, index_) != nullptr;
}

std::string EventDescription::getId() const
{
    if (!system_)
        return {};
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    return event ? event->id : std::string();
}

int EventDescription::getLengthMs() const
{
    if (!system_)
        return -1;
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    if (!event)
        return -1;
    // Rounds to the nearest millisecond: 24100 frames at 48000 a second are 502.08 ms and give
    // 502.
    return static_cast<int>(std::llround(static_cast<double>(event->lengthFrames) * 1000.0 /
                                         system_->getSampleRate()));
}

bool EventDescription::isLooping() const
{
    if (!system_)
        return false;
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    return event && event->loop;
}

bool EventDescription::hasParameter(const std::string& name) const
{
    if (!system_)
        return false;
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    return event && event->findParameter(name);
}

EventInstance EventDescription::createInstance() const
{
    if (!system_)
        return {};
    std::lock_guard lock(system_->mixer().mutex());
    auto event = system_->findEvent(bankId_, index_);
    if (!event)
        return {};
    return EventInstance(system_, system_->mixer().create(bankId_, std::move(event)));
}

int EventDescription::getInstanceCount() const
{
    if (!system_)
        return 0;
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    if (!event)
        return 0;
    // Instances are matched by the address of their event data, not by id, so an event with the
    // same id in another bank is not counted.
    return system_->mixer().countIf([&](const InstanceState& instance) { return &instance.event() == event.get(); });
}

bool EventDescription::releaseAllInstances() const
{
    if (!system_)
        return false;
    // Must stay declared before the lock: locals are destroyed in reverse order, so the lock is
    // released first.
    Mixer::Instances released;  // freed on leaving, outside the lock
    std::lock_guard lock(system_->mixer().mutex());
    const auto event = system_->findEvent(bankId_, index_);
    if (!event)
        return false;
    system_->mixer().extractIf([&](const InstanceState& instance) { return &instance.event() == event.get(); },
                               released);
    // True even when there was nothing to free; false means the event is gone.
    return true;
}

}  // namespace audio
