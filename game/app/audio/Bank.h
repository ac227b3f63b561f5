// A handle to a loaded bank file (events, or the paths of a strings bank).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace audio {

class EventDescription;
class System;

class Bank {
public:
    Bank() = default;
    Bank(System* system, std::uint64_t id) : system_(system), id_(id) {}

    bool isValid() const;
    std::uint64_t id() const { return id_; }
    std::string getPath() const;
    int getEventCount() const;  // events, or paths for a strings bank
    // The bank's events in the bank's order; empty for a strings bank.
    std::vector<EventDescription> getEventList() const;
    // The bank's event at an "event:/" path of any loaded strings bank; invalid when it has none.
    EventDescription getEvent(const std::string& path) const;
    // Stops and frees the bank's instances and events, or forgets its paths.
    bool unload();

private:
    System* system_ = nullptr;
    std::uint64_t id_ = 0;
};

}  // namespace audio
