/*
 * Drives the audio system through its handles, mostly with offline output, where sound time passes
 * only when a test calls advance with a count of sample frames. The usual path is to make a
 * system, load an events bank and the strings bank that gives its events their paths, look an
 * event up by path, then create and start an instance. Several tests unload or refuse a bank on
 * the way and check what the handles, the bank count and the error text say afterwards. The device
 * test is the exception: there real time drives the mix, so it waits instead of advancing.
 */
#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleWriter.h"
#include "tests/engine/renderer/gl/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/HangGuard.h"
#include "tests/support/ScratchRoot.h"

using namespace audiotest;
using audio::PlaybackState;

namespace {
// The test bank's events. The counts of 5 expected from getEventCount in the tests below have to
// change together with this list.
const char* kPaths[] = {"event:/beep", "event:/hum", "event:/track-finite", "event:/track-infinite",
                        "event:/setup"};
}

TEST(AudioSystem, BankPairLoadsAndResolvesEveryPath)
{
    auto system = makeSystem();
    EXPECT_EQ(system->getBankCount(), 2);
    for (const char* path : kPaths)
        EXPECT_TRUE(system->getEvent(path).isValid()) << path;
    // A failed lookup gives back an invalid handle. The path must match whole, so the bare name
    // "beep" without its "event:/" prefix finds nothing either.
    EXPECT_FALSE(system->getEvent("event:/no-such-event").isValid());
    EXPECT_FALSE(system->getEvent("beep").isValid());
    EXPECT_EQ(system->getEvent("event:/beep").getLengthMs(), 250);
    EXPECT_TRUE(system->getEvent("event:/hum").isLooping());
    EXPECT_FALSE(system->getEvent("event:/beep").isLooping());
}

TEST(AudioSystem, EventsNeedTheirStringsBank)
{
    auto system = makeSystem(Banks::EventsOnly);
    EXPECT_FALSE(system->getEvent("event:/beep").isValid());

    // The strings bank arrives second here, and the path resolves at once: the events bank needs
    // no reload to get its names.
    audio::Bank strings = system->loadBankFile(stringsPath());
    ASSERT_TRUE(strings.isValid());
    EXPECT_EQ(strings.getEventCount(), 5);
    EXPECT_TRUE(system->getEvent("event:/beep").isValid());

    // Taking the strings bank away takes the paths with it, though the events bank is still
    // loaded. The handle is spent after the first unload, so a second one reports false.
    EXPECT_TRUE(strings.unload());
    EXPECT_FALSE(system->getEvent("event:/beep").isValid());
    EXPECT_FALSE(strings.unload());
}

// Handles may outlive what they name: once the bank is gone, calls on its bank, event and instance
// handles must answer with a plain failure or Stopped.
TEST(AudioSystem, UnloadingABankReleasesItsEventsAndInstances)
{
    auto system = makeSystem(Banks::None);
    audio::Bank bank = system->loadBankFile(bankPath());
    ASSERT_TRUE(system->loadBankFile(stringsPath()).isValid());
    ASSERT_TRUE(bank.isValid());
    EXPECT_EQ(bank.getPath(), bankPath());
    EXPECT_EQ(bank.getEventCount(), 5);
    EXPECT_EQ(system->loadBankFile(bankPath()).id(), bank.id()) << "the same bank twice is the one bank";
    EXPECT_EQ(system->getBankCount(), 2);

    audio::EventDescription beep = system->getEvent("event:/beep");
    // One instance is started and the other is left idle, because the unload has to release both
    // kinds, not just what the mixer is playing.
    audio::EventInstance playing = beep.createInstance();
    audio::EventInstance idle = system->getEvent("event:/track-finite").createInstance();
    ASSERT_TRUE(playing.start());
    // 100 frames are about 2 ms at 48 kHz, far less than the beep's 250 ms, so the instance is
    // still in the mix when its bank goes.
    system->advance(100);
    // The system counts the instances of all events, the description just those of its own event.
    EXPECT_EQ(system->getInstanceCount(), 2);
    EXPECT_EQ(beep.getInstanceCount(), 1);

    EXPECT_TRUE(bank.unload());
    EXPECT_FALSE(bank.isValid());
    EXPECT_EQ(system->getBankCount(), 1);
    EXPECT_EQ(system->getInstanceCount(), 0);
    EXPECT_FALSE(playing.isValid());
    EXPECT_FALSE(idle.isValid());
    EXPECT_EQ(playing.getPlaybackState(), PlaybackState::Stopped);
    EXPECT_FALSE(playing.start());
    EXPECT_FALSE(beep.isValid());
    EXPECT_FALSE(beep.createInstance().isValid());
    EXPECT_FALSE(system->getEvent("event:/beep").isValid());
    // The mix must still run after a playing instance was taken out of it.
    EXPECT_TRUE(system->advance(frames(0.1)));

    EXPECT_TRUE(system->loadBankFile(bankPath()).isValid()) << "a bank can come back";
    // The strings bank stayed loaded throughout, so the path works again as soon as the events
    // bank is back.
    EXPECT_TRUE(system->getEvent("event:/beep").createInstance().start());
}

