/*
 * Checks what BankBuilder refuses, that its output is repeatable, and that samples keep their
 * folders apart. The refusal test runs broken descriptions against an output folder that starts
 * empty and must stay empty. The other tests build into the shared bank folder and then read the
 * file back or load it into an offline system.
 */
#include "AudioTestBank.h"

#include "game/app/audio/BankBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ScratchRoot.h"

// Descriptions are outside input: names become file names and archive entries, so anything that
// could step out of the chosen folders is refused before a file is written.
TEST(AudioBankBuilder, RefusesUnsafeOrBrokenDescriptions)
{
    const std::string dir = audiotest::bankDir();
    const std::string out = tilvan::test::scratchRoot() + "/audio-builder-out";
    // Clears what an earlier run may have left, since the last check of this test relies on the
    // folder starting out empty.
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    // beep.wav and music.ogg do exist in the sample folder, so the descriptions that name them are
    // refused for their other content: a path without the event:/ prefix, a path used twice, a
    // tempo that is text, or a tempo of zero, which gives a beat no length.
    const std::string cases[] = {
        "not json",
        R"({"name": "../Escape", "events": []})",
        R"({"name": "/tmp/Escape", "events": []})",
        R"({"name": "", "events": []})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "../beep.wav"}]})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "/etc/passwd"}]})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "missing.wav"}]})",
        R"({"name": "B", "events": [{"path": "a", "sample": "beep.wav"}]})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "beep.wav"},
                                    {"path": "event:/a", "sample": "beep.wav"}]})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "beep.wav", "tempo": "fast"}]})",
        R"({"name": "B", "events": [{"path": "event:/a", "sample": "music.ogg", "tempo": 0}]})",
    };
    for (const std::string& description : cases) {
        SCOPED_TRACE(description);
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(audio::BankBuilder::build(description, dir, out, error));
        EXPECT_FALSE(error.empty());
    }

    // A sample path whose archive entry would be longer than the loader reads.
    const std::string part(120, 'd');
    // Five parts of 120 characters, four slashes and ".wav" make 608 characters, above the 503
    // allowed. Splitting the path keeps each folder name short enough for common file systems.
    const std::string deep = part + "/" + part + "/" + part + "/" + part + "/" + part + ".wav";
    // The sample really exists, so the refusal has to come from the length of its path and not
    // from a missing file.
    audiotest::writeTone(deep, 0.1, 8000);
    std::string error;
    EXPECT_FALSE(audio::BankBuilder::build(R"({"name": "B", "events": [{"path": "event:/a", "sample": ")" + deep +
                                               R"("}]})",
                                           dir, out, error));
    EXPECT_EQ(error, "event:/a: the sample path " + deep + " is longer than 503 bytes");
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST(AudioBankBuilder, SameDescriptionGivesTheSameBytes)
{
    const std::string dir = audiotest::bankDir();
    const std::string description =
        R"({"name": "Twice", "events": [{"path": "event:/b", "sample": "beep.wav"}]})";
    std::string first, second, error;
    // Both rounds write the same Twice.bank, so each result is read into memory before the next
    // build replaces it.
    for (std::string* bytes : {&first, &second}) {
        ASSERT_TRUE(audio::BankBuilder::build(description, dir, dir, error)) << error;
        std::ifstream in(dir + "/Twice.bank", std::ios::binary);
        bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// The two files differ in length, 0.25 s against 0.1 s, so the event lengths tell which sample
// each event got. If the archive kept just the file name x.wav, both events would end up with the
// same one.
TEST(AudioBankBuilder, SamplesOfOneNameInTwoFoldersStayApart)
{
    audiotest::writeTone("apart/a/x.wav", 0.25, 8000);
    audiotest::writeTone("apart/b/x.wav", 0.1, 8000);
    const std::string stem = audiotest::buildBank(R"({"name": "Apart", "events": [
        {"path": "event:/a", "sample": "apart/a/x.wav"}, {"path": "event:/b", "sample": "apart/b/x.wav"}]})");
    auto system = audiotest::makeSystem(audiotest::Banks::None);
    ASSERT_TRUE(audiotest::loadPair(*system, stem));
    EXPECT_EQ(system->getEvent("event:/a").getLengthMs(), 250);
    EXPECT_EQ(system->getEvent("event:/b").getLengthMs(), 100);
}
