#include <gtest/gtest.h>

#include <set>

#include "engine/content/Label.h"
#include "game/ui/ClipSprite.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/modes/tempo/TempoRunFixture.h"

namespace tempo_test {
namespace {

constexpr int kHeartFullSound = 128;

const std::vector<std::string> kQuietBoard = {"0,1,2,0", "1,2,0,1", "2,0,1,2", "0,1,2,0"};

using TempoMatchingTest = TempoRunTest;

TEST(TempoScore, RunsChainAndSpeedRaiseTheGain)
{
    struct Case {
        std::vector<int> runs;
        int chain;
        int speed;
        int gain;
    };
    const Case cases[] = {
        {{3}, 0, 0, 3},
        {{3, 3}, 0, 0, 9},
        {{4}, 0, 2, 12},
        {{5}, 0, 0, 8},
        {{8}, 0, 0, 23},
        {{9}, 0, 0, 29},
        {{3}, 2, 0, 6},
        {{3, 4}, 3, 1, 52},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeAttackGameScene::scoreGain(c.runs, c.chain, c.speed), c.gain)
            << c.runs.size() << " runs, chain " << c.chain << ", speed " << c.speed;
}

// A resolution after falling tiles continues the chain the previous one started.
TEST_F(TempoMatchingTest, ChainedResolutionsScoreMoreAndAClosedChainStartsOver)
{
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kQuietBoard);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->_currentLevel.speed, 0);
    const auto runOf = [run](int length) { return run->rowRun(length); };
    run->onClearRuns({runOf(3), runOf(3)}, 0, 0, true, 0, 0);
    EXPECT_EQ(run->_score, 9);
    run->onClearRuns({runOf(3)}, 0, 1, true, 0, 0);
    EXPECT_EQ(run->_score, 15);
    // The infinite readout shows the gain, in black, until its animation brings the score back.
    EXPECT_EQ(run->getScoreLabelText(), "6");
    run->onClearRuns({runOf(3)}, 0, 1, true, 0, 0);
    EXPECT_EQ(run->_chainCount, 3);
    EXPECT_EQ(run->_score, 15 + 7);
    run->onClearRuns({}, 0, 1, true, 0, 0);
    EXPECT_EQ(run->_chainCount, 0);
    EXPECT_EQ(run->_lastRunCount, 0);
    run->onClearRuns({runOf(3)}, 0, 1, true, 0, 0);
    EXPECT_EQ(run->_score, 22 + 3);
    run->step(120);
    EXPECT_EQ(run->getScoreLabelText(), "25");
}

// A match takes a quarter of the zone off the elapsed time, three eighths for a whole line;
// a match of the target type restarts the zone and picks a new target.
TEST_F(TempoMatchingTest, AMatchBuysTimeBack)
{
    struct Case {
        const char* name;
        int length;
        float elapsed;
        bool target;
        float left;
    };
    const Case cases[] = {
        {"run of 4", 4, 6.0f, false, 2.25f},
        {"run of 3", 3, 6.0f, false, 3.5f},
        {"from 1 s", 3, 1.0f, false, 0.0f},
        {"target", 3, 6.0f, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kQuietBoard);
        ASSERT_NE(run, nullptr);
        run->_tempoTimer.restart(10.0f);
        run->_tempoTimer.elapsed = c.elapsed;
        const TileType target = run->getTargetType();
        run->onMatched(c.target ? target : run->otherThanTarget(), run->rowRun(c.length), 0);
        EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, c.left);
        EXPECT_EQ(run->getTargetType() != target, c.target);
        EXPECT_EQ(run->_flashOverlay->isVisible(), c.target);
        if (!c.target)
            continue;
        // The flash fades out over a quarter second; the fill waits an eighth before it runs.
        run->step(7);
        EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, 0.0f);
        EXPECT_TRUE(run->_flashOverlay->isVisible());
        EXPECT_GT(run->_flashOverlay->getOpacity(), 0);
        run->step(9);
        EXPECT_FALSE(run->_flashOverlay->isVisible());
    }
}

