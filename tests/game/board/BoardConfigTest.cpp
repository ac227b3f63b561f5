/*
 * Checks how a board configuration is read from JSON and how a board's cells survive a round trip
 * through a JSON snapshot. The configuration tests set fields beforehand where it matters, call
 * apply with a default type count, then compare the fields. The snapshot tests build JSON from a
 * per-cell callback and read it back from a history list by index.
 */
#include "game/board/BoardConfig.h"
#include "game/board/BoardSnapshot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

TEST(BoardConfig, AnEmptyConfigurationGivesTheDefaults)
{
    // Two defaults are tried so that a fixed type count inside apply could not pass. The switch
    // preset to false must return to true, while the move number 7 must survive, so apply resets
    // some absent keys and leaves others alone.
    for (int defaultTypes : {4, 5}) {
        BoardConfig config;
        config.startingMoveNumber = 7;
        config.fourInARowEnabled = false;
        config.apply(json::object(), defaultTypes);
        EXPECT_EQ(config.numberOfTypes, defaultTypes);
        EXPECT_TRUE(config.fourInARowEnabled);
        EXPECT_TRUE(config.powerUpsEnabled);
        EXPECT_EQ(config.startingMoveNumber, 7);
        EXPECT_TRUE(config.excludedPowerUps.empty());
    }
}

TEST(BoardConfig, FewerTypesExcludeTheirShapePowers)
{
    struct Case {
        json value;
        int types;
        std::set<PowerUpType> excluded;
    };
    // Exclusions build up as the count falls: 3 drops hexagon, 2 drops circle as well, and 0 or
    // less drops all four. A count of -3 is stored as is, not clamped. Text and booleans fall back
    // to the default 4, which excludes nothing.
    const Case cases[] = {
        {3, 3, {PowerUpType::hexagon}},
        {2, 2, {PowerUpType::hexagon, PowerUpType::circle}},
        {0, 0, {PowerUpType::hexagon, PowerUpType::circle, PowerUpType::triangle, PowerUpType::square}},
        {-3, -3, {PowerUpType::hexagon, PowerUpType::circle, PowerUpType::triangle, PowerUpType::square}},
        {"x", 4, {}},
        {true, 4, {}},
        {5, 5, {}},
    };
    for (const Case& c : cases) {
        BoardConfig config;
        config.apply(json{{"numberOfTypes", c.value}}, 4);
        EXPECT_EQ(config.numberOfTypes, c.types) << c.value;
        EXPECT_EQ(config.excludedPowerUps, c.excluded) << c.value;
    }
}

TEST(BoardConfig, StartingMoveNumberIsReadOnlyWhenGiven)
{
    struct Case {
        json value;
        int expected;
    };
    // Null and an array keep the earlier 9, but text and an object replace it with 2; only the
    // number 3 is taken as given.
    const Case cases[] = {{nullptr, 9}, {json::array({1}), 9}, {"text", 2}, {3, 3}, {json::object(), 2}};
    for (const Case& c : cases) {
        BoardConfig config;
        config.startingMoveNumber = 9;
        config.apply(json{{"startingMoveNumber", c.value}}, 4);
        EXPECT_EQ(config.startingMoveNumber, c.expected) << c.value;
    }
}

TEST(BoardConfig, SwitchesTakeOnlyBooleans)
{
    BoardConfig config;
    config.apply(json{{"fourInARowEnabled", false}, {"powerUpsEnabled", "no"}}, 4);
    EXPECT_FALSE(config.fourInARowEnabled);
    EXPECT_TRUE(config.powerUpsEnabled);
}

TEST(BoardSnapshot, ASplitTileComesBackInItsCell)
{
    TileSaveRecord split;
    split.type = 2;
    split.splitType = 4;
    split.splitLayout = 1;
    split.number = 0;
    split.firstBlockedDirection = 1;
    // Type carries the row and number the column, so swapped or shifted cells show up in the
    // comparison. The split tile sits at row 1, column 2, which is index 1 * 4 + 2 = 6.
    auto recordAt = [&](int row, int column) {
        TileSaveRecord record;
        record.type = row;
        record.splitType = 15;
        record.splitLayout = -1;
        record.number = column;
        return (row == 1 && column == 2) ? split : record;
    };
    const json snapshot = BoardSnapshot::create(recordAt, 4, 4);
    ASSERT_EQ(snapshot["grid"].size(), 16u);
    // Entry 4 having type 1 pins row-major order: it is the first cell of row 1.
    EXPECT_EQ(snapshot["grid"][0]["type"], 0);
    EXPECT_EQ(snapshot["grid"][4]["type"], 1);

    const auto cells = BoardSnapshot::readCells({json::object(), snapshot}, 1, 4, 4);
    ASSERT_TRUE(cells.has_value());
    ASSERT_EQ(cells->size(), 16u);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ((*cells)[static_cast<std::size_t>(row * 4 + column)], recordAt(row, column));
}

TEST(BoardSnapshot, AnIndexOutsideTheHistoryGivesNothing)
{
    // With one entry, only index 0 is valid, so 1 tests the position just past the end.
    const std::vector<json> history{BoardSnapshot::create([](int, int) { return TileSaveRecord{}; }, 4, 4)};
    for (int index : {-1, 1, 100})
        EXPECT_FALSE(BoardSnapshot::readCells(history, index, 4, 4).has_value()) << index;
    // A damaged entry reads as default cells rather than failing the undo.
    const auto damaged = BoardSnapshot::readCells({json("x")}, 0, 4, 4);
    ASSERT_TRUE(damaged.has_value());
    EXPECT_EQ(damaged->front(), TileSaveRecord{});
}

} // namespace
