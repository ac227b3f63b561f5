/*
 * Loads the built sound banks and checks their events: which ids each bank holds, how long and how
 * loud the sounds are, which markers and beats the music sends, and what the layers add. Each test
 * makes its own system through load, while the decoded samples are shared by the suite through one
 * cache. Events are mixed offline by advance, so minutes of music need no waiting. Markers and
 * beats gather in a Recorder that is attached before the event starts and emptied with take after
 * the mix.
 */
#include "AudioTestBank.h"

#include "game/app/SoundIds.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>

using namespace audiotest;

namespace {
const std::string kAudioDir = std::string(TILVAN_RESOURCES_DIR) + "/audio/";

// Runs parallel to kTempos: the same index gives a bank and its tempo, so an entry added to one
// needs its partner at the same place in the other.
const char* kTempoBanks[] = {"Tilvan2Tempo", "TilvanTempo", "Tandril1Tempo",
                             "Tandril2Tempo", "Quillon1Tempo", "Vesk3Tempo"};
// Beats per minute; 60 divided by the tempo gives the length of a beat, for example 0.5 s at 120.
const double kTempos[] = {120, 110, 96, 128, 104, 124};

// Both ends are included, so range(22, 28) gives seven ids; a start above the end gives an empty
// set.
std::set<int> range(int from, int to)
{
    std::set<int> ids;
    for (int id = from; id <= to; ++id)
        ids.insert(id);
    return ids;
}

// The expected contents, kept by hand: a change to a bank's events has to be made here too. Ids 22
// to 28 are in every bank. Any name other than the two compared here counts as a tempo bank and
// gets 53, 54 and 134 in place of 133.
std::set<int> idsOf(const std::string& bank)
{
    if (bank == "TilvanSFX")
        return range(1, 28);
    std::set<int> ids = range(22, 28);
    for (int id : range(30, 46))
        ids.insert(id);
    for (int id : range(56, 132))
        ids.insert(id);
    ids.insert(55);
    if (bank == "Tilvan") {
        ids.insert(133);
    } else {
        ids.insert({53, 54, 134});
    }
    return ids;
}

std::unique_ptr<audio::System> loadBank(const std::string& bank, const std::shared_ptr<audio::SampleCache>& cache)
{
    // The system starts without banks, and the cache is set before the pair is loaded so that
    // loading can use it. A failed load is reported but the system is still returned, as ASSERT
    // macros cannot be used in a function that returns a value.
    auto system = makeSystem(Banks::None);
    system->setSampleCache(cache);
    std::string error;
    EXPECT_TRUE(loadPair(*system, kAudioDir + bank, &error)) << error;
    return system;
}

audio::EventInstance play(audio::System& system, const char* path, Recorder& recorder)
{
    audio::EventInstance instance = system.getEvent(path).createInstance();
    // Attached before start, so that markers at position 0 are recorded too. Several instances may
    // share one recorder.
    recorder.attach(instance, audio::CallbackTimelineMarker | audio::CallbackTimelineBeat);
    instance.start();
    return instance;
}

// The marker language the game reads: keywords, chord letters and commands with numbers.
bool followsGrammar(const std::string& name)
{
    // Static, so the pattern is compiled once. regex_match has to cover the whole name, so
    // "sq:d:2" passes while "sq:d:2," does not.
    static const std::regex grammar(
        "x|o|a|b|c|track-complete|(changeSpeed|cs)(:(from|to|on|off|x))?|(showLevelChange|slc)(:(on|off))?|"
        "o:pr:-?[0-9]+(\\.[0-9]+)?|o:[abc]:[A-Za-z-]+(,[A-Za-z-]+)*|ox:[abc]|sq:x|sq:d:[0-9]+(,[0-9]+)*|"
        "sq:e:[A-Za-z-]+|sq:q:[0-9]+|startBeat:[0-9]+(,[0-9]+)*");
    return std::regex_match(name, grammar);
}

// Mixes an event alone for its whole length (or `seconds` of a loop) and gives the loudest sample.
float peakOf(audio::System& system, const std::string& path, double seconds, float level = 1)
{
    audio::EventInstance instance = system.getEvent(path).createInstance();
    instance.setParameterByName("Level", level);
    instance.start();
    std::vector<float> out(static_cast<std::size_t>(frames(seconds)) * 2);
    system.advance(frames(seconds), out.data());
    // Silences the event at once, so that a loop or a long track does not sound into the next
    // event measured on the same system.
    instance.stop(audio::StopMode::Immediate);
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::abs(s));
    return peak;
}
}  // namespace