TEST(AudioSystem, BadBankFilesFailCleanly)
{
    const std::string dir = tilvan::test::scratchRoot() + "/audio-bad-banks";
    std::filesystem::create_directories(dir);
    {
        // The streams without a name close at the end of their statement, so each file is complete
        // on disk before a load opens it.
        std::ofstream(dir + "/garbage.bank") << "this is not a zip archive";
        std::ifstream in(bankPath(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A zip archive keeps its directory at the end, so the first half of a good bank begins
        // like an archive but has lost the list of its entries.
        std::ofstream(dir + "/truncated.bank", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ofstream(dir + "/empty.bank");
    }
    const char* files[] = {"missing.bank", "garbage.bank", "truncated.bank", "empty.bank"};
    // Starts with one bank loaded, so the count of 1 after the loop shows both that the failed
    // loads added nothing and that they left the loaded bank alone.
    auto system = makeSystem(Banks::EventsOnly);
    for (const char* file : files) {
        // A fresh string for each file, so that the message of the previous failure cannot satisfy
        // the check.
        std::string error;
        EXPECT_FALSE(system->loadBankFile(dir + "/" + file, &error).isValid()) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
    EXPECT_EQ(system->getBankCount(), 1);

    // A system that was created but not initialised refuses to load or advance, even with a good
    // bank.
    auto uninitialised = audio::System::create();
    EXPECT_FALSE(uninitialised->loadBankFile(bankPath()).isValid());
    EXPECT_FALSE(uninitialised->advance(10));
}

TEST(AudioSystem, FormatAndInitialisationRules)
{
    auto system = audio::System::create();
    EXPECT_FALSE(system->setSoftwareFormat(100, audio::SpeakerMode::Stereo, 0));
    // A rate of 0 leaves the choice to the system, which then reports 48000, while a rate of 100
    // is refused outright.
    EXPECT_TRUE(system->setSoftwareFormat(0, audio::SpeakerMode::Surround51, 0));
    EXPECT_EQ(system->getSampleRate(), 48000);
    // A refused initialize does not use up the system: the next call with 16 succeeds. From then
    // on both a second initialize and a change of format are refused.
    EXPECT_FALSE(system->initialize(0, audio::OutputMode::Offline));
    EXPECT_TRUE(system->initialize(16, audio::OutputMode::Offline));
    EXPECT_FALSE(system->initialize(16, audio::OutputMode::Offline));
    EXPECT_FALSE(system->setSoftwareFormat(24000, audio::SpeakerMode::Stereo, 0));
    EXPECT_EQ(system->getOutputName(), "offline");
}

TEST(AudioSystem, AskingFor51SaysTheMixIsStereo)
{
    for (const auto mode : {audio::SpeakerMode::Surround51, audio::SpeakerMode::Stereo}) {
        // The capture begins before the system exists and is new for each mode, so it holds all
        // that creating and initialising log. The whole text is compared, so an extra line fails
        // the test as well.
        engine::test::LogCapture log;
        auto system = audio::System::create();
        ASSERT_TRUE(system->setSoftwareFormat(0, mode, 0));
        ASSERT_TRUE(system->initialize(8, audio::OutputMode::Offline));
        EXPECT_EQ(log.getText(), mode == audio::SpeakerMode::Surround51
                                     ? "audio: 5.1 output was asked for; the mix is stereo\n"
                                     : "");
    }
}

TEST(AudioSystem, SuspendedMixerDoesNotAdvance)
{
    auto system = makeSystem();
    audio::EventInstance beep = system->getEvent("event:/beep").createInstance();
    beep.start();
    system->mixerSuspend();
    EXPECT_TRUE(system->isMixerSuspended());
    // A full second would have played the 250 ms beep to its end, so a position of 0 shows that
    // nothing moved. After the resume 0.1 s gives exactly 100 ms: the suspended second is not made
    // up.
    EXPECT_FALSE(system->advance(frames(1)));
    EXPECT_EQ(beep.getTimelinePosition(), 0);
    system->mixerResume();
    EXPECT_TRUE(system->advance(frames(0.1)));
    EXPECT_EQ(beep.getTimelinePosition(), 100);
}

TEST(AudioSystem, DeviceOutputOrTheNullOutputKeepsTime)
{
    // SDL's silent "dummy" driver stands for a sound card; a driver that does not exist for a
    // machine without one, where the mix falls back to the null output.
    const struct {
        const char* driver;
        const char* output;
    } cases[] = {{"dummy", "sdl"}, {"no-such-driver", "null"}};
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. After
    // that the pointer is tested for null alone, which tells a variable that was unset from one to
    // restore.
    const std::string saved = old ? old : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // The driver is chosen while initialize opens the device, so the variable is set just
        // before it and put back straight after, ahead of the checks that could end the test.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        auto system = audio::System::create();
        ASSERT_TRUE(system->initialize(8, audio::OutputMode::Device));
        old ? setenv("SDL_AUDIODRIVER", saved.c_str(), 1) : unsetenv("SDL_AUDIODRIVER");
        EXPECT_EQ(system->getOutputName(), c.output);

        ASSERT_TRUE(system->loadBankFile(bankPath()).isValid());
        ASSERT_TRUE(system->loadBankFile(stringsPath()).isValid());
        audio::EventInstance beep = system->getEvent("event:/beep").createInstance();
        beep.start();
        // 250 ms of sound, played by the device's own thread.
        tilvan::test::stepUntil([&beep] { return beep.getPlaybackState() == PlaybackState::Stopped; }, [] {},
                                std::chrono::milliseconds(10));
        EXPECT_EQ(beep.getPlaybackState(), PlaybackState::Stopped);

        system->mixerSuspend();
        // Starting is allowed while the mixer is suspended; the instance then waits at position 0.
        beep.start();
        // A real sleep, since the mix runs on its own clock here: were it not suspended, 100 ms
        // would show in the position.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(beep.getTimelinePosition(), 0) << "a suspended mixer stands still";
        system->mixerResume();
    }
}

TEST(AudioSystem, DecodedSampleMemoryIsCappedPerBankAndForAllBanks)
{
    // Four seconds of mono at 8 kHz decode to 375 KiB of 16-bit frames at 48 kHz.
    for (const char* file : {"caps/one.wav", "caps/two.wav", "caps/three.wav"})
        writeTone(file, 4.0, 8000);
    // Builds a bank with events name0, name1 and so on, each with a sample of its own, and returns
    // the stem to which ".bank" and ".strings.bank" are added. The same three tone files serve all
    // the banks.
    const auto pair = [](const std::string& name, int samples) {
        std::string events;
        for (int i = 0; i < samples; ++i)
            events += std::string(i ? "," : "") + R"({"path": "event:/)" + name + std::to_string(i) +
                      R"(", "sample": "caps/)" + (i == 0 ? "one" : i == 1 ? "two" : "three") + R"(.wav"})";
        return buildBank(R"({"name": ")" + name + R"(", "events": [)" + events + "]}");
    };
    const std::string three = pair("CapsThree", 3), first = pair("CapsFirst", 2), second = pair("CapsSecond", 2),
                      third = pair("CapsThird", 2);
    auto system = makeSystem(Banks::None);
    // 1 MiB for one bank and 2 MiB for all. A sample decodes to 4 x 48000 x 2 = 384,000 bytes, so
    // two fit in a bank (768,000 of 1,048,576) and three do not (1,152,000).
    system->setSampleMemoryLimits(1 << 20, 2 << 20);
    std::string error;

    EXPECT_FALSE(system->loadBankFile(three + ".bank", &error).isValid());
    EXPECT_EQ(error, three + ".bank: its samples decode to more than the 1 MB one bank may take");

    // Two banks of two samples come to 1,536,000 bytes, within the 2,097,152 for all; a third
    // would make 2,304,000. It is refused although it names the same tone files, so samples are
    // counted for each bank that holds them.
    audio::Bank loaded = system->loadBankFile(first + ".bank", &error);
    ASSERT_TRUE(loaded.isValid()) << error;
    ASSERT_TRUE(system->loadBankFile(first + ".strings.bank", &error).isValid()) << error;
    ASSERT_TRUE(loadPair(*system, second, &error)) << error;
    EXPECT_FALSE(system->loadBankFile(third + ".bank", &error).isValid());
    EXPECT_EQ(error, third + ".bank: with it the samples of the loaded banks would take more than 2 MB");
    // Strings banks count as banks too: two pairs make 4.
    EXPECT_EQ(system->getBankCount(), 4) << "nothing loaded before is lost";
    EXPECT_TRUE(system->getEvent("event:/CapsFirst1").createInstance().start());

    // Unloading gives its 768,000 bytes back, so the bank refused a moment ago now fits.
    ASSERT_TRUE(loaded.unload());
    EXPECT_TRUE(system->loadBankFile(third + ".bank", &error).isValid()) << error;
}

