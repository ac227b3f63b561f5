/*
 * Checks the classic mode's rules as plain functions, with no scene: points and level lengths, the
 * bags tiles are dealt from, the opening board and restored tiles, and the layout of the level
 * display. Scoring and geometry are compared with fixed tables of results. Rules that use chance
 * receive their random source from the test, either a seeded generator or a small counting
 * function, so a failure can be repeated from its seed. The seeded tests check properties that
 * hold for each seed tried, not particular deals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "game/board/GameMode.h"
#include "game/data/TileSaveRecord.h"
#include "game/modes/classic/ClassicLevelGeometry.h"
#include "game/modes/classic/ClassicOpeningBoard.h"
#include "game/modes/classic/ClassicScoring.h"
#include "game/modes/classic/ClassicTileBags.h"

namespace {

// Sets only the runs, the two chain counts and classic mode. Rank, level and unsplit fields keep
// the defaults of ClassicPass, and a test that needs others changes them on the returned value.
ClassicPass classicPass(std::vector<ScoredRun> runs, int chainRuns, int chainPasses)
{
    ClassicPass pass;
    pass.runs = std::move(runs);
    pass.chainRuns = chainRuns;
    pass.chainPasses = chainPasses;
    pass.mode = GameMode::classic;
    return pass;
}

struct PassCase {
    const char* what;
    ClassicPass pass;
    int points;
};

TEST(ClassicScoringRules, PassPointsFollowTheRankLevelAndChainFactors)
{
    // Cases that need more than the helper's arguments are built up first, then listed in the
    // table with the simple ones.
    ClassicPass crossLevel = classicPass({{3, false}}, 1, 1);
    crossLevel.rank = 1;
    crossLevel.levelsDone = 1;
    crossLevel.levelBonus = true;
    ClassicPass casualSecond = classicPass({{3, false}}, 2, 2);
    casualSecond.mode = GameMode::casual;
    casualSecond.rank = 3;
    ClassicPass connected = classicPass({{3, true}}, 1, 1);
    ClassicPass unsplits = classicPass({}, 1, 1);
    unsplits.diagonalUnsplits = 1;
    unsplits.straightUnsplits = 1;
    // A pass is worth more than the sum of its runs: two runs of three give 9, not 6, and a single
    // run of five gives 10 although runPoints values it at 8. A connected run of three doubles the
    // plain 3 to 6, and unsplits score even with no run at all.
    const std::vector<PassCase> cases{
        {"one run of three, first pass", classicPass({{3, false}}, 1, 1), 3},
        {"one run of five", classicPass({{5, false}}, 1, 1), 10},
        {"two runs of three in one pass", classicPass({{3, false}, {3, false}}, 2, 1), 9},
        {"a further pass with one run", classicPass({{3, false}}, 3, 2), 5},
        {"three crosses completing level 1 at Bronze II", crossLevel, 15},
        {"casual Silver I, second pass", casualSecond, 8},
        {"a connected run of three", connected, 6},
        {"one diagonal and one straight unsplit", unsplits, 8},
    };
    for (const PassCase& c : cases)
        EXPECT_EQ(ClassicScoring::passPoints(c.pass), c.points) << c.what;
}

TEST(ClassicScoringRules, LongRunsAddGrowingExtrasCappedAtSix)
{
    // Each tile past the third adds one more than the tile before it, from 2 up to 6: 3, 5, 8, 12,
    // then 17 for seven and 23 for eight. From there each tile adds a flat 6, giving 29 and 35.
    const std::vector<std::pair<int, float>> cases{{3, 3}, {4, 5}, {5, 8}, {6, 12}, {8, 23}, {9, 29}, {10, 35}};
    for (const auto& [length, points] : cases)
        EXPECT_FLOAT_EQ(ClassicScoring::runPoints(classicPass({{length, false}}, 1, 1)), points) << length;
}

TEST(ClassicScoringRules, LevelBonusByModeAndTier)
{
    ClassicPass gold = classicPass({}, 1, 1);
    gold.rank = 6;
    gold.levelBonus = true;
    gold.levelsDone = 1;
    // At rank 6 the first level pays 178.75 * 4 = 715.
    EXPECT_FLOAT_EQ(ClassicScoring::levelBonus(gold), 178.75f * 4);
    gold.levelsDone = 7;
    // By the seventh level the bonus scales with the levels done, 27.5 * 4 * 7 = 770, so it does
    // not simply multiply the first level's amount.
    EXPECT_FLOAT_EQ(ClassicScoring::levelBonus(gold), 27.5f * 4 * 7);
    ClassicPass casual = classicPass({}, 1, 1);
    casual.mode = GameMode::casual;
    casual.rank = 5;
    casual.levelBonus = true;
    EXPECT_FLOAT_EQ(ClassicScoring::levelBonus(casual), 36.0f);
    // The flag alone decides whether the bonus is paid; rank and mode are left as they were.
    casual.levelBonus = false;
    EXPECT_FLOAT_EQ(ClassicScoring::levelBonus(casual), 0.0f);
    for (int rank : {0, 6, 7, 11})
        EXPECT_EQ(ClassicScoring::casualBase(rank), 1) << rank;
}

TEST(ClassicScoringRules, LevelLengthShortensThenGrowsAgain)
{
    // The length falls from 32 to 8 at twelve levels, is still 8 at twenty-four and is back at 32
    // by forty-eight. Casual follows the same curve but never drops below 14: after six levels
    // both give 17, after ten classic gives 10 and casual 14.
    const std::vector<std::pair<int, int>> classic{
        {0, 32}, {1, 29}, {2, 26}, {3, 23}, {4, 22}, {6, 17}, {8, 13}, {10, 10}, {12, 8}, {24, 8}, {48, 32}};
    for (const auto& [levels, length] : classic) {
        EXPECT_EQ(ClassicScoring::levelLength(levels, GameMode::classic), length) << levels;
        EXPECT_EQ(ClassicScoring::levelLength(levels, GameMode::casual), std::max(14, length)) << levels;
    }
}

ClassicTileBags::Settings bagSettings(GameMode mode, int rank, int levels)
{
    ClassicTileBags::Settings s;
    s.mode = mode;
    s.rank = rank;
    s.levelsDone = levels;
    return s;
}

TEST(ClassicTileBagRules, BronzeIDealsOnlyPlainTilesAndNoBreather)
{
    // Many seeds are tried because the bag's size varies; the bounds of 32 and 41 must hold for
    // each of them.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        std::vector<int> bag, breather;
        ClassicTileBags::refill(random, bagSettings(GameMode::classic, 0, 0), bag, breather);
        EXPECT_GE(bag.size(), 32u);
        EXPECT_LE(bag.size(), 41u);
        EXPECT_TRUE(std::all_of(bag.begin(), bag.end(), [](int kind) { return kind == 0; }));
        EXPECT_TRUE(breather.empty());
    }
}

TEST(ClassicTileBagRules, SilverIWithNoLevelDoneDealsOneOrTwoDiagonalSplits)
{
    // Records that both counts turn up over the 200 seeds. Without it a refill that dealt one
    // split every time would pass.
    bool sawOne = false, sawTwo = false;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        std::vector<int> bag, breather;
        ClassicTileBags::refill(random, bagSettings(GameMode::classic, 3, 0), bag, breather);
        const auto splits = std::count(bag.begin(), bag.end(), ClassicTileBags::diagonalSplit);
        EXPECT_TRUE(splits == 1 || splits == 2) << seed;
        sawOne |= splits == 1;
        sawTwo |= splits == 2;
        // Plain tiles and diagonal splits together must fill the bag, which rules out any other
        // kind at this rank.
        EXPECT_EQ(std::count(bag.begin(), bag.end(), 0) + splits, static_cast<long>(bag.size()));
        EXPECT_TRUE(std::all_of(breather.begin(), breather.end(), [](int kind) { return kind == 0; }));
    }
    EXPECT_TRUE(sawOne && sawTwo);
}

TEST(ClassicTileBagRules, HigherRanksMixEveryKindTheyHaveReached)
{
    // The allowed kinds are an outer limit: one that is listed need not turn up in the bag. Kind 3
    // joins at rank 5 and kind 5 at rank 6, and kind 4 is in none of the lists.
    const struct {
        GameMode mode;
        int rank, levels;
        std::vector<int> allowed;
    } cases[]{
        {GameMode::classic, 4, 3, {0, 1, 2}},
        {GameMode::classic, 5, 3, {0, 1, 2, 3}},
        {GameMode::classic, 6, 6, {0, 1, 2, 3, 5}},
        {GameMode::casual, 6, 10, {0, 1, 2, 3, 5}},
    };
    for (const auto& c : cases) {
        std::mt19937 random(7);
        std::vector<int> bag, breather;
        ClassicTileBags::refill(random, bagSettings(c.mode, c.rank, c.levels), bag, breather);
        for (int kind : bag)
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), kind), c.allowed.end()) << c.rank << ":" << kind;
        // A bag of nothing but plain tiles would satisfy the check above, so at least one other
        // kind is required.
        EXPECT_GT(std::count_if(bag.begin(), bag.end(), [](int kind) { return kind != 0; }), 0) << c.rank;
    }
}

TEST(ClassicTileBagRules, AGivenSeedDealsTheSameBag)
{
    // Two generators with the same seed are needed, as a shared one would have moved on after the
    // first refill.
    std::mt19937 first(99), second(99);
    std::vector<int> a, b, breatherA, breatherB;
    ClassicTileBags::refill(first, bagSettings(GameMode::classic, 6, 5), a, breatherA);
    ClassicTileBags::refill(second, bagSettings(GameMode::classic, 6, 5), b, breatherB);
    EXPECT_EQ(a, b);
    EXPECT_EQ(breatherA, breatherB);
}

// Looks for three equal neighbours along rows, then down columns; longer lines are caught by the
// three they contain. On four columns it starts at 0 and 1 only, which keeps c + 2 in range. The
// board must have at least one row, because t[0] is read for the width.
bool hasThreeInALine(const ClassicOpeningBoard::Types& t)
{
    const int rows = static_cast<int>(t.size());
    const int columns = static_cast<int>(t[0].size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c + 2 < columns; ++c)
            if (t[r][c] == t[r][c + 1] && t[r][c] == t[r][c + 2])
                return true;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r + 2 < rows; ++r)
            if (t[r][c] == t[r + 1][c] && t[r][c] == t[r + 2][c])
                return true;
    return false;
}

TEST(ClassicOpeningRules, FreshBoardsHoldNoThreeInALineOverManySeeds)
{
    // Three types is the tightest case: ruling out one type for the row and one for the column
    // still leaves one to place.
    for (int types : {3, 4, 5}) {
        for (unsigned seed = 1; seed <= 500; ++seed) {
            std::mt19937 random(seed);
            // The generator is captured by reference, so each draw advances it.
            const auto board = ClassicOpeningBoard::freshTypes(4, 4, types, [&random] { return random(); });
            ASSERT_FALSE(hasThreeInALine(board)) << types << " types, seed " << seed;
            for (const auto& row : board)
                for (int type : row)
                    EXPECT_TRUE(type >= 0 && type < types);
        }
    }
}

TEST(ClassicOpeningRules, TooFewTypesFallBackToTypeZeroInsteadOfDividingByZero)
{
    EXPECT_EQ(ClassicOpeningBoard::pick({}, 12345u), 0);
    // The only type is ruled out by the 0, and -1 rules out nothing, so the list is empty. That is
    // the list pick has to turn into type 0 without taking a remainder by its size.
    EXPECT_EQ(ClassicOpeningBoard::candidates(1, 0, -1), std::vector<int>{});
    std::uint32_t n = 0;
    // With a single type, lines of three cannot be avoided on a 4 by 4 board; filling it must
    // still finish, with zeros throughout.
    const auto board = ClassicOpeningBoard::freshTypes(4, 4, 1, [&n] { return n++; });
    for (const auto& row : board)
        for (int type : row)
            EXPECT_EQ(type, 0);
    EXPECT_EQ(ClassicOpeningBoard::candidates(4, 2, 0), (std::vector<int>{1, 3}));
}

TEST(ClassicOpeningRules, RestoredTilesAreClampedToWhatANewRunShows)
{
    // Numbers are held between -1 and 3, so 7 becomes 3 and -5 becomes -1. Special types 0 and 1
    // are kept, while 2 and 5 fall back to 0 instead of being clamped to 1.
    const struct {
        int number, special, wantNumber, wantSpecial;
    } cases[]{{7, 0, 3, 0}, {-5, 1, -1, 1}, {2, 2, 2, 0}, {3, 1, 3, 1}, {-1, 5, -1, 0}};
    for (const auto& c : cases) {
        TileSaveRecord record;
        record.number = c.number;
        record.specialType = c.special;
        const TileSaveRecord out = ClassicOpeningBoard::sanitizeRestored(record);
        EXPECT_EQ(out.number, c.wantNumber) << c.number;
        EXPECT_EQ(out.specialType, c.wantSpecial) << c.special;
    }
}

TEST(ClassicOpeningRules, FeatureTileChoices)
{
    for (std::uint32_t draw = 0; draw < 8; ++draw) {
        // Of the types 0 to 3, three are ruled out, so the answer is 3 whatever is drawn.
        const int second = ClassicOpeningBoard::splitSecondType(0, 1, 2, draw);
        EXPECT_EQ(second, 3);
        // Here -1 stands for no restriction, leaving 0, 2 and 3; a split must not pair a type with
        // itself.
        const int open = ClassicOpeningBoard::splitSecondType(1, -1, -1, draw);
        EXPECT_NE(open, 1);
        EXPECT_TRUE(open >= 0 && open <= 3);
    }
    // The same type given three times rules out just one, and draw 0 takes the first of 0, 1 and
    // 2.
    EXPECT_EQ(ClassicOpeningBoard::splitSecondType(3, 3, 3, 0), 0);

    int draws = 0;
    // Counts its calls as well as returning 5, so the last check can tell whether a draw was made.
    const ClassicOpeningBoard::Draw five = [&draws] {
        ++draws;
        return 5u;
    };
    EXPECT_FALSE(ClassicOpeningBoard::connectedPair(3, 3, five).horizontal);
    EXPECT_EQ(ClassicOpeningBoard::connectedPair(3, 3, five).index, 2);
    EXPECT_TRUE(ClassicOpeningBoard::connectedPair(4, 3, five).horizontal);
    draws = 0;
    // With no pair to choose from, the index is -1 and nothing is drawn, so the random sequence is
    // not moved on.
    EXPECT_EQ(ClassicOpeningBoard::connectedPair(0, 0, five).index, -1);
    EXPECT_EQ(draws, 0);
}

TEST(ClassicLevelGeometryRules, FillRectRows)
{
    // Up to 7 fits on one row. From 8 to 10 the count is split over two rows with the smaller half
    // first, so 9 gives 4 and 5. The larger levels, 14 and 40, show a single row of 5.
    const struct {
        int level;
        std::vector<int> rows;
        bool twoRows;
    } cases[]{{2, {2}, false}, {7, {7}, false}, {8, {4, 4}, true}, {9, {4, 5}, true}, {10, {5, 5}, true},
        {14, {5}, false}, {40, {5}, false}};
    for (const auto& c : cases) {
        const auto layout = ClassicLevelGeometry::rectRows(c.level);
        EXPECT_EQ(layout.counts, c.rows) << c.level;
        EXPECT_EQ(layout.twoRows, c.twoRows) << c.level;
    }
}

TEST(ClassicLevelGeometryRules, RunLinesStartMidRunAndTravelAtAFixedPace)
{
    const engine::Vec2 origin(100, 200);
    const float t = 50;
    // Half the run's length times the tile size is added along the run, and half a tile across it:
    // x is 100 + 1.5 * 50 = 175 and y is 200 + 25 = 225.
    EXPECT_EQ(ClassicLevelGeometry::runMiddle(origin, t, 0, 0, 3, true), engine::Vec2(175, 225));
    EXPECT_EQ(ClassicLevelGeometry::runMiddle(origin, t, 0, 0, 4, true), engine::Vec2(200, 225));
    // Row 1, column 2, running along y: x is 100 + 2.5 * 50 = 225 and y is 200 + (1 + 1.5) * 50 =
    // 325.
    EXPECT_EQ(ClassicLevelGeometry::runMiddle(origin, t, 1, 2, 3, false), engine::Vec2(225, 325));
    // The distance is the sum of both axes without sign, 30 + 50 = 80, not the straight line. At
    // 320 units a second that takes a quarter of a second.
    EXPECT_FLOAT_EQ(ClassicLevelGeometry::lineSeconds({0, 0}, {30, -50}, 2), 80.0f / 320.0f);
}

} // namespace
