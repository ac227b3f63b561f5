/*
 * Generates the sounds and banks the audio tests play, and records the callbacks they cause. The
 * first call to bankDir synthesises three tones, writes them as WAV, FLAC and Ogg Vorbis, and
 * builds TestBank from them; later calls reuse that folder, which also takes in the extra tones
 * and banks of single tests. makeSystem then gives a test an offline system with the banks loaded,
 * and Recorder collects marker and beat callbacks until the test takes them.
 */
#include "AudioTestBank.h"

#include "game/app/audio/BankBuilder.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleWriter.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#include "tests/support/ScratchRoot.h"

namespace audiotest {

namespace {

// Returns interleaved samples with the same sine in each channel, peaking at half of full scale.
// At 0.25 s and 24000 Hz there are 6000 frames, and a stereo buffer holds twice as many values as
// frames.
std::vector<float> tone(double seconds, int rate, int channels, double hz)
{
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<float> out(n * static_cast<size_t>(channels));
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
            out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                0.5f * static_cast<float>(std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return out;
}

// At 120 beats per minute a beat lasts 0.5 s: the finite track's 8 beats take 4 s and the infinite
// one's 9 beats take 4.5 s, which is why music.ogg is made 4.5 s long. The loop returns to beat 3,
// at 1.5 s. The setup event has no sample, just a length and a marker.
const char* kDescription = R"({
  "name": "TestBank",
  "events": [
    {"path": "event:/beep", "sample": "beep.wav", "fadeOut": 0.1},
    {"path": "event:/hum", "sample": "hum.flac", "loop": true},
    {"path": "event:/track-finite", "sample": "music.ogg", "tempo": 120, "timeSignature": [4, 4],
     "length": {"beats": 8},
     "markers": [{"name": "start", "beat": 0}, {"name": "cs:on", "beat": 2.5},
                 {"name": "track-complete", "beat": 8}],
     "parameters": [{"name": "Progression", "min": 0, "max": 1, "default": 0},
                    {"name": "GameFilterPct", "min": 0, "max": 100, "default": 0, "effect": "lowpass"}]},
    {"path": "event:/track-infinite", "sample": "music.ogg", "tempo": 120, "timeSignature": [3, 4],
     "length": {"beats": 9}, "loop": {"startBeat": 3, "endBeat": 9},
     "markers": [{"name": "loop-top", "beat": 3}]},
    {"path": "event:/setup", "length": {"seconds": 0.5}, "markers": [{"name": "o:pr:100", "seconds": 0}]}
  ]
})";

std::string build()
{
    const std::string dir = tilvan::test::scratchRoot() + "/audio-test-bank";
    std::filesystem::create_directories(dir);
    std::string error;
    using Format = audio::SampleWriter::Format;
    // The chain stops at the first failure, so error holds the message of the step that failed and
    // the bank is not built from missing samples.
    const bool written =
        audio::SampleWriter::write(dir + "/beep.wav", tone(0.25, 24000, 1, 880), 1, 24000, Format::Wav, error) &&
        audio::SampleWriter::write(dir + "/hum.flac", tone(0.2, 48000, 2, 110), 2, 48000, Format::Flac, error) &&
        audio::SampleWriter::write(dir + "/music.ogg", tone(4.5, 24000, 2, 2000), 2, 24000, Format::OggVorbis,
                                   error) &&
        audio::BankBuilder::build(kDescription, dir, dir, error);
    EXPECT_TRUE(written) << error;
    return dir;
}

}  // namespace

const std::string& bankDir()
{
    // A function-local static is initialised once even when threads race for it, so the build runs
    // a single time per process.
    static const std::string dir = build();
    return dir;
}

std::string bankPath()
{
    return bankDir() + "/TestBank.bank";
}

std::string stringsPath()
{
    return bankDir() + "/TestBank.strings.bank";
}

