/*
 * Checks an audio manager and the sound layer beneath it, with the layer in offline mode so that
 * the tests decide how much sound is mixed and when. Some tests step whole frames through the
 * frame helper and let a real track raise its beats and markers; others hand beats and markers to
 * the manager themselves. What arrives through the event callback takes effect at the next update,
 * while a direct handleMarker call acts at once. Tempo tests must set the mode before loading,
 * because the mode picks the bank at load time.
 */
#include "game/app/AudioManager.h"

#include "game/app/audio/BankBuilder.h"
#include "game/app/audio/SampleCache.h"
#include "game/app/audio/SampleWriter.h"
#include "game/app/audio/System.h"

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "tests/support/ScratchRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// At 48000 samples a second one such frame is 800 samples, a whole number, so repeated frames add
// up to exact seconds without drift.
constexpr float kDt = 1.0f / 60.0f;
constexpr int kRate = 48000;  // the layer's rate when the output's own is asked for

const std::string kResources = TILVAN_RESOURCES_DIR;

// A folder of its own per test, standing in for the writable data folder; in the process's
// scratch folder, so no other test process shares it and none is left behind.
fs::path freshDir(const std::string& name)
{
    // Cleared before use so that a second run within one process starts empty. Names must differ
    // between callers, as a repeated name wipes the folder the first caller still uses.
    const fs::path dir = fs::path(tilvan::test::scratchRoot()) / ("audio-manager-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The writable folder is passed with a closing slash and the resources folder without one, the
// form in which the tests add "/audio/" to it. Without a cache passed in, the setup carries a null
// one.
AudioManager::Setup offlineSetup(const fs::path& writable, const std::string& resources = kResources,
                                 std::shared_ptr<audio::SampleCache> cache = nullptr)
{
    return {writable.string() + "/", resources, audio::OutputMode::Offline, std::move(cache)};
}

// Mixes one frame's worth of sound and runs the manager's frame, as the board scene does.
void frame(AudioManager& manager, float dt = kDt)
{
    // Sound is mixed first, so that the beats and markers it raises are taken up by the update of
    // the same frame. The other order would show them a frame late.
    manager.system().advance(static_cast<std::int64_t>(std::lround(dt * kRate)));
    manager.update(dt);
}

float parameter(const audio::EventInstance& instance, const char* name)
{
    // Minus one is what comes back if the lookup leaves the value untouched. The start-values test
    // also uses it as the parameters' default, so there it reads as "not set".
    float value = -1;
    instance.getParameterByName(name, value);
    return value;
}

// Feeds the manager a beat as the mixing thread would.
void deliverBeat(AudioManager& manager, int bar, int beatNumber, float tempo)
{
    // The carrier need not be the music that is playing. The callback is static and finds its
    // manager through the instance's user data, which therefore has to be set before the call.
    // Call this after a tempo bank is loaded, and update the manager afterwards to see the effect.
    audio::EventInstance carrier = manager.getMusicInstance(54);
    carrier.setUserData(&manager);
    const audio::TimelineBeatInfo info{bar, beatNumber, 0, tempo, 4, 4};
    AudioManager::onFmodEvent(audio::CallbackTimelineBeat, carrier, &info);
}

// Each test gets its own manager, which has the SFX pair loaded from construction and no game pair
// until the test asks for one.
class AudioManagerTest : public ::testing::Test {
protected:
    // Most cases load a track's bank, whose decoding is most of their time: the decoded samples
    // are kept for the suite.
    static void SetUpTestSuite() { sampleCache = std::make_shared<audio::SampleCache>(); }
    // Runs after the last test's manager is destroyed, so this lets go of the suite's own hold on
    // the samples.
    static void TearDownTestSuite() { sampleCache.reset(); }

    static inline std::shared_ptr<audio::SampleCache> sampleCache;
    // Must stay declared above the manager: members are built in declaration order, and the
    // manager's setup reads this path.
    fs::path writable = freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    AudioManager manager{offlineSetup(writable, kResources, sampleCache)};

    // Brings the manager to the state the tempo tests start from. The mode is set first because
    // reloadBanks reads it to choose the track's bank; the final check stops a missing bank from
    // passing as silence.
    void tempoRun(const std::string& base)
    {
        manager.setTempoMode(true);
        manager.reloadBanks(base);
        ASSERT_FALSE(manager.getGameBankName().empty());
    }
};

// A small resources folder of our own: a bank pair whose events are named by the description.
std::string buildResources(const std::string& name, const std::string& bank, const std::string& events)
{
    // The folder returned is the resources root; the banks go into its "audio" subfolder, while
    // the sample stays in the root, where the description's bare "tone.wav" is looked up.
    const fs::path dir = freshDir(name);
    fs::create_directories(dir / "audio");
    std::string error;
    // 2400 mono samples at 24000 a second make a tone of a tenth of a second.
    std::vector<float> tone(2400);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.3f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in
    // a function that returns a string.
    EXPECT_TRUE(audio::SampleWriter::write((dir / "tone.wav").string(), tone, 1, 24000,
                                           audio::SampleWriter::Format::Wav, error))
        << error;
    // The event text is pasted in unescaped, so it must be valid JSON objects separated by commas,
    // without the surrounding brackets.
    const std::string description = R"({"name": ")" + bank + R"(", "events": [)" + events + "]}";
    EXPECT_TRUE(audio::BankBuilder::build(description, dir.string(), (dir / "audio").string(), error)) << error;
    return dir.string();
}

}  // namespace

TEST(AudioManagerBanks, FileNamesFollowTheKind)
{
    struct Case {
        const char* base;
        BankKind kind;
        const char* bank;
        const char* strings;
    };
    // The SFX and game kinds ignore the base name, the tempo kind adds "Tempo" to it, and a value
    // outside the enumeration falls back to the bare base name.
    const Case cases[] = {
        {"Whatever", BankKind::sfx, "TilvanSFX.bank", "TilvanSFX.strings.bank"},
        {"Quillon1", BankKind::game, "Tilvan.bank", "Tilvan.strings.bank"},
        {"Tandril1", BankKind::tempo, "Tandril1Tempo.bank", "Tandril1Tempo.strings.bank"},
        {"Odd", static_cast<BankKind>(7), "Odd.bank", "Odd.strings.bank"},
    };
    for (const Case& c : cases) {
        const auto [bank, strings] = AudioManager::getBankFileNames(c.base, c.kind);
        EXPECT_EQ(bank, c.bank);
        EXPECT_EQ(strings, c.strings);
    }
}

TEST_F(AudioManagerTest, BankInTheDataFolderWinsWhileItsStringsComeFromTheResources)
{
    // Only the bank itself is copied, not its strings bank, so the two halves of the pair have to
    // be looked up separately.
    fs::copy_file(kResources + "/audio/Tilvan.bank", writable / "Tilvan.bank");
    const auto [bank, strings] = manager.resolveBankPaths("Tilvan", BankKind::game);
    EXPECT_EQ(bank, (writable / "Tilvan.bank").string());
    EXPECT_EQ(strings, kResources + "/audio/Tilvan.strings.bank");

    // Loading shows that a pair put together from two folders also works, with event 61 found in
    // it.
    manager.reloadBanks("Tilvan");
    EXPECT_EQ(manager.getGameBankName(), "Tilvan.bank");
    EXPECT_TRUE(manager.hasGameEvent(61));
}

TEST_F(AudioManagerTest, TempoModeChoosesTheTrackBankAtTheNextLoadOnly)
{
    EXPECT_EQ(manager.getSfxBankName(), "TilvanSFX.bank");
    EXPECT_EQ(manager.getGameBankName(), "");

    manager.setTempoMode(true);
    EXPECT_EQ(manager.getGameBankName(), "");  // setting the mode loads nothing
    manager.reloadBanks("Quillon1");
    EXPECT_EQ(manager.getGameBankName(), "Quillon1Tempo.bank");
    EXPECT_TRUE(manager.getMusicInstance(53).isValid());

    // Turning the mode off leaves the loaded track bank in place; only the reload below replaces
    // it. Music 53 and 133 tell the two banks apart, since each is valid in just one of them.
    manager.setTempoMode(false);
    EXPECT_EQ(manager.getGameBankName(), "Quillon1Tempo.bank");
    manager.reloadBanks("Quillon1");
    EXPECT_EQ(manager.getGameBankName(), "Tilvan.bank");
    EXPECT_TRUE(manager.getMusicInstance(133).isValid());
    EXPECT_FALSE(manager.getMusicInstance(53).isValid());
}

TEST_F(AudioManagerTest, SwitchingToTheLoadedBankDoesNothingAndNeverTouchesTheSfxPair)
{
    manager.reloadBanks("Tilvan");
    const int banks = manager.system().getBankCount();
    manager.playSoundNow(20, true, -1);  // a kept pop-up sound of the SFX pair
    ASSERT_EQ(manager.getKeptInstances().size(), 1u);
    // Both handles are taken before the switch, so that they can show afterwards which bank's
    // instances survived.
    const audio::EventInstance popUp = manager.getKeptInstances()[0].instance;
    const audio::EventInstance music = manager.getMusicInstance(133);

    // With tempo mode off the base name does not count: "Vesk3" still means Tilvan.bank. A
    // needless reload would invalidate the music handle even though the bank count stayed the
    // same.
    manager.switchGameBank("Vesk3");  // tempo mode off: still Tilvan
    EXPECT_EQ(manager.system().getBankCount(), banks);
    EXPECT_TRUE(music.isValid());

    manager.setTempoMode(true);
    manager.switchGameBank("Vesk3");
    EXPECT_EQ(manager.getGameBankName(), "Vesk3Tempo.bank");
    EXPECT_FALSE(music.isValid());
    EXPECT_EQ(popUp.getPlaybackState(), audio::PlaybackState::Playing);
    EXPECT_EQ(manager.getSfxBankName(), "TilvanSFX.bank");
}

TEST(AudioManagerBanksFaults, AStringsBankThatFailsLeavesNothingOfThePairLoaded)
{
    const fs::path writable = freshDir("strings-fail");
    const std::string resources = buildResources("strings-fail-res", "TilvanSFX",
                                                 R"({"path": "event:/s-button", "sample": "tone.wav"})");
    // The bank file stays and just its strings bank goes, so the first half of the pair can load
    // and has to be taken back when the second fails.
    fs::remove(resources + "/audio/TilvanSFX.strings.bank");
    AudioManager manager(offlineSetup(writable, resources));
    EXPECT_EQ(manager.getSfxBankName(), "");
    EXPECT_EQ(manager.system().getBankCount(), 0);
    // This folder holds no game pair either. Trying three times shows that failed loads do not
    // pile up half-loaded banks.
    for (int attempt = 0; attempt < 3; ++attempt)
        manager.reloadBanks("Tilvan");
    EXPECT_EQ(manager.system().getBankCount(), 0);
    manager.playSoundNow(1, false, -1);
    EXPECT_EQ(manager.system().getInstanceCount(), 0);
}

TEST_F(AudioManagerTest, SfxPairAlonePlaysIdsOneToTwentyEightOnly)
{
    // The range runs past the SFX ids at both ends: -1 and 0 below, 29 to 136 above, where no pair
    // loaded here answers.
    for (int id = -1; id <= 136; ++id) {
        const int before = manager.system().getInstanceCount();
        manager.playSoundNow(id, true, -1);
        const int started = manager.system().getInstanceCount() - before;
        EXPECT_EQ(started, id >= 1 && id <= 28 ? 1 : 0) << id;
    }
}

TEST_F(AudioManagerTest, IdsOfBothPairsStartTwoInstancesAndNamesResolveToTheFirstId)
{
    manager.reloadBanks("Tilvan");
    const int before = manager.system().getInstanceCount();
    // Id 25 has an event in the SFX pair and another in the game pair, and one play starts both.
    manager.playSoundNow(25, true, -1);
    EXPECT_EQ(manager.system().getInstanceCount() - before, 2);
    // Ids 59 and 60 share this name, and the lookup gives the lower one.
    EXPECT_EQ(manager.findSoundId("c-touchBegan"), 59);
    EXPECT_EQ(manager.findSoundId("s-button"), 1);
    EXPECT_EQ(manager.findSoundId("nothing"), sound::kNoSound);

    // Ids 22 to 28 of the SFX pair are its own events: unloading the game pair keeps them.
    manager.setTempoMode(true);
    // The switch replaces Tilvan with a track bank, and the unload then leaves the SFX pair alone.
    // Id 25 must still start from there.
    manager.switchGameBank("Tandril2");
    manager.setTempoMode(false);
    manager.unloadGameBank();
    const int left = manager.system().getInstanceCount();
    manager.update(kDt);
    manager.playSoundNow(25, true, -1);
    EXPECT_GE(manager.system().getInstanceCount(), left + 1);
}

TEST(AudioManagerIds, ABankWithoutAnEventSilencesOnlyItsId)
{
    const fs::path writable = freshDir("missing-event");
    // The bank holds the events of ids 61 and 62 and nothing else, so 68 is a known id without an
    // event. The bank's name is what tempo mode derives from "Quillon1".
    std::string events = R"({"path": "event:/c-match", "sample": "tone.wav"},
                            {"path": "event:/c-anyMatch", "sample": "tone.wav"})";
    const std::string resources = buildResources("missing-event-res", "Quillon1Tempo", events);
    AudioManager manager(offlineSetup(writable, resources));
    manager.setTempoMode(true);
    manager.reloadBanks("Quillon1");
    EXPECT_TRUE(manager.hasGameEvent(61));
    EXPECT_TRUE(manager.hasGameEvent(62));
    EXPECT_FALSE(manager.hasGameEvent(68));
    EXPECT_EQ(manager.findSoundId("c-matchTilvan"), 68);  // the name is known all the same
    const int before = manager.system().getInstanceCount();
    manager.playSoundNow(68, true, -1);
    manager.playSoundNow(61, true, -1);
    EXPECT_EQ(manager.system().getInstanceCount() - before, 1);
}

