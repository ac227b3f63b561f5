/*
 * Checks the arithmetic behind moving a line of tiles: turning a drag into whole cells, rotating
 * the line, finding the lines tied to it, and choosing the type of a new tile. The functions take
 * plain values and callbacks, so no scene is needed. Ties are given as a callback that answers
 * whether a line is tied to its neighbour forward or backward, with the last line next to the
 * first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/board/LineMoves.h"
#include "game/board/NewTileTypes.h"

namespace {

TEST(LineMovesTest, ShiftsRoundHalfAwayFromZero)
{
    const float tile = 100.0f;
    struct Case {
        float offset;
        int shift;
    };
    // An offset of 250 is 2.5 tiles and becomes 3, and -250 becomes -3. A shift of 4 is kept
    // although it is a full turn of a four-tile line.
    const Case cases[] = {{0, 0}, {49, 0}, {50, 1}, {-49, 0}, {-50, -1}, {149, 1}, {250, 3}, {-250, -3}, {400, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(roundCellShift(c.offset, tile), c.shift) << c.offset;
}

TEST(LineMovesTest, RotationTakesShiftsOfEitherSignAndAnySize)
{
    const std::vector<int> line{10, 11, 12, 13};
    struct Case {
        int shift;
        std::vector<int> expected;
    };
    // The tile at i moves to i + shift, wrapped to the length: -6 wraps to 2, so 10 lands at index
    // 2. Shifts of 3 and -1 therefore agree.
    const Case cases[] = {
        {0, {10, 11, 12, 13}},
        {1, {13, 10, 11, 12}},
        {-1, {11, 12, 13, 10}},
        {3, {11, 12, 13, 10}},
        {4, {10, 11, 12, 13}},
        {-6, {12, 13, 10, 11}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotateLine(line, c.shift), c.expected) << c.shift;
}

TEST(LineMovesTest, LinkedLinesNameEachLineOnceInWalkOrder)
{
    // ties[i] says line i is tied to line i + 1 (wrapping).
    struct Case {
        std::vector<bool> ties;
        int index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{false, false, false, false}, 2, {2}},
        {{true, false, false, false}, 0, {0, 1}},
        {{true, false, false, false}, 1, {0, 1}},
        {{false, true, true, false}, 2, {1, 2, 3}},
        {{true, true, true, true}, 1, {2, 3, 0, 1}},
        {{true, true, true, true}, 0, {1, 2, 3, 0}},
        // The last line tied round to the first.
        {{false, false, false, true}, 0, {3, 0}},
    };
    for (const Case& c : cases) {
        const int count = static_cast<int>(c.ties.size());
        auto links = [&c, count](int line, bool forward) {
            return forward ? c.ties[static_cast<std::size_t>(line)]
                           : c.ties[static_cast<std::size_t>((line + count - 1) % count)];
        };
        EXPECT_EQ(walkLinkedLines(c.index, count, links), c.expected) << "line " << c.index;
    }
}

TEST(LineMovesTest, ACollectedChainStopsShortOfTheStartLine)
{
    auto allTied = [](int, bool) { return true; };
    // With everything tied only the return to the start ends the chain, so three of the four lines
    // are collected.
    EXPECT_EQ(collectLinkedLineIndices(1, 4, true, allTied), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(collectLinkedLineIndices(1, 4, false, allTied), (std::vector<int>{0, 3, 2}));
    auto tiedUpFromZero = [](int line, bool forward) { return forward && line == 0; };
    EXPECT_EQ(collectLinkedLineIndices(0, 4, true, tiedUpFromZero), (std::vector<int>{1}));
    EXPECT_TRUE(collectLinkedLineIndices(0, 4, false, tiedUpFromZero).empty());
}

// How often each type comes out over eight rounds of a bag of five.
std::vector<int> drawsOfEachType(const std::vector<int>& counts, int types, int leftOutA, int leftOutB)
{
    std::vector<int> seen(11, 0);
    // Consecutive draw numbers over whole rounds hit each place in the bag equally often, so the
    // counts are exact and not statistical.
    for (std::uint32_t draw = 0; draw < 8 * 5; ++draw)
        ++seen[static_cast<std::size_t>(pickWeightedType(counts, types, leftOutA, leftOutB, 4, draw))];
    return seen;
}

TEST(LineMovesTest, WeightedPickFavoursTypesSeenLeast)
{
    // Six types; 0 and 1 left out, 2 and 3 met four times, 4 three times, 5 absent: a bag of
    // one 4 and four 5s.
    const std::vector<int> counts{0, 0, 4, 4, 3, 0, 0, 0, 0, 0, 0};
    // A type's share is 4 less the times it was met. Types 0 and 1 were never met and would weigh
    // most if they were not left out. Forty draws give eight 4s and thirty-two 5s.
    const std::vector<int> seen = drawsOfEachType(counts, 6, 0, 1);
    EXPECT_EQ(seen[0] + seen[1] + seen[2] + seen[3], 0);
    EXPECT_EQ(seen[5], 4 * seen[4]);
    EXPECT_EQ(pickWeightedType(counts, 6, 0, 1, 4, 0), 4);
    EXPECT_EQ(pickWeightedType(counts, 6, 0, 1, 4, 1), 5);
}

TEST(LineMovesTest, AnEmptyBagTakesTheLowestAllowedType)
{
    struct Case {
        std::vector<int> counts;
        int types, leftOutA, leftOutB, expected;
    };
    // Leaving out 15 excludes nothing here, as the types stop below it. With both types left out,
    // or no types at all, the answer falls back to 0.
    const Case cases[] = {
        {{4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 15, 15, 0},
        {{4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 0, 15, 1},
        {{4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 0, 1, 0},
        {{}, 0, 15, 15, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pickWeightedType(c.counts, c.types, c.leftOutA, c.leftOutB, 4, 12345u), c.expected);
}

} // namespace
