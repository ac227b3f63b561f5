/*
 * Checks the rules for choosing between two copies of a save and the manager's behaviour around
 * slots. Counters read from JSON are clamped into SaveMetadata, and isSaveNewer compares them to
 * decide whether a switch writes the file, a reload replaces memory or a cloud copy is taken. The
 * slot tests share a fixture that listens for the switch event and records slot 0's file at that
 * moment, which proves the order of writing and announcing. The last tests cover the session clock
 * and developer settings.
 */
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "game/app/LaunchOptions.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveMetadata.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using nlohmann::json;

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// Both parameters are json and not integers, so that cases can pass strings or 1e300 as counters.
json counters(json lifetimeMatches, json saveChanges = 0)
{
    return {{"lifetimeMatches", lifetimeMatches}, {"saveChanges", saveChanges}};
}

// Matches are compared first and changes only when the matches are equal. The counters may wrap,
// so the order is not plain "greater than": the smallest value counts as newer than the largest,
// being the step after it. Null ranks below even an empty object.
TEST(SaveMetadataTest, TheNewerRule)
{
    struct Case {
        const char* name;
        json a, b;
        bool aNewer, bNewer;
    };
    const Case cases[] = {
        {"null first", nullptr, json::object(), false, true},
        {"two empty objects", json::object(), json::object(), false, false},
        {"matches beat changes", counters(5, 1), counters(4, 900), true, false},
        {"a counted match beats none", counters(0, 1000), counters(1), false, true},
        {"equal counters", counters(3, 7), counters(3, 7), false, false},
        {"changes decide a tie", counters(3, 8), counters(3, 7), true, false},
        {"near the top against a wrapped counter", counters(7378697629483821057LL), counters(-5), false, true},
        {"at the threshold", counters(7378697629483821056LL), counters(-5), true, false},
        {"wrapped past the top", counters(int64Min), counters(int64Max), true, false},
        {"1 against -1", counters(1), counters(-1), true, false},
        {"a number in a string reads 0", counters(0, "12"), json::object(), false, false},
        {"not objects", json::array({5}), json(7), false, false},
        {"1e300 reads as the largest counter", counters(1e300), counters(int64Max - 1), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Asking in both directions tells equal saves, where both answers are false, from a save
        // that is really older.
        EXPECT_EQ(GameDataManager::isSaveNewer(c.a, c.b), c.aNewer);
        EXPECT_EQ(GameDataManager::isSaveNewer(c.b, c.a), c.bNewer);
    }
}

TEST(SaveMetadataTest, CountersStepForwardAndSkipZero)
{
    EXPECT_EQ(SaveMetadata::stepCounter(0), 1);
    // Zero is also what a missing counter reads as, so stepping from -1 goes straight to 1. At the
    // top, the counter continues at the smallest value.
    EXPECT_EQ(SaveMetadata::stepCounter(-1), 1);
    EXPECT_EQ(SaveMetadata::stepCounter(int64Max), int64Min);
    EXPECT_EQ(SaveMetadata::stepCounter(int64Min), int64Min + 1);

    SaveMetadata metadata;
    metadata.lifetimeMatches = -1;
    metadata.addMatch();
    metadata.setSaveDate("2024-03-05T14:07:09Z");
    EXPECT_EQ(metadata.lifetimeMatches, 1);
    EXPECT_EQ(metadata.saveChanges, 1);
    EXPECT_EQ(metadata.saveDate, "2024-03-05T14:07:09Z");
}

TEST(SaveMetadataTest, ReadingTakesEachFieldOnItsOwn)
{
    SaveMetadata metadata;
    // The fraction is cut toward zero, so -3.7 gives -3. A number in a string is no number and
    // gives 0, without disturbing the date beside it.
    metadata.read({{"lifetimeMatches", -3.7}, {"saveChanges", "12"}, {"saveDate", "2024-01-01T00:00:00Z"}});
    EXPECT_EQ(metadata.lifetimeMatches, -3);
    EXPECT_EQ(metadata.saveChanges, 0);
    EXPECT_EQ(metadata.saveDate, "2024-01-01T00:00:00Z");

    // Values beyond the range stop at its ends. The date of the wrong type becomes empty and does
    // not keep the one read before.
    metadata.read({{"lifetimeMatches", 18446744073709551615ULL}, {"saveChanges", -1e300}, {"saveDate", 5}});
    EXPECT_EQ(metadata.lifetimeMatches, int64Max);
    EXPECT_EQ(metadata.saveChanges, int64Min);
    EXPECT_EQ(metadata.saveDate, "");

    metadata.read(json::array({1, 2}));
    EXPECT_EQ(metadata.lifetimeMatches, 0);

    // The document starts as null and becomes an object on writing. All three members are written,
    // even those at zero or empty.
    json document;
    metadata.lifetimeMatches = 9;
    metadata.write(document);
    EXPECT_EQ(document, (json{{"lifetimeMatches", 9}, {"saveChanges", 0}, {"saveDate", ""}}));
}

TEST(JsonIntegersTest, ReadsClampInsteadOfOverflowing)
{
    struct Case {
        json value;
        std::int64_t asInt64;
        int asInt;
    };
    // The value 9223372036854775808.0 is one above the largest 64-bit integer, so converting it
    // directly would be undefined; it has to be clamped first. Five billion below zero fits 64
    // bits but not an int, which shows that jsonToInt clamps on its own. NaN and anything that is
    // not a number give the fallback, -1 here.
    const Case cases[] = {
        {42, 42, 42},
        {-3.7, -3, -3},
        {1e300, int64Max, std::numeric_limits<int>::max()},
        {-1e300, int64Min, std::numeric_limits<int>::min()},
        {9223372036854775808.0, int64Max, std::numeric_limits<int>::max()},
        {18446744073709551615ULL, int64Max, std::numeric_limits<int>::max()},
        {-5000000000LL, -5000000000LL, std::numeric_limits<int>::min()},
        {std::nan(""), -1, -1},
        {"12", -1, -1},
        {true, -1, -1},
        {nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(jsonToInt64(c.value, -1), c.asInt64);
        EXPECT_EQ(jsonToInt(c.value, -1), c.asInt);
    }
    EXPECT_EQ(jsonMemberInt64({{"a", 1e19}}, "a"), int64Max);
    EXPECT_EQ(jsonMemberInt(json::array({1}), "a", 4), 4);
}

class SaveSlotTest : public tilvan::test::GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        // The handler reads the file while the event is being sent, so the recorded document shows
        // what was on disk at that point. Null stands for no file.
        listener = engine::EventListenerCustom::create("onSwitchSaveSlot", [this](engine::EventCustom*) {
            switchEvents.push_back(exists("slot0_save.json") ? documentOf("slot0_save.json") : json());
        });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        // The director turns its dispatchers on with a view, which these tests do not need.
        wasEnabled = dispatcher()->isEnabled();
        dispatcher()->setEnabled(true);
    }
    void TearDown() override
    {
        // The handler captures this fixture and the dispatcher belongs to the shared director, so
        // the listener has to go before the test object does. The enabled state is restored for
        // the same reason.
        dispatcher()->removeEventListener(listener);
        dispatcher()->setEnabled(wasEnabled);
        GameDataFixture::TearDown();
    }
    static engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

    engine::EventListenerCustom* listener = nullptr;
    bool wasEnabled = false;
    std::vector<json> switchEvents;  // slot 0's file as each event found it
};