TEST_F(AudioManagerTest, OneStartPerIdAndFrame)
{
    // The second play falls into the same frame and is dropped; the update opens a new frame, in
    // which the id may start again.
    manager.playSound(5);
    manager.playSound(5);
    EXPECT_EQ(manager.system().getInstanceCount(), 1);
    manager.update(kDt);
    manager.playSound(5);
    EXPECT_EQ(manager.system().getInstanceCount(), 2);
}

// A sound starts with the stored values (and its step of the sequence when it has one), or with
// only the one value it was played with.
TEST(AudioManagerStarts, ASoundStartsWithTheStoredValuesOrOnlyItsOwnParameter)
{
    const fs::path writable = freshDir("start-values");
    std::string parameters;
    // All four parameters default to -1, a value the plays below never pass for a parameter, so
    // anything else read back was set by the manager. The comma goes before every entry but the
    // first.
    for (const char* name : {"Level", "MatchCount", "Sequence", "Pitch"})
        parameters += std::string(parameters.empty() ? "" : ",") + R"({"name": ")" + name +
                      R"(", "min": -1, "max": 10, "default": -1})";
    const std::string events =
        R"({"path": "event:/c-match", "sample": "tone.wav", "parameters": [)" + parameters + "]}";
    const std::string resources = buildResources("start-values-res", "Quillon1Tempo", events);
    AudioManager manager(offlineSetup(writable, resources));
    manager.setTempoMode(true);
    manager.reloadBanks("Quillon1");
    ASSERT_TRUE(manager.hasGameEvent(61));
    manager.setLevel(3);
    manager.setMatchCount(2);
    struct Case {
        const char* what;
        std::function<void()> play;
        float level, matchCount, sequence, pitch;  // -1: left at its default
    };
    const Case cases[] = {
        {"stored", [&] { manager.playSoundNow(61, true, -1); }, 3, 2, -1, -1},
        {"stored with a step", [&] { manager.playSoundNow(61, true, 4); }, 3, 2, 4, -1},
        {"one parameter", [&] { manager.playSoundNowWithParameter(61, "Pitch", true, 0.5f); }, -1, -1, -1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases play id 61, so each gets a frame of its own. The kept list is counted after
        // this update, since the update may drop stopped instances from it.
        manager.update(kDt);
        const std::size_t before = manager.getKeptInstances().size();
        c.play();
        // The list must have grown by exactly one, or the last entry read below would belong to an
        // earlier play.
        ASSERT_EQ(manager.getKeptInstances().size(), before + 1);
        const audio::EventInstance& started = manager.getKeptInstances().back().instance;
        EXPECT_EQ(parameter(started, "Level"), c.level);
        EXPECT_EQ(parameter(started, "MatchCount"), c.matchCount);
        EXPECT_EQ(parameter(started, "Sequence"), c.sequence);
        EXPECT_EQ(parameter(started, "Pitch"), c.pitch);
    }
}