// Every case loads some of the same banks: they are decoded once for the suite.
class AudioGeneratedBanks : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite and the teardown after the
    // last, hence the static cache.
    static void SetUpTestSuite() { sampleCache = std::make_shared<audio::SampleCache>(); }
    static void TearDownTestSuite() { sampleCache.reset(); }

    static std::unique_ptr<audio::System> load(const std::string& bank) { return loadBank(bank, sampleCache); }

    static inline std::shared_ptr<audio::SampleCache> sampleCache;
};

TEST_F(AudioGeneratedBanks, EachBankHoldsExactlyItsIds)
{
    std::vector<std::string> banks = {"TilvanSFX", "Tilvan"};
    banks.insert(banks.end(), std::begin(kTempoBanks), std::end(kTempoBanks));
    for (const std::string& bank : banks) {
        SCOPED_TRACE(bank);
        auto system = load(bank);
        const std::set<int> ids = idsOf(bank);
        // A set, because two ids can share one event name and the bank then holds a single event
        // for both.
        std::set<std::string> names;
        for (int id = sound::kFirstId; id <= sound::kLastId; ++id) {
            const char* name = sound::eventName(id);
            if (!name)
                continue;
            const bool present = system->getEvent(std::string("event:/") + name).isValid();
            // Works both ways: an expected id that is missing fails, and so does a present one
            // that idsOf does not list.
            EXPECT_EQ(present, ids.count(id) == 1) << id << " " << name;
            if (present)
                names.insert(name);
        }
        // Nothing else is in the bank ("c-touchBegan" stands for 59 and 60 both); loading the
        // bank again hands back the loaded one.
        const audio::Bank loaded = system->loadBankFile(kAudioDir + bank + ".bank");
        EXPECT_EQ(static_cast<std::size_t>(loaded.getEventCount()), names.size());
    }
}

TEST_F(AudioGeneratedBanks, SoundsFitTheirRoles)
{
    // One bank for each of the three id sets that idsOf knows.
    for (const char* bank : {"TilvanSFX", "Tilvan", "Tandril1Tempo"}) {
        SCOPED_TRACE(bank);
        auto system = load(bank);
        for (int id : idsOf(bank)) {
            const std::string path = std::string("event:/") + sound::eventName(id);
            const audio::EventDescription event = system->getEvent(path);
            const bool loops = id == 55 || id == 109 || id == 112 || id == 133;
            const bool music = id == 53 || id == 54 || id == 133 || id == 55;
            if (id == 134)
                continue;
            EXPECT_EQ(event.isLooping(), loops || id == 54) << path;
            if (!music && !loops) {
                EXPECT_LT(event.getLengthMs(), id == 18 ? 4000 : 2000) << path;
            }
            // Every sound peaks at -1 dBFS or below, the music with all its layers on.
            const double seconds = music ? 12 : std::max(0.2, event.getLengthMs() / 1000.0);
            const float peak = peakOf(*system, path, seconds, 3);
            // The limit is -1 dBFS as a sample value, 10^(-1/20) = 0.891. The lower bound catches
            // an event that is silent, which would pass the upper one.
            EXPECT_LE(peak, 0.891f) << path;
            EXPECT_GT(peak, 0.05f) << path;
        }
    }
}

