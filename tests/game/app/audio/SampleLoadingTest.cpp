#include "AudioTestBank.h"

#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleWriter.h"
#include "tests/engine/renderer/gl/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/ScratchRoot.h"

using namespace audiotest;

namespace {

// A copy of the test pair under its own folder, which a test may change.
std::string copyTestPair(const std::string& folder)
{
    const std::string dir = tilvan::test::scratchRoot() + "/" + folder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(bankPath(), dir + "/TestBank.bank");
    std::filesystem::copy_file(stringsPath(), dir + "/TestBank.strings.bank");
    return dir + "/TestBank";
}

// Damages bytes in the middle of the file, where the samples are, and puts its time back, so
// the file has the size and the time it had.
void damageKeepingSizeAndTime(const std::string& path)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(before.st_size / 2);
        const std::string junk(64, '\x5a');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
}

// The markers heard so far, as "name@ms".
std::vector<std::string> takeMarkers(Recorder& recorder)
{
    std::vector<std::string> markers;
    for (const Note& note : recorder.take())
        markers.push_back(note.marker + "@" + std::to_string(note.positionMs));
    return markers;
}

// The music's first 1.5 seconds from a bank whose samples were loaded at load, and the markers
// heard in them.
struct MusicHeard {
    std::vector<float> mix;
    std::vector<std::string> markers;
};
MusicHeard musicLoadedAtLoad()
{
    auto reference = makeSystem();
    Recorder recorder;
    audio::EventInstance music = reference->getEvent("event:/track-finite").createInstance();
    recorder.attach(music, audio::CallbackTimelineMarker);
    music.start();
    MusicHeard heard{std::vector<float>(static_cast<std::size_t>(frames(1.5)) * 2), {}};
    reference->advance(frames(1.5), heard.mix.data());
    heard.markers = takeMarkers(recorder);
    return heard;
}

// An offline system loading the test pair its way, its loader held before it starts.
std::unique_ptr<audio::System> pairLoadingHeld(audio::SampleLoading loading)
{
    auto system = audio::System::create();
    EXPECT_TRUE(system->setSoftwareFormat(kRate, audio::SpeakerMode::Stereo, 0));
    EXPECT_TRUE(system->initialize(32, audio::OutputMode::Offline));
    system->setSampleLoading(loading);
    system->pauseSampleLoading(true);
    EXPECT_TRUE(loadPair(*system, bankDir() + "/TestBank"));
    return system;
}

std::vector<float> playAlone(audio::System& system, const char* path, double seconds)
{
    audio::EventInstance instance = system.getEvent(path).createInstance();
    instance.start();
    std::vector<float> out(static_cast<std::size_t>(frames(seconds)) * 2);
    system.advance(frames(seconds), out.data());
    instance.stop(audio::StopMode::Immediate);
    instance.release();
    return out;
}

bool silent(const std::vector<float>& mix)
{
    return std::all_of(mix.begin(), mix.end(), [](float s) { return s == 0.0f; });
}

}  // namespace