TEST_F(AudioManagerTest, EffectsOffSilenceEverythingOutsideTempoRunsAndOnlyTheSfxIdsInThem)
{
    manager.reloadBanks("Tilvan");
    // Stays off through the tempo part too, since tempoRun changes just the mode and the bank.
    manager.sfxEnabled = false;
    manager.playMusic(133);
    EXPECT_EQ(manager.getMusicInstance(133).getPlaybackState(), audio::PlaybackState::Stopped);
    EXPECT_TRUE(manager.shouldSkipSound(61));

    tempoRun("Tilvan2");
    manager.playMusic(54);
    EXPECT_EQ(manager.getMusicInstance(54).getPlaybackState(), audio::PlaybackState::Playing);
    // These ids lie in the SFX range of 1 to 28; those in the next loop begin at 29, right after
    // it.
    for (int id : {1, 18, 28})
        EXPECT_TRUE(manager.shouldSkipSound(id)) << id;
    for (int id : {29, 53, 61, 134})
        EXPECT_FALSE(manager.shouldSkipSound(id)) << id;
}

TEST_F(AudioManagerTest, TempoPlaysWaitForTheBeatAndTellTheMusicAtOnce)
{
    tempoRun("Tilvan2");
    const audio::EventInstance music = manager.getMusicInstance(53);
    // The two plays are in different frames, so it is not the limit of one start per frame that
    // keeps the pending value at 1: waiting plays of an id are not counted up.
    manager.playSound(40);
    manager.update(kDt);
    manager.playSound(40);
    EXPECT_EQ(parameter(music, "speedChangeBegin"), 1);
    EXPECT_EQ(manager.getPendingBeatSound(40), 1);

    manager.playSound(60);  // "c-touchBegan" is 59's name: no parameter, but queued
    EXPECT_NE(parameter(music, "c-touchBegan"), 1);
    EXPECT_EQ(manager.getPendingBeatSound(60), 1);

    // A frame without a beat goes by first and must leave both plays waiting. The beat then
    // releases them at the update that takes it up.
    manager.update(kDt);
    const int before = manager.system().getInstanceCount();
    deliverBeat(manager, 1, 1, 120);
    manager.update(kDt);
    EXPECT_EQ(manager.system().getInstanceCount() - before, 2);  // 40 once, 60 once
    EXPECT_EQ(manager.getPendingBeatSound(40), 0);
    EXPECT_EQ(manager.getPendingBeatSound(60), 0);
}

