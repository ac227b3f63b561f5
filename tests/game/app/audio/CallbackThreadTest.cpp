#include "AllocationWatch.h"
#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>

#include "tests/support/HangGuard.h"

using namespace audiotest;

// The mixing thread queues its notes under the recorder's lock while the main thread drains the
// queue and keeps using the layer, as the game does every frame. Bounded: a fixed amount of audio.
TEST(AudioCallbackThread, NotesQueuedOnTheMixingThreadReachTheMainThreadIntact)
{
    auto system = makeSystem();
    Recorder recorder;
    audio::EventInstance track = system->getEvent("event:/track-infinite").createInstance();
    recorder.attach(track, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
    track.start();

    constexpr int kBlocks = 400;
    constexpr int kBlockFrames = 1200;  // 10 s in all: twenty beats
    std::atomic<bool> done{false};
    std::thread::id mixingThread;
    std::thread mixer([&] {
        mixingThread = std::this_thread::get_id();
        for (int i = 0; i < kBlocks; ++i)
            system->advance(kBlockFrames);
        done = true;
    });

    std::vector<Note> received;
    float progression = 0;
    for (bool finished = false; !finished;) {
        finished = done;  // read before draining, so nothing queued before the end is missed
        for (Note& note : recorder.take())
            received.push_back(std::move(note));
        track.setParameterByName("Progression", progression += 0.01f);
        (void)track.getPlaybackState();
        (void)track.getTimelinePosition();
        system->getEvent("event:/beep").createInstance().release();
        system->update();
    }
    mixer.join();

    int beats = 0;
    int lastPosition = -1;
    for (const Note& note : received) {
        EXPECT_EQ(note.thread, mixingThread);
        if (note.type != audio::CallbackTimelineBeat)
            continue;
        ++beats;
        EXPECT_NE(note.positionMs, lastPosition);
        lastPosition = note.positionMs;
    }
    EXPECT_EQ(beats, 20);
    EXPECT_NE(mixingThread, std::this_thread::get_id());
}

namespace {

// Holds the mixing thread inside a beat callback until the main thread opens it (or 5 s pass).
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool opened = false;
    bool openedInTime = false;

    static void callback(audio::CallbackType, audio::EventInstance instance, const void*)
    {
        auto* gate = static_cast<Gate*>(instance.getUserData());
        if (!gate)
            return;
        std::unique_lock lock(gate->mutex);
        if (gate->entered)
            return;
        gate->entered = true;
        gate->changed.notify_all();
        gate->openedInTime = gate->changed.wait_for(lock, tilvan::test::kHangGuard, [gate] { return gate->opened; });
    }
};

std::atomic<int> callbacksCounted{0};

void count(audio::CallbackType, audio::EventInstance, const void*)
{
    ++callbacksCounted;
}

}  // namespace

// The game's callback only queues a record, but whatever it does, the main thread's calls must
// not wait for it: no lock of the layer is held while a callback runs.
TEST(AudioCallbackThread, ACallbackUnderWayHoldsUpNoCallOfTheMainThread)
{
    auto system = makeSystem();
    Gate gate;
    audio::EventInstance track = system->getEvent("event:/track-finite").createInstance();
    track.setUserData(&gate);
    track.setCallback(&Gate::callback, audio::CallbackTimelineBeat);
    track.start();
    std::thread mixer([&] { system->advance(frames(0.1)); });
    {
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.changed.wait_for(lock, tilvan::test::kHangGuard, [&] { return gate.entered; }));
    }
    track.setParameterByName("Progression", 0.5f);
    EXPECT_EQ(track.getPlaybackState(), audio::PlaybackState::Playing);
    audio::EventInstance beep = system->getEvent("event:/beep").createInstance();
    EXPECT_TRUE(beep.start());
    system->update();
    {
        std::lock_guard lock(gate.mutex);
        gate.opened = true;
    }
    gate.changed.notify_all();
    mixer.join();
    EXPECT_TRUE(gate.openedInTime) << "the main thread waited for the callback";
}

// The mixing thread runs flat out while another thread floods parameter sets and the main thread
// loads, plays and unloads a bank pair over and over. The mix itself, callbacks included,
// allocates and frees nothing: a free under way on the mixing thread is a stall the device hears.
TEST(AudioCallbackThread, MixingAllocatesNothingWhileBanksComeAndGo)
{
    const std::string churn = buildBank(R"({"name": "Churn", "events": [
        {"path": "event:/churn", "sample": "music.ogg", "tempo": 480, "loop": true,
         "markers": [{"name": "m1", "beat": 0.5}, {"name": "m2", "beat": 1.5}]}]})");
    auto system = makeSystem();
    audio::EventInstance track = system->getEvent("event:/track-infinite").createInstance();
    track.setCallback(&count, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
    track.start();
    callbacksCounted = 0;

    std::atomic<bool> done{false};
    long mixAllocations = -1;
    std::thread mixer([&] {
        AllocationWatch watch;
        while (!done)
            system->advance(512);
        mixAllocations = watch.count();
    });
    std::thread flood([&] {
        for (float value = 0; !done; value += 0.5f) {
            track.setParameterByName("GameFilterPct", std::fmod(value, 100.0f));
            track.setParameterByName("Progression", std::fmod(value, 1.0f));
            (void)track.getTimelinePosition();
        }
    });
    for (int round = 0; round < 16; ++round) {
        std::string error;
        audio::Bank bank = system->loadBankFile(churn + ".bank", &error);
        audio::Bank strings = system->loadBankFile(churn + ".strings.bank", &error);
        ASSERT_TRUE(bank.isValid() && strings.isValid()) << error;
        for (int i = 0; i < 3; ++i) {
            audio::EventInstance instance = system->getEvent("event:/churn").createInstance();
            instance.setCallback(&count, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
            instance.start();
            if (i == 0)
                instance.release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        system->update();
        EXPECT_TRUE(bank.unload());
        EXPECT_TRUE(strings.unload());
    }
    done = true;
    flood.join();
    mixer.join();
    EXPECT_GT(callbacksCounted.load(), 0);
    EXPECT_EQ(system->getBankCount(), 2);
    if (!AllocationWatch::available())
        GTEST_SKIP() << "allocations are only counted under the sanitizers";
    EXPECT_EQ(mixAllocations, 0);
}