// A scene entry unloads both pairs and loads them again: the samples of a bank whose file did
// not change come back without the file being read, and only until the next update.
TEST(AudioSampleLoading, AnUnchangedBankReloadedTakesItsSamplesBackWithoutReadingTheFile)
{
    const std::string stem = copyTestPair("audio-kept-reload");
    auto system = makeSystem(Banks::None);
    ASSERT_TRUE(loadPair(*system, stem));
    const std::vector<float> heard = playAlone(*system, "event:/beep", 0.3);
    ASSERT_FALSE(silent(heard));

    ASSERT_TRUE(system->loadBankFile(stem + ".bank").unload());
    ASSERT_TRUE(system->loadBankFile(stem + ".strings.bank").unload());
    damageKeepingSizeAndTime(stem + ".bank");
    std::string error;
    ASSERT_TRUE(loadPair(*system, stem, &error)) << "read again: " << error;
    EXPECT_EQ(playAlone(*system, "event:/beep", 0.3), heard);

    // Kept until the next frame's update; then the file is what counts.
    ASSERT_TRUE(system->loadBankFile(stem + ".bank").unload());
    system->update();
    EXPECT_FALSE(system->loadBankFile(stem + ".bank", &error).isValid());
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST(AudioSampleLoading, AChangedBankIsReadAgain)
{
    const std::string stem = copyTestPair("audio-changed-reload");
    auto system = makeSystem(Banks::None);
    ASSERT_TRUE(loadPair(*system, stem));
    ASSERT_TRUE(system->loadBankFile(stem + ".bank").unload());
    damageKeepingSizeAndTime(stem + ".bank");
    std::filesystem::last_write_time(stem + ".bank",
                                     std::filesystem::last_write_time(stem + ".bank") + std::chrono::seconds(1));
    std::string error;
    EXPECT_FALSE(system->loadBankFile(stem + ".bank", &error).isValid());
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

// Loading in the background, the bank's events are there at once; one started before its
// samples are in holds at the start, silent, and plays from its first frame once they are.
TEST(AudioSampleLoading, AnEventStartedBeforeItsSamplesAreInStartsWhenTheyAre)
{
    const MusicHeard wanted = musicLoadedAtLoad();
    auto system = pairLoadingHeld(audio::SampleLoading::Background);
    const audio::EventDescription track = system->getEvent("event:/track-finite");
    ASSERT_TRUE(track.isValid()) << "the bank is usable at once";
    EXPECT_EQ(track.getLengthMs(), 0);

    Recorder recorder;
    audio::EventInstance instance = track.createInstance();
    recorder.attach(instance, audio::CallbackTimelineMarker);
    ASSERT_TRUE(instance.start());
    std::vector<float> waiting(static_cast<std::size_t>(frames(0.5)) * 2);
    system->advance(frames(0.5), waiting.data());
    EXPECT_TRUE(silent(waiting));
    EXPECT_EQ(instance.getPlaybackState(), audio::PlaybackState::Playing);
    EXPECT_EQ(instance.getTimelinePosition(), 0);
    EXPECT_TRUE(recorder.take().empty());

    system->pauseSampleLoading(false);
    system->flushSampleLoading();
    EXPECT_EQ(track.getLengthMs(), 4000);
    std::vector<float> heard(wanted.mix.size());
    system->advance(frames(1.5), heard.data());
    EXPECT_EQ(heard, wanted.mix);
    const std::vector<std::string> markers = takeMarkers(recorder);
    EXPECT_EQ(markers, wanted.markers);
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.front(), "start@0");

    // A waiting instance that is stopped has made no sound: it stops at once.
    system->pauseSampleLoading(true);
    ASSERT_TRUE(system->loadBankFile(bankDir() + "/TestBank.bank").unload());
    system->update();  // nothing kept for a reload
    ASSERT_TRUE(system->loadBankFile(bankDir() + "/TestBank.bank").isValid());
    audio::EventInstance stopped = system->getEvent("event:/beep").createInstance();
    ASSERT_TRUE(stopped.start());
    ASSERT_TRUE(stopped.stop(audio::StopMode::AllowFadeOut));
    EXPECT_EQ(stopped.getPlaybackState(), audio::PlaybackState::Stopped);
    system->pauseSampleLoading(false);
}

// Loading in the background for a mix on the caller's clock, a sound started before its
// samples are in starts at once all the same: the mix waits for the loader, so it hears what a
// bank loaded at load gives, markers and all, however late the loader is (here held until a
// moment after the mix began).
TEST(AudioSampleLoading, AnAwaitedEventStartsAtOnceHoweverLateItsSamplesCome)
{
    const MusicHeard wanted = musicLoadedAtLoad();
    auto system = pairLoadingHeld(audio::SampleLoading::BackgroundAwaited);
    Recorder recorder;
    audio::EventInstance instance = system->getEvent("event:/track-finite").createInstance();
    recorder.attach(instance, audio::CallbackTimelineMarker);
    ASSERT_TRUE(instance.start());
    std::thread late([&system] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        system->pauseSampleLoading(false);
    });
    std::vector<float> heard(wanted.mix.size());
    system->advance(frames(1.5), heard.data());
    late.join();
    EXPECT_EQ(heard, wanted.mix);
    EXPECT_EQ(takeMarkers(recorder), wanted.markers);
}

// Damage that refuses a bank loading at load is found by the loader in the background: one
// line says so, and the events whose samples it could not load stay silent.
TEST(AudioSampleLoading, ABankDamagedInsideLoadsSilentInTheBackgroundWithOneLine)
{
    const std::string stem = copyTestPair("audio-damaged-background");
    damageKeepingSizeAndTime(stem + ".bank");
    auto system = audio::System::create();
    ASSERT_TRUE(system->setSoftwareFormat(kRate, audio::SpeakerMode::Stereo, 0));
    ASSERT_TRUE(system->initialize(32, audio::OutputMode::Offline));
    system->setSampleLoading(audio::SampleLoading::Background);
    engine::test::LogCapture log;
    std::string error;
    ASSERT_TRUE(loadPair(*system, stem, &error)) << error;
    system->flushSampleLoading();
    ASSERT_EQ(log.getLines().size(), 1u) << log.getText();
    EXPECT_NE(log.getText().find("cannot load sample data: " + stem + ".bank: damaged entry"), std::string::npos)
        << log.getText();
    audio::EventInstance beep = system->getEvent("event:/beep").createInstance();
    ASSERT_TRUE(beep.start());
    std::vector<float> out(static_cast<std::size_t>(frames(0.3)) * 2);
    system->advance(frames(0.3), out.data());
    EXPECT_TRUE(silent(out));
    EXPECT_EQ(beep.getPlaybackState(), audio::PlaybackState::Stopped);
}