TEST_F(AudioManagerTest, KeptInstancesFadeOutAndLeaveOnceStopped)
{
    manager.reloadBanks("Tilvan");
    manager.playSound(112, true);
    ASSERT_EQ(manager.getKeptInstances().size(), 1u);
    frame(manager);
    // With the second argument true the sound fades, so it reads as Stopping and stays in the kept
    // list until the fade is over.
    manager.stopSound(112, true);
    EXPECT_EQ(manager.getKeptInstances()[0].instance.getPlaybackState(), audio::PlaybackState::Stopping);
    // Bounded at 120 frames, two seconds, so that a sound that never ends fails the test instead
    // of hanging it.
    for (int i = 0; i < 120 && !manager.getKeptInstances().empty(); ++i)
        frame(manager);
    EXPECT_TRUE(manager.getKeptInstances().empty());

    // An instance whose bank went away reads as stopped and is dropped too.
    manager.playSound(109, true);
    manager.reloadBanks("Tilvan");
    manager.update(kDt);
    EXPECT_TRUE(manager.getKeptInstances().empty());
}

// Whatever a caller asks for, every looping sound of every bank stops when stopped: a looping
// instance let go at once would sound until its bank unloads. Each id is played the way a
// scene, a widget or a beat plays it, without keeping it; the music through playMusic.
TEST_F(AudioManagerTest, EveryLoopingSoundOfEveryBankEndsWhenItsIdIsStopped)
{
    struct Pair {
        const char* base;
        bool tempo;
    };
    const Pair pairs[] = {{"Tilvan", false}, {"Tilvan2", true}, {"Tilvan", true},   {"Tandril1", true},
                          {"Tandril2", true}, {"Quillon1", true}, {"Vesk3", true}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.base + std::string(pair.tempo ? " tempo" : ""));
        manager.setTempoMode(pair.tempo);
        manager.reloadBanks(pair.base);
        ASSERT_FALSE(manager.getGameBankName().empty());
        // Each id goes through both calls, whether it is music or an effect, so the test needs no
        // list of which sounds loop.
        for (int id = sound::kFirstId; id <= sound::kLastId; ++id) {
            manager.playMusic(id);
            manager.playSoundNow(id, false, -1);
        }
        frame(manager);
        EXPECT_GE(manager.getPlayingLoopCount(), 3) << "the fill loops and the music";
        for (int id = sound::kFirstId; id <= sound::kLastId; ++id)
            manager.stopSound(id, true);
        // Sixty frames give the fades one second to finish before the loops are counted again.
        for (int i = 0; i < 60; ++i)
            frame(manager);
        EXPECT_EQ(manager.getPlayingLoopCount(), 0);
    }
}

