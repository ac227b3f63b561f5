#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"

#include <gtest/gtest.h>

#include <atomic>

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