namespace {

// A song in the shape of the game's music: a timeline longer than its sound, a loop region
// that runs past the sound's end, a layer switched by a parameter and the music's filter.
std::string buildStreamingBank()
{
    std::vector<float> song(static_cast<std::size_t>(kRate) * 3 * 2);
    for (std::size_t i = 0; i < song.size() / 2; ++i) {
        const double t = static_cast<double>(i) / kRate;
        song[i * 2] = 0.4f * static_cast<float>(std::sin(2 * M_PI * (220 + 60 * t) * t));
        song[i * 2 + 1] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 330 * t + t));
    }
    std::vector<float> layer(static_cast<std::size_t>(kRate * 0.75));
    for (std::size_t i = 0; i < layer.size(); ++i)
        layer[i] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 880 * static_cast<double>(i) / kRate));
    std::string error;
    using Format = audio::SampleWriter::Format;
    std::filesystem::create_directories(bankDir() + "/streamed");
    EXPECT_TRUE(audio::SampleWriter::write(bankDir() + "/streamed/song.ogg", song, 2, kRate, Format::OggVorbis,
                                           error))
        << error;
    EXPECT_TRUE(audio::SampleWriter::write(bankDir() + "/streamed/layer.flac", layer, 1, kRate, Format::Flac, error))
        << error;
    return buildBank(R"({"name": "Streamed", "events": [
        {"path": "event:/song", "sample": "streamed/song.ogg", "tempo": 120, "length": {"beats": 8},
         "loop": {"startBeat": 2, "endBeat": 7},
         "layers": [{"sample": "streamed/layer.flac", "parameter": "Level", "from": 1}],
         "parameters": [{"name": "Level", "min": 0, "max": 3},
                        {"name": "GameFilterPct", "min": 0, "max": 100, "effect": "lowpass"}]},
        {"path": "event:/once", "sample": "streamed/song.ogg"}]})");
}

std::vector<float> playSongAndOnce(double streamFromSeconds, std::size_t& sampleBytes)
{
    static const std::string stem = buildStreamingBank();
    auto system = makeSystem(Banks::None);
    system->setStreamFromSeconds(streamFromSeconds);
    EXPECT_TRUE(loadPair(*system, stem));
    sampleBytes = system->getSampleBytes();
    audio::EventInstance song = system->getEvent("event:/song").createInstance();
    audio::EventInstance once = system->getEvent("event:/once").createInstance();
    song.setParameterByName("Level", 1);
    song.start();
    once.start();
    std::vector<float> out(static_cast<std::size_t>(frames(9)) * 2);
    std::int64_t at = 0;
    // Layer off and on again, the filter closing: every path a streamed sound reads through.
    for (const auto& [seconds, level, filter] : {std::tuple{2.0, 0.0f, 0.0f}, {1.5, 2.0f, 40.0f}, {5.5, 1.0f, 0.0f}}) {
        system->advance(frames(seconds), out.data() + at * 2);
        at += frames(seconds);
        song.setParameterByName("Level", level);
        song.setParameterByName("GameFilterPct", filter);
    }
    EXPECT_EQ(song.getPlaybackState(), audio::PlaybackState::Playing);
    EXPECT_EQ(once.getPlaybackState(), audio::PlaybackState::Stopped);
    return out;
}

}  // namespace

// Streamed, the music is decoded a little ahead of the mix instead of whole at load: the mix
// must not hear the difference, through the loop's jumps, the layer and past the sound's end.
TEST(AudioSampleLoading, StreamedMusicPlaysTheSamplesItPlaysDecodedWhole)
{
    std::size_t decodedBytes = 0, streamedBytes = 0;
    const std::vector<float> decoded = playSongAndOnce(INFINITY, decodedBytes);
    const std::vector<float> streamed = playSongAndOnce(0.0, streamedBytes);
    ASSERT_FALSE(silent(decoded));
    ASSERT_EQ(streamed.size(), decoded.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i)
        differing += streamed[i] != decoded[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Three seconds of stereo and 0.75 s of mono decoded to 16 bits, against their encoded files.
    EXPECT_EQ(decodedBytes, (3u * kRate * 2 + 3u * kRate / 4) * 2);
    EXPECT_LT(streamedBytes * 4, decodedBytes);
}