TEST_F(AudioManagerTest, PlayingTheLoopTwiceRestartsItAndReplaysTheSetup)
{
    tempoRun("Tilvan2");
    manager.playMusic(54);
    // Thirty frames are half a second, about 500 on the timeline's millisecond scale, hence the
    // bound of 400 below.
    for (int i = 0; i < 30; ++i)
        frame(manager);
    const audio::EventInstance music = manager.getMusicInstance(54);
    const int position = music.getTimelinePosition();
    EXPECT_GT(position, 400);
    EXPECT_EQ(manager.getSequence().pattern, std::vector<int>{2});

    // Opens a new frame before the music is played again. The restart rewinds the same instance,
    // and the setup marker it passes again appends to the pattern instead of replacing it.
    manager.update(kDt);
    manager.playMusic(54);
    frame(manager);
    EXPECT_LT(music.getTimelinePosition(), position);
    EXPECT_EQ(manager.getSequence().pattern, (std::vector<int>{2, 2}));  // "sq:d:2" came again
}

TEST_F(AudioManagerTest, ChordLetterReleasesTheHeldSoundsAsOneEvent)
{
    // The first marker lists the sounds of chord "a", the second sets the threshold to 0 and the
    // bare "o" arms the chords. From then on a beat no longer releases 61.
    tempoRun("Tilvan2");
    for (const char* marker : {"o:a:c-match,c-anyMatch", "o:pr:0", "o"})
        manager.handleMarker(marker);
    manager.playSound(61);
    manager.update(kDt);
    const int before = manager.system().getInstanceCount();
    deliverBeat(manager, 1, 1, 120);
    manager.update(kDt);
    EXPECT_EQ(manager.getPendingBeatSound(61), 1);  // held for the chord
    EXPECT_EQ(manager.system().getInstanceCount(), before);

    // The letter acts at once, without an update: the held play is cleared, one instance starts in
    // its place and the chords are disarmed. That is why the second "a" starts nothing.
    manager.handleMarker("a");
    EXPECT_EQ(manager.getPendingBeatSound(61), 0);
    EXPECT_EQ(manager.system().getInstanceCount(), before + 1);  // "eventA" once
    EXPECT_FALSE(manager.isChordArmed());
    manager.handleMarker("a");
    EXPECT_EQ(manager.system().getInstanceCount(), before + 1);
}

