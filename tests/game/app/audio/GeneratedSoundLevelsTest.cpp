// The built sound banks against the loudness table the generator levels by: every sound as loud
// as its kind, the music tracks alike and raised by each level's layers, and every loop joining
// without a click. Loops and music are found from the banks' own data.
#include "AudioTestBank.h"

#include "LoudnessMeter.h"
#include "LoudnessTable.h"
#include "game/app/audio/BankArchive.h"
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"
#include "game/app/audio/EventInstance.h"
#include "game/app/audio/SampleCache.h"
#include "game/app/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using namespace audiotest;
using audiotool::LoudnessMeter;
using audiotool::LoudnessTable;

namespace soundlevels {

const std::string kBankDir = std::string(TILVAN_RESOURCES_DIR) + "/audio/";

struct BankEvent {
    std::string name;  // the path without "event:/"
    std::shared_ptr<audio::EventData> data;
};

struct BuiltBank {
    std::string stem;
    audio::BankArchive::Entries entries;
    std::vector<BankEvent> events;
};

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Every bank pair in the built resources, its events named by their paths.
std::vector<BuiltBank> builtBanks()
{
    std::vector<BuiltBank> banks;
    for (const auto& file : std::filesystem::directory_iterator(kBankDir)) {
        const std::string name = file.path().filename().string();
        if (file.path().extension() != ".bank" || name.find(".strings.") != std::string::npos)
            continue;
        BuiltBank bank;
        bank.stem = file.path().stem().string();
        audio::BankArchive::Entries strings;
        std::string error, bankName;
        std::vector<std::shared_ptr<audio::EventData>> events;
        std::map<std::string, std::string> paths;
        EXPECT_TRUE(audio::BankArchive::read(file.path().string(), bank.entries, error)) << error;
        EXPECT_TRUE(audio::BankArchive::read(kBankDir + bank.stem + ".strings.bank", strings, error)) << error;
        EXPECT_TRUE(audio::BankDescription::parseBank(text(bank.entries[audio::BankDescription::kBankEntry]), bankName,
                                                      events, error))
            << error;
        EXPECT_TRUE(
            audio::BankDescription::parseStrings(text(strings[audio::BankDescription::kStringsEntry]), paths, error))
            << error;
        for (const auto& [path, id] : paths)
            for (const auto& event : events)
                if (event->id == id)
                    bank.events.push_back({path.substr(std::string("event:/").size()), event});
        banks.push_back(std::move(bank));
    }
    std::sort(banks.begin(), banks.end(), [](const BuiltBank& a, const BuiltBank& b) { return a.stem < b.stem; });
    return banks;
}

LoudnessTable loudnessTable()
{
    LoudnessTable table;
    std::string error;
    EXPECT_TRUE(table.load(std::string(TILVAN_SOURCE_DIR) + "/" + LoudnessTable::kFile, error)) << error;
    return table;
}

std::int64_t toFrames(double seconds)
{
    return std::llround(seconds * kRate);
}

// Every frame of a sample, as the reader decodes it.
std::vector<float> decoded(const std::vector<std::uint8_t>& bytes, int& channels)
{
    audio::SoundFile file;
    std::string error;
    EXPECT_TRUE(file.open(bytes, error)) << error;
    channels = file.format().channels;
    return file.readAll();
}

// How much a join bends the sound against the sound on both sides of it: the largest second
// difference across the join over the largest within 10 ms before and after it. A join that
// only continues the sound stays near 1 or under; a click stands out many times over.
double seamBend(const std::vector<float>& frames, int channels, std::int64_t start, std::int64_t end)
{
    const std::int64_t side = kRate / 100;
    double across = 0, around = 0;
    for (int c = 0; c < channels; ++c) {
        // What plays over the jump: the frames before `end`, then those from `start` on.
        std::vector<double> heard;
        for (std::int64_t i = end - side; i < end + side; ++i) {
            const std::int64_t at = i < end ? i : start + (i - end);
            heard.push_back(frames[static_cast<std::size_t>(at * channels + c)]);
        }
        for (std::size_t i = 1; i + 1 < heard.size(); ++i) {
            const double bend = std::abs(heard[i - 1] - 2 * heard[i] + heard[i + 1]);
            const bool atJoin = i == static_cast<std::size_t>(side) - 1 || i == static_cast<std::size_t>(side);
            (atJoin ? across : around) = std::max(atJoin ? across : around, bend);
        }
    }
    // Bends this small are below anything heard, whatever the sound around them.
    return std::max(across, 1e-3) / std::max(around, 1e-3);
}

// Mixes an event alone through the offline mixer, as the game plays it, for `seconds`.
std::vector<float> playAlone(audio::System& system, const std::string& name, double seconds, float level)
{
    audio::EventInstance instance = system.getEvent("event:/" + name).createInstance();
    instance.setParameterByName("Level", level);
    instance.start();
    std::vector<float> out(static_cast<std::size_t>(frames(seconds)) * 2);
    system.advance(frames(seconds), out.data());
    instance.stop(audio::StopMode::Immediate);
    instance.release();
    system.update();
    return out;
}

}  // namespace soundlevels

