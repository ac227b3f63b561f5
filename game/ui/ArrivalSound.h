#pragma once

// The sound an announcement makes when the player first meets it: the manager activates a
// pop-up at its push and again each time the one above it goes, and only the first counts.
class ArrivalSound {
public:
    static constexpr int kAnnouncement = 124;

    explicit ArrivalSound(int soundId = kAnnouncement) : soundId(soundId) {}

    // Call from setActive with its argument.
    void onActive(bool active);
    bool hasPlayed() const { return played; }

private:
    int soundId;
    bool played = false;
};