std::unique_ptr<audio::System> makeSystem(Banks banks, int voices)
{
    auto system = audio::System::create();
    EXPECT_TRUE(system->setSoftwareFormat(kRate, audio::SpeakerMode::Surround51, 0));
    EXPECT_TRUE(system->initialize(voices, audio::OutputMode::Offline));
    std::string error;
    if (banks != Banks::None) {
        // Events load first and the strings bank second; EventsOnly stops after this step, which
        // leaves the event paths without their strings bank.
        EXPECT_TRUE(system->loadBankFile(bankPath(), &error).isValid()) << error;
    }
    if (banks == Banks::Both) {
        EXPECT_TRUE(system->loadBankFile(stringsPath(), &error).isValid()) << error;
    }
    return system;
}

std::string buildBank(const std::string& description)
{
    std::string error;
    EXPECT_TRUE(audio::BankBuilder::build(description, bankDir(), bankDir(), error)) << error;
    // The builder names its files after the description's name, so that name gives the stem. The
    // parse throws if the description is not valid JSON or has no name.
    return bankDir() + "/" + nlohmann::json::parse(description).at("name").get<std::string>();
}

void writeArchive(const std::string& path, const std::map<std::string, std::string>& entries)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const auto& [name, bytes] : entries) {
        // Zeroed entry details carry no clock time. The map also fixes the order of entries by
        // name, so equal input is written the same way.
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void writeTone(const std::string& file, double seconds, int rate)
{
    std::string error;
    const std::string path = bankDir() + "/" + file;
    // file may contain folders, as in "apart/a/x.wav", and these have to exist before the writer
    // opens the path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const auto format = path.ends_with(".flac") ? audio::SampleWriter::Format::Flac : audio::SampleWriter::Format::Wav;
    EXPECT_TRUE(audio::SampleWriter::write(path, tone(seconds, rate, 1, 440), 1, rate, format, error)) << error;
}

bool loadPair(audio::System& system, const std::string& stem, std::string* error)
{
    // The strings bank is not tried when the first load fails, so error keeps the first message.
    return system.loadBankFile(stem + ".bank", error).isValid() &&
           system.loadBankFile(stem + ".strings.bank", error).isValid();
}

// A static function has no object of its own, so it finds its recorder through the instance's user
// data. Any type other than a marker is read as a beat, so the mask given to attach must select
// just those two kinds.
void Recorder::callback(audio::CallbackType type, audio::EventInstance instance, const void* info)
{
    auto* self = static_cast<Recorder*>(instance.getUserData());
    Note note{type, {}, {}, 0, std::this_thread::get_id()};
    if (type == audio::CallbackTimelineMarker) {
        const auto* marker = static_cast<const audio::TimelineMarkerInfo*>(info);
        // Copies the name into the note, which then no longer depends on info once the callback
        // has returned.
        note.marker = marker->name;
        note.positionMs = marker->positionMs;
    } else {
        note.beat = *static_cast<const audio::TimelineBeatInfo*>(info);
        note.positionMs = note.beat.positionMs;
    }
    std::lock_guard lock(self->mutex);
    self->notes.push_back(std::move(note));
}

std::vector<Note> Recorder::take()
{
    std::lock_guard lock(mutex);
    std::vector<Note> out;
    // Swapping under the lock hands over all the notes at once and leaves the list empty, so the
    // next call returns just what arrived since.
    out.swap(notes);
    return out;
}

void Recorder::attach(audio::EventInstance& instance, std::uint32_t mask)
{
    // User data goes in before the callback, because a callback that came first would find no
    // recorder to write to. The recorder must outlive the callbacks.
    instance.setUserData(this);
    instance.setCallback(&Recorder::callback, mask);
}

std::int64_t frames(double seconds)
{
    // Rounds instead of truncating, so a product that lands just below a whole number does not
    // lose a frame: 0.1 s gives 4800.
    return std::llround(seconds * kRate);
}

}  // namespace audiotest
