// A handle to an event of a loaded bank; invalid once its bank is unloaded.
#pragma once

#include <cstdint>
#include <string>

namespace audio {

class EventInstance;
class System;

class EventDescription {
public:
    EventDescription() = default;
    EventDescription(System* system, std::uint64_t bankId, std::size_t index)
        : system_(system), bankId_(bankId), index_(index) {}

    bool isValid() const;
    std::string getId() const;
    int getLengthMs() const;  // -1 for an invalid handle, 0 until the event's samples are in
    bool isLooping() const;
    bool hasParameter(const std::string& name) const;

    // A new stopped instance; an invalid handle when the event is gone.
    EventInstance createInstance() const;
    int getInstanceCount() const;
    // Stops and frees every instance of the event at once.
    bool releaseAllInstances() const;
    // Sample data comes with its bank (at load, or right after it in the background), so no
    // sound waits for the disk; these only report whether the event is still there.
    bool loadSampleData() const { return isValid(); }
    bool unloadSampleData() const { return isValid(); }

private:
    System* system_ = nullptr;
    std::uint64_t bankId_ = 0;
    std::size_t index_ = 0;
};

}  // namespace audio
