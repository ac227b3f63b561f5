/*
 * Boards written as short text tokens are parsed into a ScanGrid and scanned for runs, and the
 * changed grid, the pass and the counters are then compared with the expected result. Row 0 is the
 * bottom row although boards are written top row first, so the cells named in expectations count
 * up from the last string. Direction 0 scans rows and direction 1 columns, and both work on one
 * grid, so what the row scan marks as clearing is there for the column scan to see. The last tests
 * turn to the plan of falling tiles and the pool a refill is drawn from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/board/BoardGravity.h"
#include "game/board/MatchScan.h"
#include "game/board/NewTileTypes.h"
#include "tests/game/board/TileTokens.h"

namespace {

// Rows given top row first, as the board files draw them.
ScanGrid gridFrom(const std::vector<std::string>& topFirst)
{
    const int rows = static_cast<int>(topFirst.size());
    // The width is fixed at four, so a row string must hold no more than four tokens; a shorter
    // one leaves its last cells as the grid made them.
    ScanGrid grid(rows, 4);
    for (int r = 0; r < rows; ++r) {
        std::stringstream line(topFirst[static_cast<std::size_t>(r)]);
        std::string token;
        // The order is flipped here: of four strings the first (r = 0) fills row 3 and the last (r
        // = 3) fills row 0.
        for (int column = 0; std::getline(line, token, ','); ++column)
            grid.at(rows - 1 - r, column).state = parseTileToken(token);
    }
    return grid;
}

// Three rows that hold no run with each other or with anything put in the bottom row.
ScanGrid gridWithBottomRow(const std::string& bottom)
{
    // The given string becomes row 0 and the fixed ones rows 3, 2 and 1, so at(2, 1) in the tests
    // below is the 3 of "2,3,4,1".
    return gridFrom({"3,4,1,2", "2,3,4,1", "1,2,3,4", bottom});
}

// What a row scan followed by a column scan left behind. The pass has its events emptied before
// each direction and so ends with those of the column scan alone; the list in all keeps both, rows
// first, and count looks there.
struct ScanOutcome {
    MatchPass pass;
    MatchCounters counters;
    int count(ScanEvent::Kind kind) const { return static_cast<int>(std::count_if(all.begin(), all.end(),
        [kind](const ScanEvent& event) { return event.kind == kind; })); }
    std::vector<ScanEvent> all;
};

// Both directions share the grid, the pass and the counters, so runs and clearing marks from the
// rows carry over to the columns. The grid is changed in place, and the tests read its cells and
// queue after the call.
ScanOutcome scanBoth(ScanGrid& grid, bool fullClear = true, bool skipClearing = false, int numberOfTypes = 4)
{
    ScanOutcome outcome;
    ScanRules rules;
    rules.fullClearCheck = fullClear;
    rules.numberOfTypes = numberOfTypes;
    std::mt19937 random(7);
    for (int direction : {0, 1}) {
        // Events left from the row scan could otherwise be added to the gathered list a second
        // time.
        outcome.pass.events.clear();
        scanForMatches(grid, direction, skipClearing, rules, random, outcome.pass, outcome.counters);
        outcome.all.insert(outcome.all.end(), outcome.pass.events.begin(), outcome.pass.events.end());
    }
    return outcome;
}

std::vector<int> runLengths(const MatchPass& pass)
{
    std::vector<int> lengths;
    for (const ScanRun& run : pass.runs)
        lengths.push_back(static_cast<int>(run.size()));
    return lengths;
}

TEST(MatchScanTest, FindsTheRunsOfTheBottomRow)
{
    struct Case {
        const char* row;
        std::vector<int> lengths;
        TileType type;
        int sweeps;
    };
    // Only the bottom row differs between cases. A length list of {3} means one run of three
    // cells, an empty list means no run at all, and the type is checked only where there is a run.
    const Case cases[] = {
        {"0,0,0,2", {3}, TileType::square, 0},
        // The whole line: the square two rows up (not in the run) gets a sweep.
        {"0,0,0,0", {4}, TileType::square, 1},
        {"0,0,13,2", {3}, TileType::square, 0},
        {"13,0,0,0", {4}, TileType::fixedJoining, 0},
        {"0,5,0,0", {}, TileType::none, 0},
        {"5,5,5,2", {}, TileType::none, 0},
        // Facing halves of horizontal splits show nothing and match, but a split ends the run.
        {"0/2:2,1/3:2,2/0:2,3", {}, TileType::none, 0},
    };
    for (const Case& c : cases) {
        ScanGrid grid = gridWithBottomRow(c.row);
        // This is the one square above the bottom row, as the fixed rows hold only 1 to 4, so a
        // sweep count of 1 can come from no other tile.
        grid.at(2, 1).state.type = TileType::square;
        const ScanOutcome outcome = scanBoth(grid);
        EXPECT_EQ(runLengths(outcome.pass), c.lengths) << c.row;
        if (!c.lengths.empty()) {
            ASSERT_EQ(outcome.count(ScanEvent::Kind::matched), 1) << c.row;
            // The first event carries the type at the run's left end: "0,0,13,2" gives square,
            // while "13,0,0,0" gives fixedJoining, and that line of four brings no sweep.
            EXPECT_EQ(outcome.all.front().type, c.type) << c.row;
        }
        EXPECT_EQ(outcome.count(ScanEvent::Kind::sweep), c.sweeps) << c.row;
        // Only the run's own cells are queued: "0,0,0,0" gives 4, not 5, although the square two
        // rows up is swept.
        EXPECT_EQ(static_cast<int>(grid.queue.size()), c.lengths.empty() ? 0 : c.lengths.front()) << c.row;
    }
}

// The same full line is scanned with the check on and off. With it on, the square at row 2, column
// 1 becomes marked and pending; with it off, that tile must keep both flags unset.
TEST(MatchScanTest, FourInARowSweepsOnlyWhenTheCheckIsOn)
{
    for (bool on : {true, false}) {
        ScanGrid grid = gridWithBottomRow("0,0,0,0");
        grid.at(2, 1).state.type = TileType::square;
        const ScanOutcome outcome = scanBoth(grid, on);
        EXPECT_EQ(outcome.count(ScanEvent::Kind::sweep), on ? 1 : 0);
        EXPECT_EQ(grid.at(2, 1).state.marked, on);
        EXPECT_EQ(grid.at(2, 1).pending, on);
    }
}

// The 14#0 tile is in no run, yet it lies in the path of both directions. The queue must hold it
// once, so the second scan may not add a tile that the first has already set clearing.
TEST(MatchScanTest, ACountdownRunOutIsClearedOnceAcrossBothScans)
{
    ScanGrid grid = gridWithBottomRow("0,14#0,1,2");
    const ScanOutcome outcome = scanBoth(grid);
    EXPECT_TRUE(outcome.pass.runs.empty());
    EXPECT_TRUE(grid.at(0, 1).clearing);
    ASSERT_EQ(grid.queue.size(), 1u);
    EXPECT_EQ(grid.queue.front().row, 0);
    EXPECT_EQ(grid.queue.front().column, 1);
    EXPECT_TRUE(outcome.pass.clearDelayRestarted);
}

// One run of three is enough to raise countdown tiles elsewhere on the board by one: 8 becomes 9,
// and 9 stays where it is because that is the limit.
TEST(MatchScanTest, EveryRunGivesCountdownTilesAMoveUpToNine)
{
    ScanGrid grid = gridWithBottomRow("0,0,0,1");
    grid.at(3, 3).state = parseTileToken("14#8");
    grid.at(2, 0).state = parseTileToken("14#9");
    grid.at(1, 2).state = parseTileToken("14#3");
    // A pending tile gets no move, so this one stays at 3.
    grid.at(1, 2).pending = true;
    scanBoth(grid);
    EXPECT_EQ(grid.at(3, 3).state.number, 9);
    EXPECT_EQ(grid.at(2, 0).state.number, 9);
    EXPECT_EQ(grid.at(1, 2).state.number, 3);
}

// F3: a row run and a column run of squares sharing the corner.
TEST(MatchScanTest, AnLShapeIsReportedTwiceAndKeptAsOneRun)
{
    ScanGrid grid = gridFrom({"2,3,2,3", "0,2,3,2", "0,3,2,3", "0,0,0,1"});
    const ScanOutcome outcome = scanBoth(grid);
    ASSERT_EQ(outcome.count(ScanEvent::Kind::matched), 2);
    for (const ScanEvent& event : outcome.all)
        if (event.kind == ScanEvent::Kind::matched) {
            // Each event lists its own three cells starting at the shared corner, even the second
            // one, whose run is joined to the first in the pass.
            ASSERT_EQ(event.run.size(), 3u);
            EXPECT_EQ(event.run.front().row, 0);
            EXPECT_EQ(event.run.front().column, 0);
        }
    // Three cells and three cells less the shared corner make one run of 5, and the corner is
    // queued only once.
    EXPECT_EQ(runLengths(outcome.pass), std::vector<int>{5});
    EXPECT_EQ(grid.queue.size(), 5u);
}

TEST(MatchScanTest, ACrossRunClearsEveryCrossShowingAlongTheScan)
{
    // Crosses in the bottom row; a whole cross, a cross on the left half of a vertical split
    // and one on the top half of a horizontal split above.
    ScanGrid grid = gridFrom({"3,6,1,2", "2,3,4,6/1:3", "1,6/2:2,3,4", "6,6,6,1"});
    const ScanOutcome outcome = scanBoth(grid);
    EXPECT_TRUE(outcome.pass.cross);
    EXPECT_TRUE(grid.at(3, 1).clearing);
    EXPECT_TRUE(grid.isQueued(3, 1));
    // The run lies along a row, where a horizontal split shows neither half, so this cross stays.
    // The vertical split at row 2, column 3 does show its left half, which is reported through
    // splitHalves.
    EXPECT_FALSE(grid.at(1, 1).clearing);
    EXPECT_EQ(outcome.pass.splitHalves, (std::vector<SplitTileInfo>{{2, 3, 1, TileType::cross}}));
    EXPECT_EQ(outcome.count(ScanEvent::Kind::crossCell), 2);
    // Three cells of the run and the whole cross at row 3, column 1 make 4. The split's half has a
    // crossCell event too, but its tile is not queued.
    EXPECT_EQ(grid.queue.size(), 4u);
}

// The row scan clears the corner at row 0, column 0 first. The flag passed to the column scan then
// decides whether that clearing tile may still count towards a column run.
TEST(MatchScanTest, SkipClearingDecidesWhetherAColumnReusesARowRunsTile)
{
    for (bool skip : {false, true}) {
        ScanGrid grid = gridFrom({"2,3,2,3", "1,2,3,2", "0,3,2,3", "0,0,0,1"});
        // Column 0 now has squares in rows 0, 1 and 2, the lowest of them being the left end of
        // the row run.
        grid.at(2, 0).state.type = TileType::square;
        MatchPass pass;
        MatchCounters counters;
        std::mt19937 random(1);
        const ScanRules rules;
        scanForMatches(grid, 0, false, rules, random, pass, counters);
        // The row run's matched event has to go, or columnFound would be true whatever the column
        // scan did.
        pass.events.clear();
        scanForMatches(grid, 1, skip, rules, random, pass, counters);
        const bool columnFound = std::any_of(pass.events.begin(), pass.events.end(),
            [](const ScanEvent& event) { return event.kind == ScanEvent::Kind::matched; });
        // With skip set the corner is left out and two squares remain, one short of a run; without
        // it all three count.
        EXPECT_EQ(columnFound, !skip) << "skip " << skip;
    }
}

// F4's top row: a 7 and two 8s.
TEST(MatchScanTest, AMysteryRunUncoversItsTilesWithoutClearing)
{
    ScanGrid grid = gridFrom({"7,8,8,1", "2,3,2,3", "3,2,3,2", "2,3,2,3"});
    const ScanOutcome outcome = scanBoth(grid);
    EXPECT_EQ(outcome.counters.mysteryMatches, 3);
    EXPECT_EQ(outcome.counters.uncovered, 3);
    EXPECT_TRUE(outcome.counters.mysteryUncovered);
    EXPECT_EQ(outcome.count(ScanEvent::Kind::matched), 0);
    EXPECT_EQ(outcome.count(ScanEvent::Kind::lineEffect), 0);
    EXPECT_TRUE(grid.queue.empty());
    for (int column = 0; column < 3; ++column) {
        const TileType type = grid.at(3, column).state.type;
        EXPECT_LT(static_cast<int>(type), 4) << column;
    }
    // The types drawn for the uncovered tiles must not complete a run, neither with each other nor
    // with the tiles below, so a second scan reports nothing.
    EXPECT_TRUE(scanBoth(grid).all.empty());
}

// The run is one hit on each of its tiles. The cover of 2 drops to 1 and its tile stays a mystery,
// so only the two 8s count as uncovered.
TEST(MatchScanTest, ACoverOfTwoOnlyLosesAHit)
{
    ScanGrid grid = gridFrom({"7^2,8,8,1", "2,3,2,3", "3,2,3,2", "2,3,2,3"});
    const ScanOutcome outcome = scanBoth(grid);
    EXPECT_EQ(outcome.counters.uncovered, 2);
    EXPECT_EQ(grid.at(3, 0).state.type, TileType::mystery);
    EXPECT_EQ(grid.at(3, 0).state.coverCount, 1);
}

TEST(MatchScanTest, UncoveringWithEveryTypeLeftOutDrawsAnyTypeInPlay)
{
    // Squares (0) and triangles (1) would each complete a run in this cell and are left out. With
    // two types or fewer in play nothing else remains, so the draw falls back on the types in
    // play, and a count of 0 still gives type 0.
    struct Case {
        int types;
        std::set<int> allowed;
    };
    // The cell has a pair of squares on its left and a pair of triangles below.
    const Case cases[] = {{2, {0, 1}}, {1, {0}}, {0, {0}}};
    for (const Case& c : cases) {
        // A single draw could land on an allowed type by chance, so several seeds are tried.
        for (std::uint32_t seed = 0; seed < 8; ++seed) {
            ScanGrid grid = gridFrom({"3,4,2,4", "0,0,7,3", "4,3,1,4", "2,4,1,3"});
            MatchCounters counters;
            std::mt19937 random(seed);
            const RevealOutcome outcome = revealMystery(grid, 2, 2, c.types, random, counters);
            EXPECT_TRUE(outcome.uncovered);
            EXPECT_TRUE(c.allowed.count(static_cast<int>(outcome.type))) << c.types;
        }
    }
}

// In both boards the split in the bottom left corner serves a row run of triangles with one half
// and a column run of squares with the other. Each run has three cells and they share the corner,
// so one joined run of 3 + 3 - 1 = 5 cells is left, each queued once.
TEST(MatchScanTest, PassesRemoveUsedHalvesAndFindWhatTheRemovalCompletes)
{
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int runs;
        int queued;
        int straight, diagonal;
    };
    const Case cases[] = {
        // The triangle half goes; the square left whole then ends a column run, which shares
        // the tile with the row run and joins it.
        {"removal completes a run", {"3,4,1,2", "0,3,4,1", "0,2,3,4", "0/1:3,1,1,2"}, 1, 5, 1, 0},
        // The split's triangle half ends a row run and its square half a column run: the first
        // removal leaves a whole square, which the second then clears.
        {"both halves used", {"3,4,1,2", "0,3,4,1", "0,2,3,4", "0/1:0,1,1,2"}, 1, 5, 0, 1},
    };
    for (const Case& c : cases) {
        ScanGrid grid = gridFrom(c.board);
        MatchPass pass;
        MatchCounters counters;
        std::mt19937 random(3);
        runMatchPasses(grid, ScanRules{}, random, pass, counters, {});
        EXPECT_EQ(static_cast<int>(pass.runs.size()), c.runs) << c.what;
        EXPECT_EQ(static_cast<int>(grid.queue.size()), c.queued) << c.what;
        // The boards differ only in how the corner is split: the :3 tile counts as a straight
        // unsplit and the :0 tile as a diagonal one.
        EXPECT_EQ(pass.straightUnsplits, c.straight) << c.what;
        EXPECT_EQ(pass.diagonalUnsplits, c.diagonal) << c.what;
    }
}

// The scene plays the plan (BaseGameSceneMatchingTest): the falling tiles swap with the
// cleared ones, which end at the top of the column with their refills.
TEST(MatchScanTest, EachTileFallsByTheClearedCellsBelowIt)
{
    // In column 0 the tile of row 1 has one cleared cell below it and falls to 0, and the tile of
    // row 3 has two and falls to 1. In column 3 the tiles of rows 2 and 3 each fall by one.
    ScanGrid grid(4, 4);
    for (int row : {0, 2})
        grid.at(row, 0).clearing = true;
    grid.at(1, 3).clearing = true;
    // Each plan reads column, old row, new row. The last field is true for the three tiles right
    // above a cleared cell and false for the one in column 3 that rests on another falling tile.
    // Tiles that stay put, such as the one at row 0, column 3, get no plan.
    EXPECT_EQ(planFalls(grid),
        (std::vector<FallPlan>{{0, 1, 0, true}, {0, 3, 1, true}, {3, 2, 1, true}, {3, 3, 2, false}}));
}

// The pool of an emptied cell at (1, 2) with four types in play.
std::vector<int> poolAt(const std::vector<std::string>& board, int row, int column)
{
    ScanGrid grid = gridFrom(board);
    // The cell is marked as cleared before its neighbours are looked at, as a refill replaces a
    // tile that is going away.
    grid.at(row, column).clearing = true;
    TileType rowType = TileType::none, columnType = TileType::none;
    chooseNewTileTypes(grid, row, column, 3, rowType, columnType);
    return refillPool(countFacingTypes(grid, row, column), 4, static_cast<int>(rowType), static_cast<int>(columnType),
        4);
}

TEST(MatchScanTest, ARefillNeverHandsOverARun)
{
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int type;
        int weight;
    };
    // The weight is how many copies of the type the pool holds, out of at most 4. A circle on one
    // side leaves 4 - 1 = 3, a type on three counted sides leaves 1, and on four leaves 0. A type
    // that would complete a run has weight 0 however few sides show it, as with the two squares.
    const Case cases[] = {
        {"two squares to its left", {"5,5,5,5", "5,5,5,5", "0,0,9,5", "5,5,5,5"}, 0, 0},
        {"a circle on either side", {"5,5,5,5", "5,5,5,5", "5,2,9,2", "5,5,5,5"}, 2, 0},
        {"a circle left, a square right", {"5,5,5,5", "5,5,5,5", "5,2,9,0", "5,5,5,5"}, 2, 3},
        {"a fixed tile in the row", {"5,5,5,5", "5,5,5,5", "1,1,12,9", "5,5,5,5"}, 1, 2},
        {"a fixed tile in the column", {"5,5,5,9", "5,5,5,12", "5,5,5,1", "5,5,5,1"}, 1, 0},
        {"a type on four counted sides", {"5,5,1,5", "5,5,3,5", "1,3,9,1", "5,5,1,5"}, 1, 0},
        {"a type on three counted sides", {"5,5,2,5", "5,5,3,5", "1,3,9,1", "5,5,1,5"}, 1, 1},
        {"countdown sides count nothing", {"5,5,5,5", "5,5,5,5", "14,11,9,14", "5,5,5,5"}, 0, 4},
    };
    for (const Case& c : cases) {
        int row = 0, column = 0;
        // The cell to refill is the one written as 9, which parses to silent. Each board needs
        // exactly one, since with none the search would quietly settle on row 0, column 0.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                if (gridFrom(c.board).at(r, k).state.type == TileType::silent) {
                    row = r;
                    column = k;
                }
        const std::vector<int> pool = poolAt(c.board, row, column);
        EXPECT_EQ(std::count(pool.begin(), pool.end(), c.type), c.weight) << c.what;
    }
}

} // namespace
