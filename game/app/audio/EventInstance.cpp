/*
 * Controls one event instance through its id, looking it up in the mixer on each call. The methods
 * other than release hand a short action to with, which runs it on the instance under the mixer's
 * lock; release does the lookup itself because it may also take the instance out of the mixer.
 * When there is no System or no such instance the action does not run, and getters that return a
 * value give the fallback they started from.
 */
#include "game/app/audio/EventInstance.h"

#include "game/app/audio/Mixer.h"
#include "game/app/audio/System.h"

namespace audio {

// The pointer from find is used only while the lock is held and is not kept. True means the
// instance was found and the action ran, not that the action changed something.
template <typename F>
bool EventInstance::with(F&& action) const
{
    if (!system_)
        return false;
    Mixer& mixer = system_->mixer();
    std::lock_guard lock(mixer.mutex());
    InstanceState* instance = mixer.find(id_);
    if (!instance)
        return false;
    action(*instance);
    return true;
}

bool EventInstance::isValid() const
{
    return with([](InstanceState&) {});
}

bool EventInstance::start()
{
    return with([](InstanceState& instance) { instance.start(); });
}

bool EventInstance::stop(StopMode mode)
{
    return with([mode](InstanceState& instance) { instance.stop(mode); });
}

bool EventInstance::release()
{
    if (!system_)
        return false;
    Mixer& mixer = system_->mixer();
    Mixer::Instances freed;  // on leaving, outside the lock
    std::lock_guard lock(mixer.mutex());
    InstanceState* instance = mixer.find(id_);
    if (!instance)
        return false;
    instance->released = true;
    // Otherwise System::update frees it: once stopped, once its callback has had its notes, and
    // never on the mixing thread.
    if (instance->state() == PlaybackState::Stopped && !mixer.hasUndeliveredNotes(*instance) &&
        !mixer.isMixingThread()) {
        const std::uint64_t id = id_;
        mixer.extractIf([id](const InstanceState& candidate) { return candidate.id() == id; }, freed);
    }
    return true;
}

bool EventInstance::setPaused(bool paused)
{
    return with([paused](InstanceState& instance) { instance.setPaused(paused); });
}

bool EventInstance::getPaused(bool& paused) const
{
    return with([&paused](InstanceState& instance) { paused = instance.isPaused(); });
}

PlaybackState EventInstance::getPlaybackState() const
{
    PlaybackState state = PlaybackState::Stopped;
    with([&state](InstanceState& instance) { state = instance.state(); });
    return state;
}

int EventInstance::getTimelinePosition() const
{
    int position = -1;
    with([&position](InstanceState& instance) { position = instance.positionMs(); });
    return position;
}

bool EventInstance::setParameterByName(const std::string& name, float value)
{
    return with([&](InstanceState& instance) { instance.setParameter(name, value); });
}

bool EventInstance::getParameterByName(const std::string& name, float& value) const
{
    // Reports what getParameter answered and not the result of with, so false covers both a dead
    // handle and a name getParameter does not know.
    bool known = false;
    with([&](InstanceState& instance) { known = instance.getParameter(name, value); });
    return known;
}

bool EventInstance::setUserData(void* data)
{
    // Only the pointer is stored; getUserData hands it back, and neither method frees what it
    // points to.
    return with([data](InstanceState& instance) { instance.userData = data; });
}

void* EventInstance::getUserData() const
{
    void* data = nullptr;
    with([&data](InstanceState& instance) { data = instance.userData; });
    return data;
}

bool EventInstance::setCallback(EventCallback callback, std::uint32_t mask)
{
    bool replaced = false;
    const bool found = with([&](InstanceState& instance) {
        // Changing only the mask does not count as replacing, while clearing a set callback with
        // null does.
        replaced = instance.callback && instance.callback != callback;
        instance.callback = callback;
        instance.callbackMask = callback ? mask : 0;
    });
    if (found) {
        // The lock taken inside with has been released by here, so this method does not hold it
        // during this call or the wait below.
        system_->mixer().reserveNotes();
        // Once this returns the old callback is not running, so what it uses may go.
        if (replaced)
            system_->mixer().waitForMix();
    }
    return found;
}

}  // namespace audio