using namespace soundlevels;

// Every bank is decoded once for the suite.
class AudioGeneratedSoundLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sampleCache = std::make_shared<audio::SampleCache>(); }
    static void TearDownTestSuite() { sampleCache.reset(); }

    static std::unique_ptr<audio::System> load(const std::string& stem)
    {
        auto system = makeSystem(Banks::None);
        system->setSampleCache(sampleCache);
        std::string error;
        EXPECT_TRUE(loadPair(*system, kBankDir + stem, &error)) << error;
        return system;
    }

    static inline std::shared_ptr<audio::SampleCache> sampleCache;
};

TEST_F(AudioGeneratedSoundLevels, RewardsStandAboveRoutineInput)
{
    const LoudnessTable table = loudnessTable();
    const auto target = [&](const char* sound) {
        const LoudnessTable::Kind* kind = table.kindOf(sound);
        EXPECT_NE(kind, nullptr) << sound;
        return kind ? kind->target : 0;
    };
    for (const char* reward : {"c-rankUp", "c-rankedUpPopUp", "c-match", "c-matchRow", "c-levelNewBegin",
                               "c-whatsNewPopUp", "p-puzzleCompleted", "c-tempoTrackFinish"})
        for (const char* input : {"touchBegan", "tileDrop", "c-touchMove", "c-tileDrop", "s-button"})
            EXPECT_GE(target(reward) - target(input), 4) << reward << " over " << input;
    // Music levels its layers by rises the ear can tell apart.
    ASSERT_EQ(table.layerRises().size(), 2u);
    EXPECT_GE(table.layerRises()[0].rise, 1.0);
    EXPECT_GE(table.layerRises()[1].rise - table.layerRises()[0].rise, 1.0);
}

// Each sound plays alone for its length (a loop for two rounds) and is measured as the table
// measures its kind; the music, which has layers, is measured below.
TEST_F(AudioGeneratedSoundLevels, EverySoundIsAsLoudAsItsKind)
{
    const LoudnessTable table = loudnessTable();
    int measured = 0;
    for (const BuiltBank& bank : builtBanks()) {
        SCOPED_TRACE(bank.stem);
        auto system = load(bank.stem);
        for (const BankEvent& event : bank.events) {
            if (event.data->sampleFile.empty() || !event.data->layers.empty())
                continue;
            const LoudnessTable::Kind* kind = table.kindOf(event.name);
            ASSERT_NE(kind, nullptr) << event.name << " has no kind in the loudness table";
            const double length = system->getEvent("event:/" + event.name).getLengthMs() / 1000.0;
            const std::vector<float> out = playAlone(*system, event.name, event.data->loop ? 2 * length : length, 1);
            EXPECT_NEAR(LoudnessMeter::measure(kind->measure, out, 2, kRate), kind->target, table.tolerance())
                << event.name << " (" << kind->name << ")";
            ++measured;
        }
    }
    EXPECT_GT(measured, 0);
}

// The music takes longest: a suite of its own, so it runs beside the others.
class AudioGeneratedMusicLevels : public AudioGeneratedSoundLevels {};

