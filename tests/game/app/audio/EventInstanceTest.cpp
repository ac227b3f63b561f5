/*
 * Plays event instances through a system that is advanced by hand, and checks their states,
 * timeline, stops, pauses, parameters and output level. Time passes just as advance mixes frames,
 * so the end of a sound or a fade can be tested to the frame. The fixture's peak advances the mix
 * too, so measuring a level also moves the playing instances on, and its seconds count in the sums
 * of each case. An instance released while playing goes in two steps: the mix reaches its end,
 * then update frees it.
 */
#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace audiotest;
using audio::PlaybackState;
using audio::StopMode;

namespace {

class AudioInstance : public ::testing::Test {
protected:
    audio::EventInstance make(const char* path) { return system->getEvent(path).createInstance(); }

    // Peak level of the next `seconds` of the mix.
    float peak(double seconds)
    {
        // The mix is stereo, so each frame takes two floats. Negative swings count as much as
        // positive ones, hence the absolute value below.
        std::vector<float> out(static_cast<size_t>(frames(seconds)) * 2);
        system->advance(frames(seconds), out.data());
        float level = 0;
        for (float v : out)
            level = std::max(level, std::fabs(v));
        return level;
    }

    // GoogleTest builds a new fixture for each test, so instance counts and timelines start from
    // nothing in each.
    std::unique_ptr<audio::System> system = makeSystem();
};

}  // namespace

TEST_F(AudioInstance, OneShotPlaysForItsLengthAndStops)
{
    audio::EventInstance beep = make("event:/beep");
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Stopped) << "not started yet";
    ASSERT_TRUE(beep.start());
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Playing);
    EXPECT_GT(peak(0.1), 0.3f);
    // The beep lasts 0.25 s. peak has used 0.1 s and this takes the remaining 0.15 s less one
    // frame, so the single frame after it must be the one that ends the beep.
    system->advance(frames(0.15) - 1);
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Playing);
    system->advance(1);
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Stopped);
    EXPECT_EQ(peak(0.1), 0.0f);
}

TEST_F(AudioInstance, StartOnAPlayingInstanceRestartsIt)
{
    audio::EventInstance beep = make("event:/beep");
    beep.start();
    system->advance(frames(0.2));
    EXPECT_EQ(beep.getTimelinePosition(), 200);
    beep.start();
    EXPECT_EQ(beep.getTimelinePosition(), 0);
    // Counted from the restart, this reaches 0.2 s of 0.25 s. Had the second start been ignored,
    // the beep would have ended 0.05 s into this block.
    system->advance(frames(0.2));
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Playing);
    system->advance(frames(0.05));
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Stopped);
    EXPECT_TRUE(beep.start()) << "a stopped instance can play again";
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Playing);
}

TEST_F(AudioInstance, StopWithAFadeLastsTheFade)
{
    // The bank gives the beep a 0.1 s fade; the loop has the default 0.1 s too.
    for (const char* path : {"event:/beep", "event:/hum"}) {
        SCOPED_TRACE(path);
        audio::EventInstance instance = make(path);
        instance.start();
        // Stopping at 0.05 s leaves the 0.25 s beep enough sound for the whole 0.1 s fade, so its
        // own end cannot be mistaken for the end of the fade.
        system->advance(frames(0.05));
        instance.stop(StopMode::AllowFadeOut);
        EXPECT_EQ(instance.getPlaybackState(), PlaybackState::Stopping);
        const float early = peak(0.02);
        // The steps add up to the fade: 0.02 + 0.06 + 0.019 = 0.099 s, still Stopping, and the
        // last 0.001 s completes it.
        system->advance(frames(0.06));
        const float late = peak(0.019);
        EXPECT_GT(early, late * 2) << "the level falls during the fade";
        EXPECT_GT(late, 0.0f);
        EXPECT_EQ(instance.getPlaybackState(), PlaybackState::Stopping);
        system->advance(frames(0.001));
        EXPECT_EQ(instance.getPlaybackState(), PlaybackState::Stopped);
    }
}

TEST_F(AudioInstance, StopImmediateIsSilentAtOnce)
{
    audio::EventInstance hum = make("event:/hum");
    hum.start();
    EXPECT_GT(peak(0.05), 0.3f);
    hum.stop(StopMode::Immediate);
    EXPECT_EQ(hum.getPlaybackState(), PlaybackState::Stopped);
    EXPECT_EQ(peak(0.05), 0.0f);
}

TEST_F(AudioInstance, LoopingSoundKeepsPlaying)
{
    audio::EventInstance hum = make("event:/hum");
    hum.start();
    system->advance(frames(1.0));  // five times its 0.2 s length
    EXPECT_EQ(hum.getPlaybackState(), PlaybackState::Playing);
    EXPECT_GT(peak(0.1), 0.3f);
}

TEST_F(AudioInstance, ReleaseFreesTheInstanceOnceStopped)
{
    audio::EventInstance playing = make("event:/beep");
    audio::EventInstance neverStarted = make("event:/beep");
    playing.start();
    // Instances count from their creation, so the one that was never started is included.
    EXPECT_EQ(system->getInstanceCount(), 2);

    EXPECT_TRUE(neverStarted.release());
    EXPECT_FALSE(neverStarted.isValid()) << "stopped already, so freed at once";
    EXPECT_TRUE(playing.release());
    system->update();
    EXPECT_TRUE(playing.isValid()) << "still playing";
    // This is the beep's full length, so it has stopped by now, yet the handle stays valid until
    // update runs.
    system->advance(frames(0.25));
    EXPECT_TRUE(playing.isValid()) << "freed by update, on the main thread";
    system->update();
    EXPECT_FALSE(playing.isValid());
    EXPECT_EQ(system->getInstanceCount(), 0);

    // A handle to a freed instance fails every call and reports Stopped.
    EXPECT_EQ(playing.getPlaybackState(), PlaybackState::Stopped);
    EXPECT_FALSE(playing.start());
    EXPECT_FALSE(playing.stop(StopMode::Immediate));
    EXPECT_FALSE(playing.setParameterByName("Progression", 1));
    EXPECT_EQ(playing.getUserData(), nullptr);
    EXPECT_EQ(playing.getTimelinePosition(), -1);
    EXPECT_FALSE(audio::EventInstance().start());
}

