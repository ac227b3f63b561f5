/*
 * Feeds JSON text straight to BankDescription, with no archive or audio system involved. parseBank
 * turns a bank document into a name and a list of EventData, converting beats to seconds on the
 * way, and parseStrings turns a strings document into a map from event path to id. The tests cover
 * good documents, a long table of refused ones, and the clamping of parameter defaults.
 */
#include "game/app/audio/BankDescription.h"
#include "game/app/audio/EventData.h"

#include <gtest/gtest.h>

using audio::BankDescription;

namespace {
// Takes the inside of the events array, without its brackets, so several events can be passed
// separated by commas. The document around them is valid, which means a refusal comes from the
// events themselves.
std::string bank(const std::string& events)
{
    return R"({"format": "tilvan-bank", "version": 1, "name": "B", "events": [)" + events + "]}";
}
}  // namespace

// The first event is given in beats and the second in seconds, without a tempo, so both ways of
// writing a time are read in one document.
TEST(AudioBankDescription, ReadsTimelinesInBeatsAndSoundsInSeconds)
{
    std::string name, error;
    std::vector<std::shared_ptr<audio::EventData>> events;
    ASSERT_TRUE(BankDescription::parseBank(
        bank(R"({"id": "t", "sample": "samples/m.ogg", "tempo": 90, "timeSignature": [3, 8],
                 "length": {"beats": 12}, "loop": {"startBeat": 3, "endBeat": 12},
                 "markers": [{"name": "track-complete", "beat": 12}],
                 "parameters": [{"name": "GameFilterPct", "max": 100, "effect": "lowpass"}]},
                {"id": "s", "sample": "samples/s.wav", "volume": 0.5, "fadeOut": 0.3, "loop": true,
                 "markers": [{"name": "hit", "seconds": 0.25}]})"),
        name, events, error))
        << error;
    ASSERT_EQ(events.size(), 2u);
    const audio::EventData& track = *events[0];
    EXPECT_EQ(name, "B");
    // At 90 beats per minute a beat lasts two thirds of a second: 12 beats make 8 s and the loop
    // start at beat 3 falls at 2 s. The 8 in the time signature does not alter the length of a
    // beat.
    EXPECT_DOUBLE_EQ(track.lengthSeconds, 8.0);
    EXPECT_DOUBLE_EQ(track.loopStartSeconds, 2.0);
    // A marker may sit exactly at the end of the event, here beat 12 of 12.
    EXPECT_DOUBLE_EQ(track.markers[0].seconds, 8.0);
    EXPECT_EQ(track.timeSignatureUpper, 3);
    EXPECT_EQ(track.timeSignatureLower, 8);
    ASSERT_NE(track.findParameter("GameFilterPct"), nullptr);
    EXPECT_EQ(track.findParameter("GameFilterPct")->effect, audio::ParameterEffect::LowPass);
    // An unknown name gives a null pointer, so callers have to test the result before using it.
    EXPECT_EQ(track.findParameter("Level"), nullptr);
    const audio::EventData& sound = *events[1];
    // A plain true loops the sound with no start or end given, unlike the object form used by the
    // track above.
    EXPECT_TRUE(sound.loop);
    EXPECT_FLOAT_EQ(sound.volume, 0.5f);
    EXPECT_DOUBLE_EQ(sound.markers[0].seconds, 0.25);
}