TEST_F(AudioManagerTest, MarkerCommands)
{
    tempoRun("Tilvan2");
    struct Case {
        const char* marker;
        float threshold;
    };
    // The order of the cases matters. 150 and -5 are clamped to 100 and 0, and " 42.5x" is read up
    // to the letter. The last two, no number and one too large for a float, must leave that 42.5
    // standing.
    for (const Case& c : {Case{"o:pr:150", 100}, Case{"o:pr:-5", 0}, Case{"o:pr: 42.5x", 42.5f},
                          Case{"o:pr:abc", 42.5f}, Case{"o:pr:1e99", 42.5f}}) {
        manager.handleMarker(c.marker);
        EXPECT_EQ(manager.getChordThreshold(), c.threshold) << c.marker;
    }

    manager.handleMarker("sq:d:4,4,8");
    manager.handleMarker("sq:d:2");
    manager.handleMarker("sq:d:3,x");  // not a number: the whole command goes
    EXPECT_EQ(manager.getSequence().pattern, (std::vector<int>{4, 4, 8, 2}));

    // Unknown names and repeats are left out and the order of first mention is kept: c-match gives
    // 61, "nothing" and the second c-match give none, s-button gives 1.
    manager.handleMarker("o:b:c-match,nothing,c-match,s-button");
    ASSERT_EQ(manager.getChords().size(), 1u);
    EXPECT_EQ(manager.getChords()[0].soundIds, (std::vector<int>{61, 1}));
    manager.handleMarker("ox:b");
    EXPECT_TRUE(manager.getChords().empty());

    // Beat 2 is registered first, and the two bad commands after it must not remove it; the beat
    // delivered below proves that it still counts.
    manager.handleMarker("startBeat:2");
    manager.handleMarker("startBeat:99999999999");  // out of range: dropped, not thrown
    manager.handleMarker("startBeat:");
    deliverBeat(manager, 1, 2, 120);
    manager.update(kDt);
    EXPECT_TRUE(manager.startBeatHit);
}

