// How parameters shape a sound: gain and pitch curves, layers a parameter adds, and variants an
// event takes in turn.
#include "AudioTestBank.h"

#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"
#include "game/app/audio/EventInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace audiotest;

namespace {

struct Heard {
    float peak = 0;
    double audibleSeconds = 0;  // up to the last frame that is not silent
};

// Plays the instance from its start for `seconds` of offline mix and measures what came out. The
// immediate stop at the end lets a test set a parameter and call it again on the same instance for
// a comparable run.
Heard listen(audio::System& system, audio::EventInstance& instance, double seconds)
{
    instance.start();
    // The mix is interleaved stereo, two floats a frame, so index i belongs to frame i / 2.
    std::vector<float> out(static_cast<std::size_t>(frames(seconds)) * 2);
    system.advance(frames(seconds), out.data());
    instance.stop(audio::StopMode::Immediate);
    Heard heard;
    for (std::size_t i = 0; i < out.size(); ++i) {
        heard.peak = std::max(heard.peak, std::abs(out[i]));
        // Each louder sample overwrites the time, so the last one wins and a tone's zero crossings
        // or a gap do not end it early. A silent mix leaves 0.
        if (std::abs(out[i]) > 1e-4f)
            heard.audibleSeconds = static_cast<double>(i / 2) / kRate;
    }
    return heard;
}

class AudioParameterMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The two lengths tell the sounds apart: a test knows which one played by when it falls
        // silent.
        writeTone("shape-short.wav", 0.2, kRate);
        writeTone("shape-long.wav", 0.4, kRate);
        const std::string stem = buildBank(R"({"name": "Shapes", "events": [
            {"path": "event:/duck", "sample": "shape-long.wav",
             "parameters": [{"name": "TilesDropping", "effect": "volume", "curve": [[0, 1], [1, 0.25]]}]},
            {"path": "event:/rise", "sample": "shape-long.wav",
             "parameters": [{"name": "MatchCount", "max": 100, "effect": "pitch", "curve": [[0, 0], [12, 12]]}]},
            {"path": "event:/layered", "sample": "shape-long.wav", "length": {"seconds": 1},
             "parameters": [{"name": "Level", "max": 10, "default": 1}],
             "layers": [{"sample": "shape-short.wav", "parameter": "Level", "from": 2}]},
            {"path": "event:/turns", "sample": "shape-short.wav", "variants": ["shape-long.wav"]}]})");
        // A fatal failure here keeps the test body from running without its bank.
        ASSERT_TRUE(loadPair(*system, stem));
    }

    audio::EventInstance make(const char* path) { return system->getEvent(path).createInstance(); }

    // Built anew with the fixture for each test, so no turn or parameter value carries over.
    std::unique_ptr<audio::System> system = makeSystem(Banks::None);
};

}  // namespace

TEST_F(AudioParameterMapping, VolumeCurveDucksBetweenItsPoints)
{
    audio::EventInstance duck = make("event:/duck");
    // The baseline, taken before the parameter is set. The 0.3 s window stays inside the 0.4 s
    // tone.
    const float open = listen(*system, duck, 0.3).peak;
    struct Case {
        float value;
        float gain;
    };
    // Halfway between the points the gain is 1 - 0.5 * 0.75 = 0.625; 7 lies past the last point
    // and keeps that point's 0.25.
    for (const Case& c : {Case{1, 0.25f}, Case{0.5f, 0.625f}, Case{7, 0.25f}}) {
        duck.setParameterByName("TilesDropping", c.value);
        EXPECT_NEAR(listen(*system, duck, 0.3).peak, open * c.gain, open * 0.02f) << c.value;
    }
}

