/*
 * Checks the rules of a single tile's state without drawing anything: which type shows on which
 * side, how moves are spent and given back, which sides match, and which draw order wins. Each
 * test builds its own states, so the tests do not depend on each other. Within a test the order of
 * calls matters, since moves and draw order requests build on what came before.
 */
#include "game/board/TileState.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Without the last two arguments this makes a whole tile: no second type and layout -1.
TileState tile(TileType type, TileType split = TileType::none, int layout = -1)
{
    TileState state;
    state.type = type;
    state.splitType = split;
    state.splitLayout = layout;
    return state;
}

TEST(TileState, SplitLayoutsShowTheirHalvesOnTheirSides)
{
    constexpr auto n = TileType::none;
    constexpr auto a = TileType::triangle;
    constexpr auto b = TileType::circle;
    // Sides 1, 2, 3, 4, then 0.
    const std::array<std::array<TileType, 5>, 5> expected{{
        {a, a, a, a, a},
        {a, b, a, b, n},
        {a, b, b, a, n},
        {n, n, a, b, n},
        {a, b, n, n, n},
    }};
    for (int layout = -1; layout <= 3; ++layout) {
        // Layout -1 stands for an unsplit tile, so it gets no second type; the other layouts pair
        // a with b.
        const TileState state = tile(a, layout < 0 ? n : b, layout);
        // Rows start at layout -1, hence the shift by one: layout 2 is in row 3, where only sides
        // 3 and 4 show a type.
        const auto& row = expected[static_cast<std::size_t>(layout + 1)];
        for (int i = 0; i < 5; ++i) {
            // The table keeps side 0 in its last column. An unsplit tile shows its type there, a
            // split one shows none.
            const int side = i < 4 ? i + 1 : 0;
            EXPECT_EQ(state.getTypeOnSide(side), row[static_cast<std::size_t>(i)]) << layout << " " << side;
            EXPECT_TRUE(state.hasTypeOnSide(row[static_cast<std::size_t>(i)], side));
        }
    }
}

TEST(TileState, MovesBlockOneAxisThenBoth)
{
    TileState state;
    // The number drops by one with each move: 1, 0, then -1. The axis used last is the one
    // blocked, so a tile at 0 that has just moved in a column can still move in a row.
    ASSERT_TRUE(state.useMove(MoveDirection::row));
    EXPECT_EQ(state.number, 1);
    EXPECT_EQ(state.firstBlockedDirection, MoveDirection::row);
    ASSERT_TRUE(state.useMove(MoveDirection::column));
    EXPECT_EQ(state.number, 0);
    EXPECT_EQ(state.getBlockedDirection(), MoveDirection::column);
    EXPECT_TRUE(state.canMoveInDirection(MoveDirection::row));
    EXPECT_FALSE(state.canMoveInDirection(MoveDirection::column));
    EXPECT_FALSE(state.canMoveInDirection(MoveDirection::none));
    EXPECT_FALSE(state.indicatorReady);
    ASSERT_TRUE(state.useMove(MoveDirection::row));
    // Below zero the row is closed as well, though the recorded direction is still the column.
    EXPECT_EQ(state.number, -1);
    EXPECT_EQ(state.firstBlockedDirection, MoveDirection::column);
    EXPECT_FALSE(state.canMoveInDirection(MoveDirection::row));
}

TEST(TileState, SomeTilesNeverSpendMoves)
{
    TileState blocked;
    blocked.number = -1;
    TileState empty = tile(TileType::empty);
    TileState fixed = tile(TileType::fixed);
    TileState joining = tile(TileType::fixedJoining);
    TileState frozen;
    frozen.specialType = 1;
    for (TileState* state : {&blocked, &empty, &fixed, &joining, &frozen}) {
        // A copy taken before the call, since a refused move must leave both the number and the
        // blocked direction as they were.
        const TileState before = *state;
        EXPECT_FALSE(state->useMove(MoveDirection::row));
        EXPECT_EQ(state->number, before.number);
        EXPECT_EQ(state->firstBlockedDirection, before.firstBlockedDirection);
    }
}

TEST(TileState, AddMoveClimbsToThePendingNumberUnderTheCap)
{
    TileState full;
    full.number = 3;
    full.pendingNumber = 5;
    full.marked = true;
    // At the cap the pending 5 cannot lift the number past 3. The request is still used up: the
    // pending number returns to 0 and the mark is cleared.
    EXPECT_FALSE(full.addMove(3));
    EXPECT_EQ(full.number, 3);
    EXPECT_EQ(full.pendingNumber, 0);
    EXPECT_FALSE(full.marked);

    TileState low;
    low.number = 1;
    low.pendingNumber = 3;
    // One call jumps straight from 1 to the pending 3, not by a single step.
    EXPECT_TRUE(low.addMove(3));
    EXPECT_EQ(low.number, 3);

    TileState plain;
    plain.number = -1;
    // With no pending number the climb is one step, which brings a blocked tile from -1 back to 0.
    EXPECT_TRUE(plain.addMove(3));
    EXPECT_EQ(plain.number, 0);

    TileState fixed = tile(TileType::fixed);
    fixed.pendingNumber = 3;
    // Unlike a tile at its cap, a fixed tile refuses and keeps its pending number.
    EXPECT_FALSE(fixed.addMove(3));
    EXPECT_EQ(fixed.pendingNumber, 3);
}

TEST(TileState, MysteryKindsMatchEachOther)
{
    struct Case {
        TileType a, b;
        bool matches;
    };
    for (const Case& c : {Case{TileType::mystery, TileType::mysteryAlt, true},
             Case{TileType::mystery, TileType::square, false}, Case{TileType::none, TileType::none, true},
             Case{TileType::circle, TileType::circle, true}}) {
        // The mystery kinds match one another but not an ordinary type such as square, so they are
        // no wildcard. Two tiles of type none also match.
        EXPECT_EQ(tile(c.a).matchesOnSides(tile(c.b), 2, 1), c.matches);
    }
    // Only the halves facing each other count.
    const TileState split = tile(TileType::square, TileType::circle, 3);
    // The first side belongs to the tile itself, the second to the other tile. Layout 3 has the
    // square on side 1 and the circle on side 2, so only side 2 meets a circle.
    EXPECT_TRUE(split.matchesOnSides(tile(TileType::circle), 2, 1));
    EXPECT_FALSE(split.matchesOnSides(tile(TileType::circle), 1, 2));
}

TEST(TileState, DrawOrderIsTheLargestRequest)
{
    TileState state;
    EXPECT_EQ(state.getZOrder(), 0);
    // Requests are held apart by their first argument. Withdrawing the 9 brings back the 5 still
    // waiting under the other key, and with none left the order is 0.
    state.setZOrderRequest(0, 5);
    state.setZOrderRequest(2, 9);
    EXPECT_EQ(state.getZOrder(), 9);
    state.clearZOrderRequest(2);
    EXPECT_EQ(state.getZOrder(), 5);
    state.clearZOrderRequest(0);
    EXPECT_EQ(state.getZOrder(), 0);
}

} // namespace