TEST_F(SaveSlotTest, SwitchingToASlotThatDoesNotExistChangesNothing)
{
    chooseSlot(1);
    writeSlot(1, counters(2));
    manager->loadSlotSave();
    const auto files = fileNames();
    const std::string local = contentOf("local_save.json");
    const json document = manager->slotSave;

    // Slot 3 is refused as a whole: the active slot, the document and the files stay as they were,
    // and no event is sent.
    manager->switchSaveSlot(3);
    EXPECT_EQ(manager->activeSlot, 1);
    EXPECT_EQ(manager->slotSave, document);
    EXPECT_EQ(fileNames(), files);
    EXPECT_EQ(contentOf("local_save.json"), local);
    EXPECT_TRUE(switchEvents.empty());
}

TEST_F(SaveSlotTest, ASwitchKeepsTheNewerDocumentThenAnnouncesTheNewSlot)
{
    int replaced = 0;
    manager->setSlotObservers({[&] { ++replaced; }, nullptr, nullptr});
    writeSlot(0, counters(1));
    writeSlot(2, {{"lifetimeMatches", 30}, {"language", "fr"}});
    manager->loadSlotSave();
    // Memory now stands at 2 matches against 1 in the file, so leaving slot 0 has to write it.
    manager->metadata.addMatch();
    manager->writeSaveMetadata();

    manager->switchSaveSlot(2);
    ASSERT_EQ(switchEvents.size(), 1u);
    EXPECT_EQ(switchEvents[0]["lifetimeMatches"], 2);  // written before the event
    EXPECT_EQ(manager->activeSlot, 2);
    EXPECT_EQ(documentOf("local_save.json")["saveSlot"], 2);
    EXPECT_EQ(manager->metadata.lifetimeMatches, 30);
    // One call comes from the first load and one from the switch.
    EXPECT_EQ(replaced, 2);

    // Going back with an older document in memory leaves slot 2's file alone.
    const std::string slot2 = contentOf("slot2_save.json");
    // With 3 matches against 30 on disk, the document in memory is the older one and must not
    // overwrite the file.
    manager->slotSave = counters(3);
    manager->switchSaveSlot(0);
    EXPECT_EQ(contentOf("slot2_save.json"), slot2);
    EXPECT_EQ(manager->slotSave["lifetimeMatches"], 2);
    EXPECT_EQ(switchEvents.size(), 2u);
}