TEST_F(AudioGeneratedBanks, TempoTracksKeepTheirFormAndMarkers)
{
    for (std::size_t t = 0; t < std::size(kTempoBanks); ++t) {
        SCOPED_TRACE(kTempoBanks[t]);
        auto system = load(kTempoBanks[t]);
        // At 120 beats per minute a beat is 0.5 s, so the finite track must last 384 * 0.5 = 192 s
        // and the infinite one 80 s, each to within 1 ms.
        const double beat = 60.0 / kTempos[t];
        EXPECT_NEAR(system->getEvent("event:/track-finite").getLengthMs(), 384 * beat * 1000, 1);
        EXPECT_NEAR(system->getEvent("event:/track-infinite").getLengthMs(), 160 * beat * 1000, 1);
        EXPECT_TRUE(system->getEvent("event:/track-finite").hasParameter("GameFilterPct"));
        EXPECT_TRUE(system->getEvent("event:/track-finite").hasParameter("Level"));

        Recorder recorder;
        play(*system, "event:/setupEvents", recorder);
        audio::EventInstance finite = play(*system, "event:/track-finite", recorder);
        // Half a second past the last beat, so the track has ended for certain and all its notes
        // are in.
        system->advance(frames(384 * beat + 0.5));
        EXPECT_EQ(finite.getPlaybackState(), audio::PlaybackState::Stopped);
        std::vector<std::string> setup;
        std::vector<int> levelChanges;
        // Stays -1 if the marker never comes, which fails the position check at the end.
        int complete = -1;
        int beats = 0;
        for (const Note& note : recorder.take()) {
            if (note.type == audio::CallbackTimelineBeat) {
                ++beats;
                continue;
            }
            EXPECT_TRUE(followsGrammar(note.marker)) << note.marker;
            // Keeps the commands with arguments that sit at the very start. Plain keywords have no
            // colon, and "slc:on" is left out by name.
            if (note.positionMs == 0 && note.marker.find(':') != std::string::npos && note.marker != "slc:on")
                setup.push_back(note.marker);
            if (note.marker == "slc")
                levelChanges.push_back(note.positionMs);
            if (note.marker == "track-complete")
                complete = note.positionMs;
        }
        EXPECT_EQ(beats, 384);
        EXPECT_EQ(setup, (std::vector<std::string>{"startBeat:1,3", "o:pr:50", "o:a:c-match,c-anyMatch",
                                                   "o:b:c-matchMultiple,c-matchRow", "sq:d:2", "sq:e:c-touchMove"}));
        // A change falls every 16 beats except at the start: 384 / 16 = 24 sections, so 23
        // changes. At 120 beats per minute the first is at 8 s and the last at 184 s.
        ASSERT_EQ(levelChanges.size(), 23u);
        for (std::size_t i = 0; i < levelChanges.size(); ++i)
            EXPECT_NEAR(levelChanges[i], (i + 1) * 16 * beat * 1000, 1);
        EXPECT_NEAR(complete, 383 * beat * 1000, 1);
    }
}

TEST_F(AudioGeneratedBanks, TheInfiniteTrackLoopsAfterItsIntroWithoutEnding)
{
    auto system = load("Tilvan2Tempo");
    Recorder recorder;
    audio::EventInstance track = play(*system, "event:/track-infinite", recorder);
    system->advance(frames(100));  // 20 s of intro and loop, then 64 s of loop region and more
    EXPECT_EQ(track.getPlaybackState(), audio::PlaybackState::Playing);
    std::vector<int> levelChanges;
    for (const Note& note : recorder.take()) {
        EXPECT_NE(note.marker, "track-complete");
        if (note.marker == "slc")
            levelChanges.push_back(note.positionMs);
    }
    // Bars 5, 9 ... 37 and then 9, 13 ... again: every 8 s.
    ASSERT_GE(levelChanges.size(), 12u);
    // Notes carry the timeline position, not the time mixed. Entries 0 to 8 run from 8000 to
    // 72000; the next comes after 80 s of mixing, when the track has jumped back and reads 16000.
    EXPECT_EQ(levelChanges[9], 16000);  // bar 9 again after bar 37's 72 s
}

TEST_F(AudioGeneratedBanks, LevelAddsLayersToTheMusic)
{
    auto system = load("Quillon1Tempo");
    // Sums the squares of the first 10 s. Each call plays a new instance from the start and stops
    // it at once afterwards, so the three sums cover the same music and differ by the level alone.
    auto energy = [&](float level) {
        audio::EventInstance track = system->getEvent("event:/track-finite").createInstance();
        track.setParameterByName("Level", level);
        track.start();
        std::vector<float> out(static_cast<std::size_t>(frames(10)) * 2);
        system->advance(frames(10), out.data());
        track.stop(audio::StopMode::Immediate);
        double sum = 0;
        for (float s : out)
            sum += static_cast<double>(s) * s;
        return sum;
    };
    const double one = energy(1);
    const double two = energy(2);
    const double three = energy(3);
    // Each step must add over 5 % of energy, so a layer that is missing or nearly silent fails.
    EXPECT_GT(two, one * 1.05);
    EXPECT_GT(three, two * 1.05);
}