TEST_F(AudioManagerTest, EveryMarkerZeroesTheSpeedChangeParameters)
{
    tempoRun("Tilvan2");
    audio::EventInstance music = manager.getMusicInstance(53);
    // The list mixes known commands with a word that is none, since the reset does not depend on
    // what the marker means. Both parameters are raised again on each turn, as the previous marker
    // zeroed them.
    for (const char* marker : {"cs:on", "a", "unknown", "sq:q:2"}) {
        manager.startSpeedChange();
        music.setParameterByName("SpeedChangeB", 50);
        ASSERT_EQ(parameter(music, "SpeedChange"), 100);
        manager.handleMarker(marker);
        EXPECT_EQ(parameter(music, "SpeedChange"), 0) << marker;
        EXPECT_EQ(parameter(music, "SpeedChangeB"), 0) << marker;
    }
}

TEST_F(AudioManagerTest, BeatPeriodUsesTheWholeTempo)
{
    tempoRun("Tilvan2");
    // The fraction is cut off, not rounded: 120.9 counts as 120, and 60 / 120 gives 0.5 s, where
    // 121 would give about 0.496.
    deliverBeat(manager, 1, 1, 120.9f);
    manager.update(0);
    EXPECT_FLOAT_EQ(manager.getBeatPeriod(), 0.5f);
    // A tempo of 0.5 is cut to 0, so the period becomes infinite. The update of 0 seconds takes up
    // the beat without moving time on.
    deliverBeat(manager, 1, 2, 0.5f);
    manager.update(0);
    EXPECT_TRUE(std::isinf(manager.getBeatPeriod()));
    manager.update(1000);  // no division by zero, no beat
}

TEST_F(AudioManagerTest, StartBeatsRaiseTheFlagOnTheirBeatsOnly)
{
    tempoRun("Tilvan2");
    manager.handleMarker("startBeat:1,3");
    for (int b = 1; b <= 4; ++b) {
        deliverBeat(manager, 1, b, 120);
        manager.update(kDt);
        EXPECT_EQ(manager.startBeatHit, b == 1 || b == 3) << b;
        // Lowered by hand so that the hit of beat 1 cannot be read again on beat 2.
        manager.startBeatHit = false;
    }
}

TEST_F(AudioManagerTest, TheFiniteTrackDrivesTheTempoScenesFlags)
{
    tempoRun("Tilvan2");
    manager.playMusic(53);
    std::vector<int> startBeatFrames;
    std::vector<int> levelChangeFrames;
    int completions = 0;
    int completeFrame = -1;
    // The track has 96 bars of four beats at 120 BPM, two seconds a bar, so 192 seconds; the extra
    // 30 frames leave room for the end to show.
    const int frames = 192 * 60 + 30;
    for (int f = 0; f < frames; ++f) {
        frame(manager);
        if (manager.startBeatHit)
            startBeatFrames.push_back(f);
        if (manager.showLevelChangeTrigger)
            levelChangeFrames.push_back(f);
        // This flag is not lowered below, so just the first frame that shows it is recorded, and
        // completions says whether it was seen at all.
        if (manager.trackComplete && completeFrame < 0) {
            completeFrame = f;
            ++completions;
        }
        // Both flags are lowered after being read, so that one raise is recorded in one frame
        // only.
        manager.startBeatHit = false;
        manager.showLevelChangeTrigger = false;
    }
    EXPECT_TRUE(manager.showLevelChangeOn);
    ASSERT_EQ(completions, 1);
    EXPECT_NEAR(completeFrame, 191.5 * 60, 2);  // on the last beat
    // Beats 1 and 3 of every bar: two a bar, a second apart at 120 BPM. The very first downbeat
    // sounds together with the setup's markers, before "startBeat" has named it.
    ASSERT_EQ(startBeatFrames.size(), 96u * 2 - 1);
    for (std::size_t i = 1; i < startBeatFrames.size(); ++i)
        EXPECT_NEAR(startBeatFrames[i] - startBeatFrames[i - 1], 60, 1) << i;
    // "slc" on bars 5, 9, 13 ...: every 8 s from 8 s on, each within one frame.
    ASSERT_GE(levelChangeFrames.size(), 23u);
    // Bar 5 starts after four bars of two seconds, so index 0 is expected at frame 480, index 1 at
    // 960, and index 22, bar 93, at 11040.
    for (std::size_t i = 0; i < levelChangeFrames.size(); ++i)
        EXPECT_NEAR(levelChangeFrames[i], static_cast<int>(i + 1) * 8 * 60, 1) << i;
}