TEST_F(SaveSlotTest, LoadingASlotAppliesItsLanguage)
{
    std::vector<std::string> languages;
    manager->setSlotObservers({nullptr, [&](const std::string& language) { languages.push_back(language); }, nullptr});
    writeSlot(0, {{"language", ""}});
    writeSlot(1, {{"language", "de"}});
    manager->loadSlotSave();
    chooseSlot(1);
    manager->loadSlotSave();
    // Slot 0 has an empty language, which is not passed on, so only the one from slot 1 arrives.
    EXPECT_EQ(languages, std::vector<std::string>{"de"});
}

TEST_F(SaveSlotTest, PendingCloudCopies)
{
    writeSlot(0, counters(10, 10));
    manager->loadSlotSave();
    const json document = manager->slotSave;
    // False means that no copy was waiting. Asking about slot 5, which has none, is allowed and
    // gives null.
    EXPECT_FALSE(manager->adoptCloudSave(0));
    EXPECT_FALSE(manager->hasCloudSave(5));
    EXPECT_EQ(manager->getCloudSave(5), nullptr);

    // An older copy is dropped, not taken.
    manager->setCloudSave(0, counters(10, 9));
    EXPECT_TRUE(manager->hasCloudSave(0));
    EXPECT_EQ(*manager->getCloudSave(0), counters(10, 9));
    // The copy loses on changes, 9 against 10, with matches equal. The result is still true,
    // because a waiting copy was dealt with, and it is no longer pending afterwards.
    EXPECT_TRUE(manager->adoptCloudSave(0));
    EXPECT_EQ(manager->slotSave, document);
    EXPECT_FALSE(manager->hasCloudSave(0));

    manager->setCloudSave(0, counters(1));
    manager->discardCloudSave(0);
    EXPECT_FALSE(manager->hasCloudSave(0));

    // Disk not newer: nothing is reloaded.
    manager->slotSave["lifetimeMatches"] = 11;
    manager->reloadIfDiskNewer();
    EXPECT_EQ(manager->slotSave["lifetimeMatches"], 11);
}

TEST_F(SaveSlotTest, TheSessionClockCountsWholeSeconds)
{
    auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
    // The clock reads the local variable by reference, so the test moves time by changing it.
    manager->setSteadyClock([&] { return now; });
    manager->resetSessionClock();
    now += std::chrono::milliseconds(90700);
    manager->addSessionTime();
    EXPECT_EQ(manager->playSeconds, 90);
    // Adding does not restart the clock: the same 90 seconds, cut from 90.7, are counted again and
    // give 180. A caller that adds repeatedly has to reset in between, as the next step does.
    manager->addSessionTime();
    EXPECT_EQ(manager->playSeconds, 180);
    manager->resetSessionClock();
    manager->addSessionTime();
    EXPECT_EQ(manager->playSeconds, 180);
}

TEST_F(SaveSlotTest, DeveloperSettings)
{
    // Developer mode is what the launch asked for.
    const LaunchOptions launched = LaunchOptions::current();
    LaunchOptions developer = launched;
    developer.developer = true;
    LaunchOptions::setCurrent(developer);
    // The manager is restarted after each change of the launch options, because an existing one is
    // not expected to follow them.
    EXPECT_TRUE(restart()->isDeveloperMode());
    LaunchOptions::setCurrent(launched);
    EXPECT_FALSE(restart()->isDeveloperMode());

    manager->debugGoldLevel = 0;
    manager->decrementDebugGoldLevel();
    EXPECT_EQ(manager->debugGoldLevel, 0);
    manager->incrementDebugGoldLevel();
    EXPECT_EQ(manager->debugGoldLevel, 1);

    manager->debugUndo = true;
    manager->debugLeaderboard = true;
    // The two debug flags stay set here and still read as off, since they count only together with
    // developer mode.
    manager->developerMode = false;
    EXPECT_FALSE(manager->isDebugUndoEnabled());
    EXPECT_FALSE(manager->isDebugLeaderboard());
    manager->developerMode = true;
    EXPECT_TRUE(manager->isDebugUndoEnabled());
    EXPECT_TRUE(manager->isDebugLeaderboard());
    EXPECT_TRUE(manager->isDevMode());
    // Developer mode alone does not turn this panel on.
    EXPECT_FALSE(manager->isFmodPanelEnabled());
}

} // namespace