TEST(AudioSystem, SixKilobytesOfLowRateSamplesAreRefusedBeforeDecoding)
{
    // Twenty minutes of silence at 1 kHz packs into a few kilobytes of FLAC and would decode to
    // 440 MiB at 48 kHz: three of them go far beyond what a bank may take.
    std::string error;
    const std::string flac = bankDir() + "/caps/long-silence.flac";
    // 1190 seconds at 1 kHz, just under the twenty minutes. Silence is what lets FLAC pack so long
    // a sample so small.
    ASSERT_TRUE(audio::SampleWriter::write(flac, std::vector<float>(1000 * 1190), 1, 1000,
                                           audio::SampleWriter::Format::Flac, error))
        << error;
    std::ifstream in(flac, std::ios::binary);
    // The one FLAC file is read back as bytes and put into the archive three times under different
    // names, so the bank has three samples to decode.
    const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string events;
    for (const char* name : {"a", "b", "c"})
        events += std::string(*name == 'a' ? "" : ",") + R"({"id": ")" + name + R"(", "sample": "samples/)" +
                  name + R"(.flac"})";
    const std::string path = bankDir() + "/caps/Hostile.bank";
    writeArchive(path, {{"bank.json", R"({"format": "tilvan-bank", "version": 1, "name": "Hostile", "events": [)" +
                                          events + "]}"},
                        {"samples/a.flac", sample},
                        {"samples/b.flac", sample},
                        {"samples/c.flac", sample}});
    // Under 16 KiB on disk, so the size of the file gives no hint of what it decodes to; the limit
    // has to be worked out from the samples' lengths.
    EXPECT_LT(std::filesystem::file_size(path), 16u << 10);

    // No limits are set on this system, so the default applies, and the message gives it in whole
    // MB, hence the shift by 20.
    auto system = makeSystem(Banks::Both);
    EXPECT_FALSE(system->loadBankFile(path, &error).isValid());
    EXPECT_EQ(error, path + ": its samples decode to more than the " +
                         std::to_string(audio::System::kDefaultBankSampleBytes >> 20) + " MB one bank may take");
    EXPECT_EQ(system->getBankCount(), 2);
}

