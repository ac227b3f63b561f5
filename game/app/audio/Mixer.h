// Mixes every playing instance into interleaved stereo float frames and delivers their timeline
// callbacks. One recursive lock guards all of it, so the main thread's calls and the mixing thread
// never see an instance half-changed, and a callback may call back into the layer.
#pragma once

#include "game/app/audio/InstanceState.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace audio {

class System;

class Mixer {
public:
    explicit Mixer(System& system);

    void configure(int rate, int maxVoices);
    int rate() const { return rate_; }

    std::recursive_mutex& mutex() { return mutex_; }

    // The rest expects the caller to hold mutex().
    std::uint64_t create(std::uint64_t bankId, std::shared_ptr<const EventData> event);
    InstanceState* find(std::uint64_t id);
    void removeIf(const std::function<bool(const InstanceState&)>& predicate);
    int countIf(const std::function<bool(const InstanceState&)>& predicate) const;
    int count() const { return static_cast<int>(instances_.size()); }

    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    // Locks by itself. Fills `out` (frames * 2 floats, may be null) and returns false, leaving
    // silence, while suspended.
    bool mix(float* out, int frames);

private:
    void mixBlock(float* out, int frames);
    void orderNotes();
    void deliverNotes();

    System& system_;
    std::recursive_mutex mutex_;
    int rate_ = 48000;
    int maxVoices_ = 32;
    bool suspended_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<InstanceState>> instances_;
    std::vector<TimelineNote> notes_;
    std::vector<float> scratch_;
};

}  // namespace audio