TEST_F(AudioInstance, PausedInstanceHoldsItsPlace)
{
    audio::EventInstance beep = make("event:/beep");
    beep.start();
    system->advance(frames(0.1));
    beep.setPaused(true);
    // Starts as the opposite of the expected answer, so a call that wrote nothing would fail the
    // check.
    bool paused = false;
    EXPECT_TRUE(beep.getPaused(paused));
    EXPECT_TRUE(paused);
    // Half a second is twice the beep's length: if the pause did not hold the timeline, the beep
    // would be over before the position is read.
    EXPECT_EQ(peak(0.5), 0.0f);
    EXPECT_EQ(beep.getTimelinePosition(), 100);
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Playing);
    beep.setPaused(false);
    // The 0.1 s played before the pause and this 0.15 s make up the 0.25 s, so the pause itself
    // cost no time.
    system->advance(frames(0.15));
    EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Stopped);
}

TEST_F(AudioInstance, ParametersAndUserData)
{
    audio::EventInstance track = make("event:/track-finite");
    struct Case {
        const char* name;
        float value;
        bool known;
        float stored;
    };
    const Case cases[] = {
        {"Progression", 0.5f, true, 0.5f},
        {"Progression", 7.0f, true, 1.0f},  // clamped to the bank's range
        {"Progression", -1.0f, true, 0.0f},
        {"GameFilterPct", 75.0f, true, 75.0f},
        {"SpeedChange", 100.0f, false, 0},  // not in the bank: accepted, ignored
        {"c-match", 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(track.setParameterByName(c.name, c.value));
        // Lies outside every stored value in the table, so a get that succeeds without writing is
        // noticed. For unknown names the value is not checked, just that the get fails although
        // the set succeeded.
        float value = -99;
        EXPECT_EQ(track.getParameterByName(c.name, value), c.known);
        if (c.known) {
            EXPECT_EQ(value, c.stored);
        }
    }
    int owner = 0;
    EXPECT_TRUE(track.setUserData(&owner));
    EXPECT_EQ(track.getUserData(), &owner);
}

TEST_F(AudioInstance, GameFilterPctMufflesTheMusic)
{
    // The music is a 2 kHz tone: the filter's sweep from open to closed takes it down step by step.
    audio::EventInstance track = make("event:/track-finite");
    track.start();
    std::vector<float> levels;
    for (float percent : {0.0f, 50.0f, 100.0f}) {
        track.setParameterByName("GameFilterPct", percent);
        system->advance(frames(0.05));  // let the filter settle
        levels.push_back(peak(0.1));
    }
    // Shows that the open filter lets the tone through. Without it the two ratios below would have
    // no sound level to be measured against.
    EXPECT_GT(levels[0], 0.3f);
    EXPECT_LT(levels[1], levels[0] * 0.9f);
    EXPECT_LT(levels[2], levels[0] * 0.1f);
}

TEST(AudioVoices, OverTheVoiceLimitAnInstanceIsSilentButKeepsTime)
{
    auto system = makeSystem(Banks::Both, /*voices=*/1);
    audio::EventInstance first = system->getEvent("event:/hum").createInstance();
    audio::EventInstance second = system->getEvent("event:/beep").createInstance();
    // The hum starts first and takes the single voice, which leaves the beep without one.
    first.start();
    second.start();
    std::vector<float> out(static_cast<size_t>(frames(0.1)) * 2);
    system->advance(frames(0.1), out.data());
    // Only the hum is heard: the same block with the hum alone sounds the same.
    auto alone = makeSystem(Banks::Both, 1);
    alone->getEvent("event:/hum").createInstance().start();
    std::vector<float> reference(out.size());
    alone->advance(frames(0.1), reference.data());
    // Exact equality of floats works because both systems mix the same event from its first frame;
    // the slightest trace of the beep would differ.
    EXPECT_EQ(out, reference);
    EXPECT_EQ(second.getTimelinePosition(), 100);
    // With the 0.1 s above this makes 0.25 s, so the unheard beep ends when an audible one would.
    system->advance(frames(0.15));
    EXPECT_EQ(second.getPlaybackState(), PlaybackState::Stopped);
}

TEST_F(AudioInstance, StopWithAFadeEndsOnAPausedInstance)
{
    // A paused instance is silent, so there is no fade to hear: the stop completes, whether the
    // pause came first or during the fade, and the released instance is freed.
    for (bool pauseFirst : {true, false}) {
        SCOPED_TRACE(pauseFirst);
        audio::EventInstance hum = make("event:/hum");
        hum.start();
        system->advance(frames(0.05));
        if (pauseFirst)
            hum.setPaused(true);
        hum.stop(StopMode::AllowFadeOut);
        // In the first round the instance is paused already and this changes nothing; in the
        // second it pauses a fade that has just been asked for.
        hum.setPaused(true);
        hum.release();
        // The hum loops and would never end by itself, so reaching Stopped proves that the stop
        // went through despite the pause.
        system->advance(frames(0.2));  // twice the fade
        EXPECT_EQ(hum.getPlaybackState(), PlaybackState::Stopped);
        system->update();
        EXPECT_FALSE(hum.isValid());
    }
}