TEST_F(TempoMatchingTest, ClearedTilesChargeTheHeartsInTurn)
{
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kQuietBoard);
    ASSERT_NE(run, nullptr);
    run->_heartChargeGoal = {200, 200, 200};
    run->_heartCharge = {198, 0, 0};
    run->sounds.clear();
    run->onMatched(run->otherThanTarget(), run->rowRun(3), 0);
    EXPECT_EQ(run->_heartCharge, (std::vector<int>{200, 0, 0}));
    EXPECT_EQ(run->_heartIndex, 1);
    EXPECT_EQ(run->getFullHearts(), 1);
    EXPECT_TRUE(run->heard(kHeartFullSound));
    EXPECT_FLOAT_EQ(run->heartFill(0)->clipPct, 1.0f);
    run->onMatched(run->otherThanTarget(), run->rowRun(4), 0);
    EXPECT_EQ(run->_heartCharge, (std::vector<int>{200, 4, 0}));
    EXPECT_FLOAT_EQ(run->heartFill(1)->clipPct, 0.02f);

    // Three full hearts stay as they are.
    run->_heartCharge = {200, 200, 200};
    run->_heartIndex = 2;
    run->_fullHearts = 3;
    run->sounds.clear();
    run->onMatched(run->otherThanTarget(), run->rowRun(3), 0);
    EXPECT_EQ(run->_heartCharge, (std::vector<int>{200, 200, 200}));
    EXPECT_EQ(run->getFullHearts(), 3);
    EXPECT_FALSE(run->heard(kHeartFullSound));

    // Zen has no hearts to charge.
    TempoRunProbe* zen = open(TempoMode::zen, TempoTrackType::vesk1, kQuietBoard);
    ASSERT_NE(zen, nullptr);
    for (int match = 0; match < 80; ++match)
        zen->onMatched(TileType::circle, zen->rowRun(4), 0);
    EXPECT_EQ(zen->getFullHearts(), 0);
    EXPECT_TRUE(zen->_heartCharge.empty());
}

// The target is the type most tiles with moves show (split halves count), ties going to the
// lowest, never the type excluded; without any such tile it is a random other type.
TEST_F(TempoMatchingTest, TheTargetIsTheMostCountedTypeButNeverTheOldOne)
{
    struct Case {
        std::vector<std::string> board;
        TileType exclude;
        TileType target;
    };
    const Case cases[] = {
        {{"0,1,2,0", "1,2,0,1", "2,0,1,2", "0,1,2,0"}, TileType::square, TileType::triangle},
        {{"0,1,2,0", "1,2,0,1", "2,0,1,2", "0,1,2,0"}, TileType::triangle, TileType::square},
        {{"2,2,1,0", "1,2,0,2", "2,1,1,0", "1,0,2,2"}, TileType::square, TileType::circle},
        {{"0,1,2#0,0", "1,2#0,0,1", "2#0,0,1,2#0", "0,1,2#0,0"}, TileType::square, TileType::triangle},
    };
    for (const Case& c : cases) {
        TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, c.board);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->pickTargetType(c.exclude), c.target) << static_cast<int>(c.exclude);
    }

    // No tile has a move left: any type in play but the old one, each in turn.
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1,
        {"0#0,1#0,2#0,0#0", "1#0,2#0,0#0,1#0", "2#0,0#0,1#0,2#0", "0#0,1#0,2#0,0#0"});
    ASSERT_NE(run, nullptr);
    std::set<TileType> drawn;
    for (int draw = 0; draw < 64; ++draw)
        drawn.insert(run->pickTargetType(TileType::triangle));
    EXPECT_EQ(drawn, (std::set<TileType>{TileType::square, TileType::circle}));
}

} // namespace
} // namespace tempo_test
