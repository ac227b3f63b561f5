/*
 * Checks how a board is stored as JSON and read back one tile at a time. Boards go in through
 * saveRunGrid or serializeGrid, which ask a function for the tile at (i, j), and come out by flat
 * index as TileSaveRecord values. A read never fails: it falls back to one record when the cell is
 * not there, and to another when the cell is there but lacks usable members. Comparing whole
 * records makes a changed default show up here.
 */
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/TileSaveRecord.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

namespace tilvan::test {
namespace {

using json = nlohmann::json;

// What a read gives when the index has no cell or the grid is not an array. A cell that exists but
// is empty reads differently: its first three values are 15, 15 and -1.
const TileSaveRecord absent{0, 0, 0, 2, -1, 0, 0};

// A board whose every cell carries its own position, so a misplaced cell shows.
TileSaveRecord cellRecord(int i, int j)
{
    // Cell (1, 2) becomes {1, 2, 12, 3, 1, 3, 1}.
    return {i, j, i * 10 + j, 2 + i, -1 + j, i + j, 1};
}

using RunGridTest = GameDataFixture;

TEST_F(RunGridTest, ASavedBoardHoldsEachCellAtRowTimesWidthPlusColumn)
{
    // The score shows that saving a board keeps the rest of the run, and the string under "grid"
    // that an old value of the wrong type is replaced.
    manager->slotSave = {{"classicRun", {{"score", 40}, {"grid", "old"}}}};
    manager->saveRunGrid(cellRecord, 4, 4, GameMode::classic);
    const json& run = manager->slotSave["classicRun"];
    EXPECT_EQ(run["score"], 40);
    ASSERT_EQ(run["grid"].size(), 16u);
    // With width 4, index 6 is row 1, column 2, since 1 * 4 + 2 = 6.
    EXPECT_EQ(run["grid"][6], (json{{"type", 1},
                                    {"splitType", 2},
                                    {"splitLayout", 12},
                                    {"number", 3},
                                    {"firstBlockedDirection", 1},
                                    {"specialType", 3},
                                    {"connectionDirection", 1}}));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(manager->getSavedRunTile(4 * i + j, GameMode::classic), cellRecord(i, j)) << i << "," << j;
    EXPECT_EQ(manager->getSavedRunTile(16, GameMode::classic), absent);
    EXPECT_EQ(manager->getSavedRunTile(-1, GameMode::classic), absent);

    // A board that is not square keeps its cells apart.
    manager->saveRunGrid(cellRecord, 2, 3, GameMode::classic);
    // Here the width is 3, so cell (1, 2) sits at index 5. Multiplying the row by the height 2
    // instead would put (0, 2) and (1, 0) both at index 2.
    ASSERT_EQ(manager->slotSave["classicRun"]["grid"].size(), 6u);
    EXPECT_EQ(manager->getSavedRunTile(1 * 3 + 2, GameMode::classic), cellRecord(1, 2));
    // A board without rows must clear the six cells saved before it, leaving an empty array and
    // not null.
    manager->saveRunGrid(cellRecord, 0, 4, GameMode::classic);
    EXPECT_EQ(manager->slotSave["classicRun"]["grid"], json::array());
}

TEST_F(RunGridTest, EachModeKeepsItsBoardInItsOwnRun)
{
    const struct {
        GameMode mode;
        const char* run;
    } cases[] = {{GameMode::classic, "classicRun"},
                 {GameMode::casual, "casualRun"},
                 {GameMode::tutorial, "tutorialRun"},
                 {GameMode::explore, "classicRun"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        // Classic and explore share "classicRun", so the document is emptied for each case;
        // otherwise the size check could not show that exactly one run was written.
        manager->slotSave = json::object();
        manager->saveRunGrid([](int, int) { return TileSaveRecord{3, 15, -1, 4, -1, 0, 0}; }, 1, 1, c.mode);
        ASSERT_TRUE(manager->slotSave.contains(c.run));
        EXPECT_EQ(manager->slotSave.size(), 1u);
        EXPECT_EQ(manager->getSavedRunTile(0, c.mode).number, 4);
    }
}

TEST_F(RunGridTest, MissingMembersAndDamagedGridsReadAsDefaults)
{
    EXPECT_EQ(GameDataManager::readRunGridTile(0, {{"grid", {{{"type", 2}}}}}), (TileSaveRecord{2, 15, -1, 2, -1, 0, 0}));
    EXPECT_EQ(GameDataManager::readRunGridTile(0, json::object()), absent);
    EXPECT_EQ(GameDataManager::readRunGridTile(0, nullptr), absent);

    const char* runs[] = {
        R"({"grid": 5})",
        R"({"grid": {"0": {"type": 1}}})",
        R"({"grid": [null]})",
        R"({"grid": [[1, 2]]})",
        R"({"grid": [{"type": "1", "number": 2.5, "splitLayout": true}]})",
    };
    // A null cell counts as present and takes these values, while a grid that is a number or an
    // object has no cells and reads as absent.
    const TileSaveRecord defaults{15, 15, -1, 2, -1, 0, 0};
    for (const char* text : runs) {
        SCOPED_TRACE(text);
        const json run = json::parse(text);
        const TileSaveRecord record = GameDataManager::readRunGridTile(0, run);
        EXPECT_TRUE(record == absent || record == defaults || record.number == 2);
        manager->slotSave = {{"casualRun", run}};
        EXPECT_NO_THROW(manager->getSavedRunTile(0, GameMode::casual));
    }
    EXPECT_EQ(GameDataManager::readRunGridTile(0, json::parse(runs[2])), defaults);
    EXPECT_EQ(GameDataManager::readRunGridTile(0, json::parse(runs[0])), absent);

    manager->slotSave = {{"tutorialRun", "gone"}};
    EXPECT_EQ(manager->getSavedRunTile(0, GameMode::tutorial), absent);
}

TEST_F(RunGridTest, AnUndoSnapshotRoundTrips)
{
    // The snapshot is the bare array, without a run object around it, so it is read with
    // readTileRecord and not readRunGridTile.
    const json snapshot = GameDataManager::serializeGrid(cellRecord, 4, 4);
    ASSERT_EQ(snapshot.size(), 16u);
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(GameDataManager::readTileRecord(snapshot, index), cellRecord(index / 4, index % 4));
    EXPECT_EQ(GameDataManager::readTileRecord(snapshot, 16), absent);
    EXPECT_EQ(GameDataManager::readTileRecord(json::array({json::object()}), 0), (TileSaveRecord{15, 15, -1, 2, -1, 0, 0}));
    EXPECT_EQ(GameDataManager::readTileRecord("x", 0), absent);
}

} // namespace
} // namespace tilvan::test
