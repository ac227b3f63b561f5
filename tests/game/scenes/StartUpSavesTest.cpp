/*
 * Checks what is decided from save documents at start-up: the splash marker, the first unlocked
 * track, the slot picked on a new device, the restore test and the slot settings. Some tests hand
 * JSON straight to a free function or to the fixture's manager, while the slot-choice tests write
 * slot files first and let the code read them back. Log lines go into one static list, which SetUp
 * empties and the installed sink fills, so a test can count the reports about the local save.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Log.h"
#include "game/app/TempoTrackType.h"
#include "game/app/TrackInfo.h"
#include "game/scenes/StartUpSaves.h"
#include "tests/game/data/GameDataFixture.h"

namespace tilvan::test {
namespace {

// The sink lambda captures nothing, so its lines go to a static list instead of a fixture member.
// The list outlives each test.
std::vector<std::string>& savesLog()
{
    static std::vector<std::string> lines;
    return lines;
}

class StartUpSavesTest : public GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        // Emptied here because an earlier test's lines would otherwise be counted. The sink goes
        // in after the base set-up, so whatever that logs stays out.
        savesLog().clear();
        previousSink = engine::setLogSink([](const char* line) { savesLog().emplace_back(line); });
    }
    void TearDown() override
    {
        engine::setLogSink(previousSink);
        GameDataFixture::TearDown();
    }

    // A slot with its tutorial finished. An empty date leaves the key out altogether instead of
    // storing an empty string.
    static nlohmann::json played(const std::string& date)
    {
        nlohmann::json slot = {{"tutorialComplete", true}};
        if (!date.empty())
            slot["saveDate"] = date;
        return slot;
    }

    static int localSaveLines()
    {
        int lines = 0;
        for (const std::string& line : savesLog())
            lines += line.find("local save") != std::string::npos ? 1 : 0;
        return lines;
    }

    engine::LogSink previousSink = nullptr;
};

// Marking adds one to a value below 1 and leaves the rest alone: -2 becomes -1, 3 stays 3. A value
// that is no number reads as 0 and so ends at 1.
TEST_F(StartUpSavesTest, SplashMarkerReadsAndRisesOnlyUpToOne)
{
    struct Case {
        const char* local;
        int read;
        const char* after;
    };
    const Case cases[] = {
        {"{}", 0, R"({"seenArcadeSplash":1})"},
        {R"({"seenArcadeSplash":3})", 3, R"({"seenArcadeSplash":3})"},
        {R"({"seenArcadeSplash":-2})", -2, R"({"seenArcadeSplash":-1})"},
        {R"({"seenArcadeSplash":"x"})", 0, R"({"seenArcadeSplash":1})"},
        {"[]", 0, R"({"seenArcadeSplash":1})"},
        {"null", 0, R"({"seenArcadeSplash":1})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        nlohmann::json local = nlohmann::json::parse(c.local);
        EXPECT_EQ(readSeenArcadeSplash(local), c.read);
        // A string key used on a JSON array throws in nlohmann, so the "[]" case fails here unless
        // the document is replaced first.
        EXPECT_NO_THROW(markArcadeSplashSeen(local));
        EXPECT_EQ(local, nlohmann::json::parse(c.after));
    }
    // Only the documents that were not objects are reported.
    EXPECT_EQ(localSaveLines(), 2);
}

TEST_F(StartUpSavesTest, OldTrackArrayGivesWayToTheFirstTrackUnlocked)
{
    // The old form kept tracks as an array, which cannot hold named tracks. It must become an
    // object while its neighbour highScore survives.
    manager->slotSave = {{"tempo", {{"tracks", nlohmann::json::array({1, 2})}, {"highScore", 7}}}};
    unlockFirstTrack(*manager);
    const std::string first = getTrackInfo(static_cast<TempoTrackType>(0)).key;
    EXPECT_EQ(manager->slotSave["tempo"],
              (nlohmann::json{{"highScore", 7}, {"tracks", {{first, {{"trackUnlocked", true}}}}}}));

    // An object of tracks keeps the others.
    manager->slotSave["tempo"]["tracks"]["other"] = {{"trackUnlocked", false}};
    // Locked again by hand, or the last check would pass on the first call's result alone.
    manager->slotSave["tempo"]["tracks"][first]["trackUnlocked"] = false;
    unlockFirstTrack(*manager);
    EXPECT_EQ(manager->slotSave["tempo"]["tracks"]["other"]["trackUnlocked"], false);
    EXPECT_EQ(manager->slotSave["tempo"]["tracks"][first]["trackUnlocked"], true);
}

// Dates are compared as text, so "2024-01" beats its own prefix "2024". A tie keeps the lower
// slot.
TEST_F(StartUpSavesTest, NewDeviceChoosesTheLatestFinishedSlot)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, nlohmann::json>> slots;
        int chosen;
    };
    // A result of 0 means either that slot 0 won or that nothing qualified. Rejected slots are
    // therefore placed at 1, where a wrong win would show. Types are strict: the number 1 is not a
    // finished tutorial, and the number 2030 is no date, so "1999" in slot 2 wins.
    const Case cases[] = {
        {"no files", {}, 0},
        {"the later date wins", {{1, played("2023-05-01T10:00:00Z")}, {2, played("2024-01-02T08:00:00Z")}}, 2},
        {"equal dates: the lower slot", {{0, played("2024-01-02T08:00:00Z")}, {2, played("2024-01-02T08:00:00Z")}}, 0},
        {"no date never wins", {{1, played("")}}, 0},
        {"a longer date is greater", {{0, played("2024")}, {1, played("2024-01")}}, 1},
        {"tutorial not finished", {{1, {{"tutorialComplete", false}, {"saveDate", "2030"}}}, {2, played("2020")}}, 2},
        {"tutorial as a number", {{1, {{"tutorialComplete", 1}, {"saveDate", "2030"}}}}, 0},
        {"date as a number", {{1, {{"tutorialComplete", true}, {"saveDate", 2030}}}, {2, played("1999")}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files stay on disk between cases, so one case's slots would compete in the next.
        // Removing a file that is not there is no error.
        for (int slot = 0; slot < 3; ++slot)
            std::filesystem::remove(pathOf(GameDataManager::getSlotFileName(slot)));
        for (const auto& [slot, document] : c.slots)
            writeSlot(slot, document);
        EXPECT_EQ(chooseSlotFromFiles(), c.chosen);
    }
}

TEST_F(StartUpSavesTest, UnreadableSlotFilesAreSkipped)
{
    // Two kinds of bad file: this one does not parse, the next parses but is no object. Neither
    // may stop the search before slot 2.
    writeText(GameDataManager::getSlotFileName(0), "{not json");
    writeText(GameDataManager::getSlotFileName(1), "[1, 2]");
    writeSlot(2, played("2022"));
    EXPECT_EQ(chooseSlotFromFiles(), 2);
}

TEST_F(StartUpSavesTest, ChoiceIsWrittenAndLoadedOnceOnly)
{
    writeSlot(2, played("2024-01-02T08:00:00Z"));
    manager->loadSlotSave();
    // Slot 0 is active although only slot 2 has a file, so the 2 seen below can only come from the
    // choice.
    ASSERT_EQ(manager->activeSlot, 0);
    chooseSlotOnNewDevice(*manager);
    EXPECT_EQ(documentOf("local_save.json")["saveSlot"], 2);
    EXPECT_EQ(manager->activeSlot, 2);
    EXPECT_EQ(manager->slotSave["saveDate"], "2024-01-02T08:00:00Z");

    // With a slot chosen no file decides any more, however new.
    writeSlot(1, played("2030-01-01T00:00:00Z"));
    chooseSlotOnNewDevice(*manager);
    EXPECT_EQ(manager->activeSlot, 2);
    EXPECT_EQ(documentOf("local_save.json")["saveSlot"], 2);

    // A local document that is no object is replaced, with a line in the log, never a throw.
    manager->localSave = nlohmann::json::array();
    EXPECT_NO_THROW(chooseSlotOnNewDevice(*manager));
    // With the stored choice gone the files decide again, and slot 1 of 2030 beats slot 2 of 2024.
    EXPECT_EQ(manager->activeSlot, 1);
    EXPECT_EQ(manager->localSave, (nlohmann::json{{"saveSlot", 1}}));
    EXPECT_EQ(localSaveLines(), 1);
}

TEST_F(StartUpSavesTest, RestoreCandidatesAndSlotSwitches)
{
    const nlohmann::json chosen = {{"saveSlot", 0}};
    const nlohmann::json done = {{"tutorialComplete", true}};
    // A restore is ruled out only when the local document holds a chosen slot and the slot
    // document a finished tutorial. A document that is an array counts as lacking its part.
    EXPECT_TRUE(isRestoreCandidate(nlohmann::json::object(), done));
    EXPECT_TRUE(isRestoreCandidate(nlohmann::json::array(), done));
    EXPECT_TRUE(isRestoreCandidate(chosen, nlohmann::json::object()));
    EXPECT_TRUE(isRestoreCandidate(chosen, nlohmann::json::array({1})));
    EXPECT_FALSE(isRestoreCandidate(chosen, done));

    struct Case {
        const char* slot;
        bool sfx;
        bool haptics;
    };
    // Both settings default to on, and only a real boolean false turns one off. The values 0 and
    // "no" have the wrong type and leave the default.
    const Case cases[] = {
        {"{}", true, true},
        {R"({"sfxEnabled":false})", false, true},
        {R"({"sfxEnabled":true,"hapticsEnabled":false})", true, false},
        {R"({"sfxEnabled":0,"hapticsEnabled":"no"})", true, true},
        {"[false]", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const SlotSettings settings = readSlotSettings(nlohmann::json::parse(c.slot));
        EXPECT_EQ(settings.sfxEnabled, c.sfx);
        EXPECT_EQ(settings.hapticsEnabled, c.haptics);
    }
}

} // namespace
} // namespace tilvan::test
