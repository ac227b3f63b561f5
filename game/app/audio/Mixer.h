// Mixes every playing instance into interleaved stereo float frames and delivers their timeline
// callbacks. Two locks keep the mixing thread from waiting on the game and the game on it:
// - mutex() guards the instances (and the System's banks). The mixing thread holds it only while
//   it renders a block, never during a callback, so the main thread's calls never wait for one.
// - the mix lock is held by the mixing thread through a whole mix, callbacks included. Whoever
//   frees what a mix under way may still read takes it after letting go of mutex(), so the
//   order is always the mix lock first; a callback may call back into the layer.
// Nothing on the mixing thread allocates or frees: the room for timeline notes is made on the
// calling threads, and instances and banks are freed there too.
#pragma once

#include "game/app/audio/InstanceState.h"
#include "game/app/audio/StreamFeeder.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace audio {

class System;

class Mixer {
public:
    using Instances = std::vector<std::unique_ptr<InstanceState>>;

    explicit Mixer(System& system);

    void configure(int rate, int maxVoices);
    int rate() const { return rate_; }
    // A mix on the caller's clock (offline) waits for the streams' feeder before every block, so
    // it always hears what a real-time mix would with the feeder ahead.
    void setWaitsForStreams(bool waits) { waitsForStreams_ = waits; }
    // Such a mix may also wait before every block until no instance started with a callback
    // waits for its samples (SampleLoading::BackgroundAwaited).
    void setWaitsForSamples(bool waits) { waitsForSamples_ = waits; }
    StreamFeeder& feeder() { return feeder_; }

    std::mutex& mutex() { return mutex_; }

    // The calls up to setSuspended expect the caller to hold mutex().
    std::uint64_t create(std::uint64_t bankId, std::shared_ptr<const EventData> event);
    InstanceState* find(std::uint64_t id);
    // Moves the instances the predicate picks into `removed`, to be freed once mutex() is let go.
    template <typename Predicate>
    void extractIf(Predicate predicate, Instances& removed);
    template <typename Predicate>
    int countIf(Predicate predicate) const;
    template <typename Action>
    void forEachOf(const EventData& event, Action action);
    int count() const { return static_cast<int>(instances_.size()); }
    // An instance with notes still on their way to its callback: freed now, it would hand the
    // callback a handle that no longer works.
    bool hasUndeliveredNotes(const InstanceState& instance) const;
    bool isMixingThread() const { return mixingThread_.load() == std::this_thread::get_id(); }

    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    // Without mutex() held: returns once no mix is under way (at once on the mixing thread).
    void waitForMix();
    // Counts the mixes begun and finished, for what must outlive a mix under way without
    // waiting for it: taken after letting go of mutex(), it is safe once finishedMixes()
    // reaches it.
    std::uint64_t mixUnderWay() const;
    std::uint64_t finishedMixes() const { return finishedMixes_.load(std::memory_order_acquire); }
    // Without mutex() held: makes room for the notes a block can bring to every instance with a
    // callback, taking the mix lock only when the room has to grow.
    void reserveNotes();
    // Notes that found no room since the last call (only a timeline denser than any bank needs).
    std::size_t takeDroppedNotes() { return dropped_.exchange(0); }

    // Locks by itself. Fills `out` (frames * 2 floats, may be null) and returns false, leaving
    // silence, while suspended or when called from a callback of a mix under way.
    bool mix(float* out, int frames);

private:
    void mixBlock(float* out, int frames);
    // Without mutex() held: returns once no instance started with a callback waits for its
    // samples.
    void waitForStartedSamples();
    void orderNotes();
    void deliverNotes();
    EventCallback callbackFor(const TimelineNote& note);
    std::size_t notesNeeded() const;

    System& system_;
    StreamFeeder feeder_;  // outlives the instances, whose streams it feeds
    bool waitsForStreams_ = false;
    bool waitsForSamples_ = false;
    std::mutex mutex_;
    std::recursive_mutex mixMutex_;
    int rate_ = 48000;
    int maxVoices_ = 32;
    bool suspended_ = false;
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<InstanceState>> instances_;
    std::size_t noteRoom_ = 0;  // capacity of notes_, readable under mutex()

    // The mixing thread's own, guarded by the mix lock.
    bool mixing_ = false;
    std::vector<TimelineNote> notes_;
    std::vector<float> scratch_;
    std::uint64_t block_ = 0;
    std::atomic<std::uint64_t> deliveredBlock_{0};
    std::atomic<std::uint64_t> startedMixes_{0};
    std::atomic<std::uint64_t> finishedMixes_{0};
    std::atomic<std::thread::id> mixingThread_{};
    std::atomic<std::size_t> dropped_{0};
};

template <typename Predicate>
void Mixer::extractIf(Predicate predicate, Instances& removed)
{
    for (auto it = instances_.begin(); it != instances_.end();) {
        if (predicate(*it->second)) {
            removed.push_back(std::move(it->second));
            it = instances_.erase(it);
        } else {
            ++it;
        }
    }
}

template <typename Action>
void Mixer::forEachOf(const EventData& event, Action action)
{
    for (auto& [id, instance] : instances_)
        if (&instance->event() == &event)
            action(*instance);
}

template <typename Predicate>
int Mixer::countIf(Predicate predicate) const
{
    int n = 0;
    for (const auto& [id, instance] : instances_)
        n += predicate(*instance) ? 1 : 0;
    return n;
}

}  // namespace audio
