// A small bank pair built once per test run from generated sounds, and a callback recorder.
#pragma once

#include "game/app/audio/AudioTypes.h"
#include "game/app/audio/System.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

constexpr int kRate = 48000;

// Folder holding TestBank.bank and TestBank.strings.bank (built on first use).
const std::string& bankDir();
std::string bankPath();
std::string stringsPath();

enum class Banks { None, EventsOnly, Both };

// An offline system at kRate with the test banks asked for loaded.
std::unique_ptr<audio::System> makeSystem(Banks banks = Banks::Both, int voices = 32);

// Builds a bank pair from `description` into bankDir(), with its samples taken from there, and
// returns the path of the pair without ".bank".
std::string buildBank(const std::string& description);
// Writes a zip archive of `entries` (name -> bytes) at `path`, as a hand-made or hostile bank.
void writeArchive(const std::string& path, const std::map<std::string, std::string>& entries);

// Writes `seconds` of a 440 Hz tone, mono, at `rate` into bankDir()/`file`.
void writeTone(const std::string& file, double seconds, int rate);

// Loads <stem>.bank and <stem>.strings.bank; false with the message when either fails.
bool loadPair(audio::System& system, const std::string& stem, std::string* error = nullptr);

struct Note {
    audio::CallbackType type;
    std::string marker;
    audio::TimelineBeatInfo beat;
    int positionMs;
    std::thread::id thread;
};

// Notes arrive on the mixing thread; the lock is what the game's own hand-over does too.
struct Recorder {
    std::mutex mutex;
    std::vector<Note> notes;

    static void callback(audio::CallbackType type, audio::EventInstance instance, const void* info);
    std::vector<Note> take();
    void attach(audio::EventInstance& instance, std::uint32_t mask);
};

std::int64_t frames(double seconds);

}  // namespace audiotest