// The whole recording of every track, as the game plays it with the layers of each level on: as
// loud as the table says, and each level louder by its rise.
TEST_F(AudioGeneratedMusicLevels, EveryLevelOfTheMusicRisesByItsLayers)
{
    const LoudnessTable table = loudnessTable();
    std::vector<double> tracks;
    for (const BuiltBank& bank : builtBanks()) {
        for (const BankEvent& event : bank.events) {
            // Each recording once, in full: a looping event that shares its recording with one
            // that plays it through is measured by that one.
            const bool playedThroughElsewhere =
                event.data->loop && std::any_of(bank.events.begin(), bank.events.end(), [&](const BankEvent& other) {
                    return other.data->sampleFile == event.data->sampleFile && !other.data->loop;
                });
            if (event.data->layers.empty() || playedThroughElsewhere)
                continue;
            SCOPED_TRACE(bank.stem + " " + event.name);
            auto system = load(bank.stem);
            const double length = system->getEvent("event:/" + event.name).getLengthMs() / 1000.0;
            const double base = LoudnessMeter::integrated(playAlone(*system, event.name, length, 1), 2, kRate);
            const LoudnessTable::Kind* kind = table.kindOf(event.name);
            ASSERT_NE(kind, nullptr) << event.name << " has no kind in the loudness table";
            EXPECT_NEAR(base, kind->target, table.tolerance());
            tracks.push_back(base);
            for (const LoudnessTable::LayerRise& rise : table.layerRises()) {
                const double louder = LoudnessMeter::integrated(
                    playAlone(*system, event.name, length, static_cast<float>(rise.level)), 2, kRate);
                EXPECT_NEAR(louder - base, rise.rise, table.tolerance()) << "level " << rise.level;
            }
        }
    }
    ASSERT_EQ(tracks.size(), 7u);  // six tempo tracks and the classic boards' loop
    const auto [quietest, loudest] = std::minmax_element(tracks.begin(), tracks.end());
    EXPECT_LE(*loudest - *quietest, 1.0);
}

// Every loop in the banks (an event that loops whole, a music event's loop region, a layer that
// repeats every its own length) bends the sound at its join no more than the sound bends itself.
TEST_F(AudioGeneratedSoundLevels, EveryLoopJoinsWithoutAClick)
{
    int joins = 0;
    for (const BuiltBank& bank : builtBanks()) {
        std::map<std::string, std::vector<float>> samples;
        std::map<std::string, int> channels;
        const auto sampleOf = [&](const std::string& entry) -> const std::vector<float>& {
            if (!samples.count(entry))
                samples[entry] = decoded(bank.entries.at(entry), channels[entry]);
            return samples[entry];
        };
        const auto checkJoin = [&](const std::string& what, const std::string& entry, std::int64_t start,
                                   std::int64_t end) {
            const std::vector<float>& frames = sampleOf(entry);
            const int c = channels[entry];
            const std::int64_t total = static_cast<std::int64_t>(frames.size()) / std::max(c, 1);
            ASSERT_TRUE(end <= total && end - start > kRate / 50) << what;
            EXPECT_LE(seamBend(frames, c, start, end), 1.5) << bank.stem << " " << what;
            ++joins;
        };
        for (const BankEvent& event : bank.events) {
            if (event.data->loop && !event.data->sampleFile.empty()) {
                const std::int64_t total =
                    static_cast<std::int64_t>(sampleOf(event.data->sampleFile).size()) / channels[event.data->sampleFile];
                const std::int64_t end = event.data->loopEndSeconds > 0 ? toFrames(event.data->loopEndSeconds) : total;
                checkJoin(event.name, event.data->sampleFile, toFrames(event.data->loopStartSeconds), end);
            }
            for (const audio::LayerData& layer : event.data->layers)
                checkJoin(event.name + " layer " + layer.sampleFile, layer.sampleFile, 0,
                          static_cast<std::int64_t>(sampleOf(layer.sampleFile).size()) / channels[layer.sampleFile]);
        }
    }
    EXPECT_GT(joins, 0);
}
