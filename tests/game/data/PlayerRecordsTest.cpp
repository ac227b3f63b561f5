/*
 * Checks how the manager reads and creates records inside the slot document, mostly by setting
 * `slotSave` directly, calling an accessor and comparing the whole JSON afterwards. Many reads
 * also write: asking for a missing statistic, track, level or skin leaves an empty or seeded
 * record behind, and the expected documents include it. Stored values of the wrong type are
 * treated as absent instead of raising an error. The last test goes through LayoutMetrics, a
 * second singleton that writes the chosen skin into the same slot document.
 */
#include "game/data/GameDataManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/visual/SkinCatalogue.h"
#include "game/data/Rank.h"
#include "game/visual/SkinType.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tilvan::test {
namespace {

using json = nlohmann::json;

using PlayerRecordsTest = GameDataFixture;

TEST_F(PlayerRecordsTest, StatisticsStartSeededAndReadThroughTheIntegerRules)
{
    // Reading a statistic that does not exist returns 0, yet the read itself creates "playerStats"
    // with its seed of 4 for "tempoTrackCount".
    EXPECT_EQ(manager->getPlayerStat("seenTempoInfo"), 0);
    EXPECT_EQ(manager->slotSave, (json{{"playerStats", {{"tempoTrackCount", 4}}}}));

    // An object that is already there gets no seed: 2 becomes 3 and nothing else appears.
    manager->slotSave = {{"playerStats", {{"usedUndo", 2}}}};
    manager->incrementPlayerStat("usedUndo");
    EXPECT_EQ(manager->slotSave, (json{{"playerStats", {{"usedUndo", 3}}}}));

    // One value for each integer rule: "x" counts as 0, so an increment gives 1; 3.9 is cut to 3;
    // 2147483647 stays there instead of wrapping when incremented; 1e20 is limited to the same
    // maximum.
    manager->slotSave = {{"playerStats", {{"a", "x"}, {"b", 3.9}, {"c", 2147483647}, {"d", -7}, {"e", 1e20}}}};
    manager->incrementPlayerStat("a");
    EXPECT_EQ(manager->slotSave["playerStats"]["a"], 1);
    EXPECT_EQ(manager->getPlayerStat("b"), 3);
    manager->incrementPlayerStat("c");
    EXPECT_EQ(manager->getPlayerStat("c"), 2147483647);
    EXPECT_EQ(manager->getPlayerStat("e"), 2147483647);
    manager->resetPlayerStat("d");
    EXPECT_EQ(manager->slotSave["playerStats"]["d"], 0);
    EXPECT_FALSE(manager->slotSave["playerStats"].contains("tempoTrackCount"));

    // Statistics that are not an object start again, seeded.
    manager->slotSave = {{"playerStats", json::array({1, 2})}};
    EXPECT_EQ(manager->getPlayerStat("usedUndo"), 0);
    EXPECT_EQ(manager->slotSave["playerStats"], (json{{"tempoTrackCount", 4}}));
}

TEST_F(PlayerRecordsTest, AccessorsCreateTheirPathAndReplaceWhatIsNoObject)
{
    // The returned pointer is not needed; the call alone builds every level of the path.
    manager->getTrackRecord("vesk1");
    EXPECT_EQ(manager->slotSave, (json{{"tempo", {{"tracks", {{"vesk1", json::object()}}}}}}));

    manager->slotSave = json::object();
    (*manager->getClassicRankRecord(Rank::GoldI))["runs"] = 2;
    (*manager->getCasualRankRecord(Rank::Diamond))["runs"] = 1;
    // Ranks are keyed by name, not by number, and a write through the returned pointer lands in
    // the slot document itself.
    EXPECT_EQ(manager->slotSave, (json{{"classic", {{"ranks", {{"GoldI", {{"runs", 2}}}}}}},
                                       {"casual", {{"ranks", {{"Diamond", {{"runs", 1}}}}}}}}));

    // Existing members are returned as they are; members of another type start again empty.
    manager->slotSave = {{"classic", 5}, {"casualRun", {{"score", 3}}}, {"tempo", {{"tracks", "x"}}}};
    // The number 5 is replaced by an empty object here, which is what lets getClassicRanks add
    // "ranks" under "classic" further down.
    EXPECT_EQ(*manager->getClassic(), json::object());
    EXPECT_EQ(*manager->getCasualRun(), (json{{"score", 3}}));
    EXPECT_EQ(*manager->getTracks(), json::object());
    (*manager->getClassicRanks())["BronzeI"] = json::object();
    EXPECT_EQ(manager->slotSave["classic"], (json{{"ranks", {{"BronzeI", json::object()}}}}));

    // The run accessors each keep their own member.
    manager->slotSave = json::object();
    manager->getClassicRun();
    manager->getTutorialRun();
    manager->getSkins();
    manager->getCasual();
    EXPECT_EQ(manager->slotSave, (json{{"classicRun", json::object()},
                                       {"tutorialRun", json::object()},
                                       {"skins", json::object()},
                                       {"casual", json::object()}}));
}

TEST_F(PlayerRecordsTest, VentureRecordsAreCreatedWithNullPadding)
{
    // Both start at -1 so that the zeros below prove the call wrote them.
    int prev = -1;
    int status = -1;
    manager->getVentureStatus(0, 0, prev, status);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(status, 0);
    // Even the read creates the outer array, the inner array and an empty record.
    EXPECT_EQ(manager->slotSave["venture"], json::parse("[[{}]]"));

    manager->slotSave = json::object();
    manager->setVentureStatus(1, 2, 2);
    // Indices 1 and 2 leave null in the places before them: one in the outer array, two in the
    // inner one. The record then sits at position 2, with 0 as the status it had before.
    EXPECT_EQ(manager->slotSave["venture"], json::parse(R"([null, [null, null, {"prevStatus": 0, "status": 2}]])"));

    manager->slotSave = json::object();
    manager->setVentureStatus(0, 0, 1);
    // The second write moves the old status 1 into prevStatus, so the pair reads 1 and 2. The
    // commit then copies the current status over it, giving 2 and 2.
    manager->setVentureStatus(0, 0, 2);
    manager->getVentureStatus(0, 0, prev, status);
    EXPECT_EQ(prev, 1);
    EXPECT_EQ(status, 2);
    manager->commitVenturePrevStatus(0, 0);
    manager->getVentureStatus(0, 0, prev, status);
    EXPECT_EQ(prev, 2);
    EXPECT_EQ(status, 2);
}

TEST_F(PlayerRecordsTest, PuzzleResultsRoundTrip)
{
    // The setter takes status, moves, seconds and stars after the two indices. The getter returns
    // status before prev, the reverse of getVentureStatus, and since all are int the compiler
    // cannot catch a swap.
    manager->setPuzzleResult(0, 3, 2, 12, 0, 3);
    int status, prev, moves, seconds, stars;
    manager->getPuzzleResult(0, 3, status, prev, moves, seconds, stars);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(prev, 0);
    EXPECT_EQ(moves, 12);
    EXPECT_EQ(seconds, 0);
    EXPECT_EQ(stars, 3);
    manager->commitPuzzlePrevStatus(0, 3);
    manager->getPuzzleResult(0, 3, status, prev, moves, seconds, stars);
    EXPECT_EQ(prev, 2);
    // Writing index 3 fills positions 0 to 2 as well, hence four entries.
    EXPECT_EQ(manager->slotSave["puzzles"][0].size(), 4u);
}

TEST_F(PlayerRecordsTest, IndicesOutsideTheRecordRangeChangeNothing)
{
    manager->slotSave = {{"venture", json::parse("[[{\"status\": 1}]]")}};
    const json before = manager->slotSave;
    // Started at 9 so that a getter which returns early without writing its outputs would show in
    // the sum below.
    int prev = 9, status = 9, moves = 9, seconds = 9, stars = 9;
    // Each index may run from 0 to 1023, so 1024 is the first one refused. The limit keeps a stray
    // index from padding the save with thousands of nulls.
    for (const auto& [outer, inner] : {std::pair{-1, 0}, {0, -1}, {5000, 0}, {0, 5000}, {1024, 0}}) {
        manager->setVentureStatus(outer, inner, 2);
        manager->commitVenturePrevStatus(outer, inner);
        manager->setPuzzleResult(outer, inner, 2, 1, 1, 1);
        manager->commitPuzzlePrevStatus(outer, inner);
        manager->getVentureStatus(outer, inner, prev, status);
        manager->getPuzzleResult(outer, inner, status, prev, moves, seconds, stars);
        EXPECT_EQ(manager->getLevelRecord("venture", outer, inner), nullptr);
    }
    EXPECT_EQ(manager->slotSave, before);
    EXPECT_EQ(prev + status + moves + seconds + stars, 0);
    // The largest allowed pair still gets a record.
    EXPECT_NE(manager->getLevelRecord("puzzles", 1023, 1023), nullptr);
}

TEST_F(PlayerRecordsTest, RecordsOfTheWrongTypeCountAsAbsent)
{
    // Each text breaks the expected array of arrays of objects at a different depth: the root, the
    // outer entry or the record. The second holds a status of 2 under the key "0", but an object
    // is not searched like an array, so it reads as 0.
    const char* documents[] = {
        R"({"venture": 5})",
        R"({"venture": {"0": [{"status": 2}]}})",
        R"({"venture": [7]})",
        R"({"venture": [[3]]})",
        R"({"venture": [["x"]]})",
        R"({"venture": [[[1]]]})",
    };
    for (const char* text : documents) {
        SCOPED_TRACE(text);
        manager->slotSave = json::parse(text);
        int prev = 9, status = 9;
        manager->getVentureStatus(0, 0, prev, status);
        EXPECT_EQ(prev, 0);
        EXPECT_EQ(status, 0);
        // Writing replaces the broken part, and prevStatus is 0 because nothing usable was there
        // before.
        manager->setVentureStatus(0, 0, 1);
        EXPECT_EQ(manager->slotSave["venture"], json::parse(R"([[{"prevStatus": 0, "status": 1}]])"));
    }
    // Members of a record that are not numbers read as 0.
    manager->slotSave = json::parse(R"({"puzzles": [[{"status": "2", "moves": 4.7, "stars": null}]]})");
    int status, prev, moves, seconds, stars;
    // The string "2" is not parsed and gives 0, while 4.7 is a number and is cut to 4.
    manager->getPuzzleResult(0, 0, status, prev, moves, seconds, stars);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(stars, 0);
}

TEST_F(PlayerRecordsTest, SkinRecordsAreKeyedByTheSkinsId)
{
    EXPECT_FALSE(manager->isSkinUnlocked(SkinType::figura2));
    // Asking whether a skin is unlocked already leaves an empty record under its id.
    EXPECT_EQ(manager->slotSave, (json{{"skins", {{"figura2", json::object()}}}}));
    manager->setSkinUnlocked(SkinType::figura2, true);
    EXPECT_TRUE(manager->isSkinUnlocked(SkinType::figura2));
    EXPECT_EQ(manager->slotSave["skins"]["figura2"], (json{{"unlocked", true}}));

    manager->slotSave = {{"skins", {{"tilvan3", {{"unlocked", 1}}}}}};
    // Only the boolean true unlocks; the number 1 does not.
    EXPECT_FALSE(manager->isSkinUnlocked(SkinType::tilvan3));
    // The value 10 has no id of its own here, so its record goes under "unknown".
    manager->setSkinUnlocked(static_cast<SkinType>(10), true);
    EXPECT_EQ(manager->slotSave["skins"]["unknown"], (json{{"unlocked", true}}));
}

TEST_F(PlayerRecordsTest, AChosenSkinIsWrittenIntoTheSlotAndAChangeStampsTheSaveDate)
{
    LayoutMetrics::destroyInstance();
    // Sets a known starting skin without touching the slot, so the next call with the same skin
    // tests the unchanged case.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, false);
    const std::int64_t changes = manager->metadata.saveChanges;
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan1, true);
    // The id is written even though the skin did not change; only the change counter stays put.
    EXPECT_EQ(manager->slotSave["selectedSkin"], getSkinInfo(SkinType::tilvan1).id);
    EXPECT_EQ(manager->metadata.saveChanges, changes) << "the same skin again is no change";

    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::figura3, true);
    EXPECT_EQ(manager->slotSave["selectedSkin"], getSkinInfo(SkinType::figura3).id);
    EXPECT_EQ(manager->metadata.saveChanges, changes + 1);

    // Without saving only the skin in use changes; a slot document that is no object is left alone.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan2, false);
    EXPECT_EQ(manager->slotSave["selectedSkin"], getSkinInfo(SkinType::figura3).id);
    manager->slotSave = json::array();
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan3, true);
    EXPECT_EQ(manager->slotSave, json::array());
    // Drops the singleton so that later tests do not inherit this skin.
    LayoutMetrics::destroyInstance();
}

} // namespace
} // namespace tilvan::test
