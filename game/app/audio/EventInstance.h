// A handle to one playing (or ready) event instance. Cheap to copy; every call checks that the
// instance still exists, so a handle to a freed instance fails cleanly and reports Stopped.
// Handles must not outlive their System.
#pragma once

#include "game/app/audio/AudioTypes.h"

#include <cstdint>
#include <string>

namespace audio {

class System;

class EventInstance {
public:
    EventInstance() = default;
    EventInstance(System* system, std::uint64_t id) : system_(system), id_(id) {}

    bool isValid() const;
    std::uint64_t id() const { return id_; }

    // Plays from the start; an instance that is playing starts over.
    bool start();
    // A paused instance is silent, so on it a stop that allows a fade completes at once, and
    // pausing an instance that is fading out stops it.
    bool stop(StopMode mode);
    // Frees the instance once it is stopped (at once when it already is, at the next
    // System::update otherwise).
    bool release();
    bool setPaused(bool paused);
    bool getPaused(bool& paused) const;
    PlaybackState getPlaybackState() const;
    int getTimelinePosition() const;  // milliseconds, -1 for an invalid handle

    // A name the event does not have is accepted and ignored.
    bool setParameterByName(const std::string& name, float value);
    bool getParameterByName(const std::string& name, float& value) const;

    bool setUserData(void* data);
    void* getUserData() const;
    bool setCallback(EventCallback callback, std::uint32_t mask);

    bool operator==(const EventInstance& other) const = default;

private:
    template <typename F>
    bool with(F&& action) const;

    System* system_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace audio
