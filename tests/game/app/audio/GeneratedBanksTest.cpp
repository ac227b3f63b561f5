#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace audiotest;

namespace {
const std::string kAudioDir = std::string(TILVAN_RESOURCES_DIR) + "/audio/";

audio::EventInstance play(audio::System& system, const char* path, Recorder& recorder)
{
    audio::EventInstance instance = system.getEvent(path).createInstance();
    recorder.attach(instance, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
    instance.start();
    return instance;
}
}  // namespace

TEST(AudioGeneratedBanks, EveryBankPairLoadsWithItsEvents)
{
    struct Case {
        const char* bank;
        std::vector<const char*> paths;
    };
    const Case cases[] = {
        {"TilvanSFX", {"event:/s-button", "event:/s-popUpPopIn", "event:/c-gameOverBegin"}},
        {"Tilvan", {"event:/c-match", "event:/c-loop-music", "event:/setupEvents"}},
        {"Tilvan2Tempo", {"event:/track-finite", "event:/track-infinite", "event:/setupEvents"}},
        {"TilvanTempo", {"event:/track-finite", "event:/track-infinite"}},
        {"Tandril1Tempo", {"event:/track-finite", "event:/track-infinite"}},
        {"Tandril2Tempo", {"event:/track-finite", "event:/track-infinite"}},
        {"Quillon1Tempo", {"event:/track-finite", "event:/track-infinite"}},
        {"Vesk3Tempo", {"event:/track-finite", "event:/track-infinite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        auto system = makeSystem(Banks::None);
        std::string error;
        ASSERT_TRUE(system->loadBankFile(kAudioDir + c.bank + ".bank", &error).isValid()) << error;
        ASSERT_TRUE(system->loadBankFile(kAudioDir + c.bank + ".strings.bank", &error).isValid()) << error;
        for (const char* path : c.paths)
            EXPECT_TRUE(system->getEvent(path).isValid()) << path;
        EXPECT_FALSE(system->getEvent("event:/no-such-event").isValid());
    }
}

TEST(AudioGeneratedBanks, FiniteTempoTrackBeatsAndCompletes)
{
    auto system = makeSystem(Banks::None);
    ASSERT_TRUE(system->loadBankFile(kAudioDir + "Tilvan2Tempo.bank").isValid());
    ASSERT_TRUE(system->loadBankFile(kAudioDir + "Tilvan2Tempo.strings.bank").isValid());
    EXPECT_TRUE(system->getEvent("event:/track-finite").hasParameter("GameFilterPct"));
    Recorder recorder;
    audio::EventInstance track = play(*system, "event:/track-finite", recorder);
    system->advance(frames(17));  // eight bars at 120 BPM are 16 s
    EXPECT_EQ(track.getPlaybackState(), audio::PlaybackState::Stopped);
    const std::vector<Note> notes = recorder.take();
    int beats = 0;
    for (const Note& note : notes)
        if (note.type == audio::CallbackTimelineBeat) {
            EXPECT_EQ(note.positionMs, beats * 500);
            EXPECT_EQ(note.beat.bar, beats / 4 + 1);
            ++beats;
        }
    EXPECT_EQ(beats, 32);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().marker, "track-complete");
    EXPECT_EQ(notes.back().positionMs, 16000);
}
