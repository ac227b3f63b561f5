// The interface sounds of buttons and small widgets. They go to the game's AudioManager unless a
// sink is set, which lets tests hear them without a sound system: it hears whether a play keeps
// its instance, which a looping sound needs so that stop can end it.
#pragma once

#include <functional>

class UISound {
public:
    using Sink = std::function<void(int soundId, bool kept)>;
    using StopSink = std::function<void(int soundId)>;

    // The button sounds every button shares.
    static constexpr int kButton = 1;
    static constexpr int kButtonPressed = 2;
    static constexpr int kButtonReleased = 3;
    static constexpr int kButtonCancelled = 4;
    static constexpr int kButtonSelected = 5;

    static void play(int soundId);
    // What every button plays when pressed and when released: a controller's focus only
    // selects, where a finger presses; a controller's release sounds like a press.
    static void playPress(bool fakeTouch);
    static void playRelease(bool fakeTouch);
    // A looping sound: its instance is kept so that stop can end it.
    static void playKept(int soundId);
    // Stops a looping sound, letting it fade out.
    static void stop(int soundId);
    // Each returns the previous sink so a test can put it back; an empty sink means the
    // AudioManager.
    static Sink setSink(Sink sink);
    static StopSink setStopSink(StopSink sink);

    // Silences the interface while it lives: pages opened again for a new window size were
    // open already, and coming back makes no push or page sounds.
    class Hush {
    public:
        Hush();
        ~Hush();
        Hush(const Hush&) = delete;
        Hush& operator=(const Hush&) = delete;

    private:
        Sink previous;
    };
};