TEST_F(AudioParameterMapping, PitchCurveReadsTheSoundFaster)
{
    audio::EventInstance rise = make("event:/rise");
    // The window outlasts the 0.4 s sound, so its end is measured and not cut off.
    const Heard plain = listen(*system, rise, 0.6);
    EXPECT_NEAR(plain.audibleSeconds, 0.4, 0.01);
    rise.setParameterByName("MatchCount", 12);  // an octave: twice as fast, half as long
    const Heard octave = listen(*system, rise, 0.6);
    EXPECT_NEAR(octave.audibleSeconds, 0.2, 0.01);
    // Pitch must leave loudness alone; the slack allows for the faster reading landing on other
    // points of the wave.
    EXPECT_NEAR(octave.peak, plain.peak, plain.peak * 0.05f);
}

TEST_F(AudioParameterMapping, LayersJoinFromTheirParameterValueAndRepeat)
{
    audio::EventInstance layered = make("event:/layered");
    // Level starts at its default of 1, below the layer's `from` of 2.
    const Heard one = listen(*system, layered, 1.0);
    EXPECT_NEAR(one.audibleSeconds, 0.4, 0.01);  // the event's own sound only
    // Exactly the `from` value, so the bound is inclusive.
    layered.setParameterByName("Level", 2);
    const Heard two = listen(*system, layered, 1.0);
    EXPECT_GT(two.audibleSeconds, 0.95);  // the 0.2 s layer goes on repeating to the end
    // For the first 0.4 s both sounds are mixed, so the peak rises above that of one.
    EXPECT_GT(two.peak, one.peak * 1.5f);
}

TEST_F(AudioParameterMapping, VariantsTakeTurns)
{
    audio::EventDescription turns = system->getEvent("event:/turns");
    EXPECT_EQ(turns.getLengthMs(), 400);  // the longest of them
    std::vector<double> lengths;
    // The turn belongs to the event, not the instance: each pass makes a new instance and gets the
    // next sound. The event's own sample comes first, then the variant, and the third pass wraps
    // round.
    for (int i = 0; i < 3; ++i) {
        audio::EventInstance instance = turns.createInstance();
        lengths.push_back(listen(*system, instance, 0.5).audibleSeconds);
    }
    EXPECT_NEAR(lengths[0], 0.2, 0.01);
    EXPECT_NEAR(lengths[1], 0.4, 0.01);
    EXPECT_NEAR(lengths[2], 0.2, 0.01);
}

TEST(AudioParameterMappingDescription, RefusesShapesThatCannotWork)
{
    // In order: a curve on a lowpass, points running backwards, a negative gain, a pitch of 48,
    // and bare numbers where [value, result] pairs belong.
    const char* cases[] = {
        R"([{"name": "P", "effect": "lowpass", "curve": [[0, 1]]}])",
        R"([{"name": "P", "effect": "volume", "curve": [[1, 1], [0, 0]]}])",
        R"([{"name": "P", "effect": "volume", "curve": [[0, -1]]}])",
        R"([{"name": "P", "effect": "pitch", "curve": [[0, 48]]}])",
        R"([{"name": "P", "effect": "volume", "curve": [0, 1]}])",
    };
    for (const char* parameters : cases) {
        const std::string text = std::string(R"({"format": "tilvan-bank", "version": 1, "events": [{"id": "e",
            "sample": "s", "parameters": )") + parameters + "}]}";
        std::string name, error;
        std::vector<std::shared_ptr<audio::EventData>> events;
        EXPECT_FALSE(audio::BankDescription::parseBank(text, name, events, error)) << parameters;
        EXPECT_FALSE(error.empty());
    }
    // The layer follows a parameter that the event does not declare, and the error has to name it.
    const char* layered = R"({"format": "tilvan-bank", "version": 1, "events": [{"id": "e", "sample": "s",
        "layers": [{"sample": "l", "parameter": "Level", "from": 2}]}]})";
    std::string name, error;
    std::vector<std::shared_ptr<audio::EventData>> events;
    EXPECT_FALSE(audio::BankDescription::parseBank(layered, name, events, error));
    EXPECT_NE(error.find("Level"), std::string::npos) << error;
}