TEST_F(AudioManagerTest, ATempoPlayStartsOnTheNextBeatOfTheMusic)
{
    tempoRun("Tilvan2");
    manager.playMusic(53);
    for (int i = 0; i < 10; ++i)
        frame(manager);  // past the first beat
    manager.playSound(61);
    int startedAt = -1;
    // The start is the frame in which the pending value drops from 1 to 0. Ten frames have gone
    // before, so index f is frame f + 11 of the run and about 19 is expected. If nothing starts,
    // -1 + 11 gives 10 and the check fails.
    for (int f = 0; f < 60 && startedAt < 0; ++f) {
        const int before = manager.getPendingBeatSound(61);
        frame(manager);
        if (before == 1 && manager.getPendingBeatSound(61) == 0)
            startedAt = f;
    }
    // The second beat sounds at 0.5 s, 30 frames in; the play waited for it.
    EXPECT_NEAR(startedAt + 11, 30, 1);
}

TEST_F(AudioManagerTest, RecordsFromAFloodingThreadArriveOnceAndInOrder)
{
    tempoRun("Tilvan2");
    audio::EventInstance carrier = manager.getMusicInstance(54);
    // Set before the thread starts, as the callback running there needs it to find the manager.
    carrier.setUserData(&manager);
    constexpr int kRecords = 2000;
    std::atomic<bool> done{false};
    std::thread flood([&] {
        for (int i = 0; i < kRecords; ++i) {
            // Each marker carries its own number, so a lost, doubled or swapped record shows in
            // the pattern. The string lives for one turn of the loop, so the record cannot rely on
            // the pointer it was given.
            const std::string name = "sq:d:" + std::to_string(i);
            const audio::TimelineMarkerInfo info{name.c_str(), 0};
            AudioManager::onFmodEvent(audio::CallbackTimelineMarker, carrier, &info);
        }
        done = true;
    });
    // Records are taken out here while the other thread is still adding them, which is the overlap
    // under test.
    while (!done)
        manager.update(0);
    flood.join();
    // Picks up records that came in after the last update of the loop but before the flag was
    // seen.
    manager.update(0);
    const std::vector<int>& pattern = manager.getSequence().pattern;
    // Checked before the loop, which would otherwise index past the end if records were lost.
    ASSERT_EQ(pattern.size(), static_cast<std::size_t>(kRecords));
    for (int i = 0; i < kRecords; ++i)
        ASSERT_EQ(pattern[static_cast<std::size_t>(i)], i);
}

TEST_F(AudioManagerTest, InterruptionsSuspendAndResumeTheMixer)
{
    // Interruptions suspend the mixer even with the offline output, unlike the device events
    // further down.
    manager.onAudioInterruption(AudioManager::kInterruptionBegan);
    EXPECT_TRUE(manager.system().isMixerSuspended());
    manager.onAudioInterruption(AudioManager::kInterruptionEnded);
    EXPECT_FALSE(manager.system().isMixerSuspended());

    // The offline output is no sound card: its devices coming and going change nothing, and a
    // capture device never interrupts.
    manager.onAudioDeviceEvent(false, false, 7);
    manager.onAudioDeviceEvent(false, true, 0);
    EXPECT_FALSE(manager.system().isMixerSuspended());
}

TEST_F(AudioManagerTest, DownloadingBanksCompletesOnTheNextFrame)
{
    bool completed = false;
    manager.downloadBanks([&completed] { completed = true; });
    EXPECT_FALSE(completed);
    // It is the director's scheduler that runs the callback, not the manager's own update, so the
    // test has to step the scheduler. The callback refers to a local variable and must therefore
    // run before the test returns.
    engine::Director::getInstance()->getScheduler()->update(kDt);
    EXPECT_TRUE(completed);
}