TEST(AudioSystem, AHalfLoadedPairLoadsWholeTheNextTime)
{
    // A pair whose strings bank failed keeps its bank loaded; loading the pair again gets the
    // loaded bank back, as already loaded, and then the strings bank.
    const std::string dir = tilvan::test::scratchRoot() + "/audio-half-pair";
    // Clears what an earlier run left behind: a leftover strings bank would make the load that has
    // to fail succeed, and copy_file throws when its target exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(bankPath(), dir + "/TestBank.bank");
    auto system = makeSystem(Banks::None);
    audio::LoadResult result{};
    std::string error;
    const audio::Bank bank = system->loadBankFile(dir + "/TestBank.bank", &error, &result);
    ASSERT_TRUE(bank.isValid()) << error;
    EXPECT_EQ(result, audio::LoadResult::Loaded);
    // The strings bank is not in the folder yet, so this half of the pair fails while the first
    // bank stays loaded.
    EXPECT_FALSE(system->loadBankFile(dir + "/TestBank.strings.bank", &error, &result).isValid());
    EXPECT_EQ(result, audio::LoadResult::Failed);

    std::filesystem::copy_file(stringsPath(), dir + "/TestBank.strings.bank");
    const audio::Bank again = system->loadBankFile(dir + "/TestBank.bank", &error, &result);
    EXPECT_TRUE(again.isValid());
    EXPECT_EQ(again.id(), bank.id());
    EXPECT_EQ(result, audio::LoadResult::AlreadyLoaded);
    // The error text is filled in here although the returned bank is valid, so a caller has to
    // judge by the handle or the result, not by whether the text is empty.
    EXPECT_EQ(error, dir + "/TestBank.bank is already loaded");
    EXPECT_TRUE(system->loadBankFile(dir + "/TestBank.strings.bank", &error, &result).isValid()) << error;
    EXPECT_EQ(result, audio::LoadResult::Loaded);
    EXPECT_EQ(system->getBankCount(), 2);
    EXPECT_TRUE(system->getEvent("event:/beep").createInstance().start());
}