TEST(AudioBankDescription, RejectsBadDocumentsWithAMessage)
{
    // The first group breaks the document itself: empty text, a top level that is not an object,
    // JSON cut short, a foreign format, another version, and events that are not an array. The
    // rest use the helper and break one event: missing, empty or repeated ids, values of the wrong
    // type, times that cannot be placed, and parameters with an unknown effect or a minimum above
    // the maximum.
    const std::string cases[] = {
        "",
        "[]",
        "{\"format\": \"tilvan-bank\", \"version\": 1, \"events\": [",
        R"({"format": "other", "version": 1, "events": []})",
        R"({"format": "tilvan-bank", "version": 2, "events": []})",
        R"({"format": "tilvan-bank", "version": 1, "events": {}})",
        bank(R"({"sample": "a.wav"})"),
        bank(R"({"id": "", "sample": "a.wav"})"),
        bank(R"({"id": "a"})"),
        bank(R"({"id": "a", "sample": 3})"),
        bank(R"({"id": "a", "sample": "a.wav"}, {"id": "a", "sample": "b.wav"})"),
        bank(R"({"id": "a", "sample": "a.wav", "tempo": -120})"),
        bank(R"({"id": "a", "sample": "a.wav", "tempo": 120, "timeSignature": [0, 4]})"),
        bank(R"({"id": "a", "sample": "a.wav", "timeSignature": "4/4"})"),
        bank(R"({"id": "a", "sample": "a.wav", "length": {"beats": 4}})"),  // beats need a tempo
        bank(R"({"id": "a", "sample": "a.wav", "length": {"seconds": -1}})"),
        bank(R"({"id": "a", "sample": "a.wav", "loop": "yes"})"),
        bank(R"({"id": "a", "sample": "a.wav", "loop": {"startSeconds": 1}})"),
        bank(R"({"id": "a", "sample": "a.wav", "markers": [{"name": "m"}]})"),
        bank(R"({"id": "a", "sample": "a.wav", "markers": [{"seconds": 1}]})"),
        bank(R"({"id": "a", "sample": "a.wav", "parameters": [{"name": "p", "effect": "reverb"}]})"),
        bank(R"({"id": "a", "sample": "a.wav", "parameters": [{"name": "p", "min": 2, "max": 1}]})"),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        // Fresh for each case, so a non-empty error must come from this call.
        std::string name, error;
        std::vector<std::shared_ptr<audio::EventData>> events;
        EXPECT_FALSE(BankDescription::parseBank(text, name, events, error));
        EXPECT_FALSE(error.empty());
    }
}

// A strings document is accepted when each key starts with event:/ and each id is a string. The
// refused ones break these rules in turn; the last has the format tag of a bank instead of
// strings.
TEST(AudioBankDescription, StringsMapEventPathsToIds)
{
    std::map<std::string, std::string> paths;
    std::string error;
    EXPECT_TRUE(BankDescription::parseStrings(
        R"({"format": "tilvan-strings", "version": 1, "events": {"event:/s-button": "1f"}})", paths, error));
    EXPECT_EQ(paths.at("event:/s-button"), "1f");
    for (const char* bad : {R"({"format": "tilvan-strings", "version": 1, "events": {"s-button": "1f"}})",
                            R"({"format": "tilvan-strings", "version": 1, "events": {"event:/a": 1}})",
                            R"({"format": "tilvan-bank", "version": 1, "events": {}})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(BankDescription::parseStrings(bad, paths, error));
    }
}

TEST(AudioBankDescription, ParameterDefaultsAreKeptInTheirRange)
{
    // As setParameterByName clamps: a default of 5 on a 0..1 volume would play at five times the gain.
    struct Case {
        // JSON text of one parameter object, placed into the parameters array of an otherwise
        // plain event.
        const char* parameter;
        float expected;
    };
    // Covers a default above the range, one below it, one left out, which gives the minimum of 10,
    // and one above a range that is wholly negative, where 0 becomes -10. The last is inside its
    // range and stays 42.
    const Case cases[] = {
        {R"({"name": "p", "min": 0, "max": 1, "default": 5, "effect": "volume"})", 1},
        {R"({"name": "p", "min": 0, "max": 1, "default": -2, "effect": "volume"})", 0},
        {R"({"name": "p", "min": 10, "max": 20})", 10},
        {R"({"name": "p", "min": -20, "max": -10, "default": 0})", -10},
        {R"({"name": "p", "min": 0, "max": 100, "default": 42})", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        std::string name, error;
        std::vector<std::shared_ptr<audio::EventData>> events;
        ASSERT_TRUE(BankDescription::parseBank(
            bank(R"({"id": "a", "sample": "a.wav", "parameters": [)" + std::string(c.parameter) + "]}"), name,
            events, error))
            << error;
        // Exact comparison works because these small whole numbers have exact float values.
        EXPECT_EQ(events[0]->parameters[0].defaultValue, c.expected);
    }
}
