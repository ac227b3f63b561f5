#include "game/app/audio/EventInstance.h"

#include "game/app/audio/Mixer.h"
#include "game/app/audio/System.h"

namespace audio {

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
    bool freeNow = false;
    const bool found = with([&freeNow](InstanceState& instance) {
        instance.released = true;
        freeNow = instance.state() == PlaybackState::Stopped;
    });
    if (freeNow) {
        Mixer& mixer = system_->mixer();
        std::lock_guard lock(mixer.mutex());
        const std::uint64_t id = id_;
        mixer.removeIf([id](const InstanceState& instance) { return instance.id() == id; });
    }
    return found;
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
    bool known = false;
    with([&](InstanceState& instance) { known = instance.getParameter(name, value); });
    return known;
}

bool EventInstance::setUserData(void* data)
{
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
    return with([callback, mask](InstanceState& instance) {
        instance.callback = callback;
        instance.callbackMask = callback ? mask : 0;
    });
}

}  // namespace audio
