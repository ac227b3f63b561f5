#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/AudioManager.h"
#include "game/board/TileRewrite.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/LevelClearedEffect.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"

namespace engine::test {
namespace {

class TutorialGuidedTest : public TutorialTest {
protected:
    // A tutorial at the step with its opening drop over and its first scripted changes made.
    TutorialProbe* ready(int step)
    {
        TutorialProbe* tutorial = make(step);
        EXPECT_TRUE(runUntil(tutorial, [&] {
            return tutorial->boardReady && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty() &&
                   tutorial->lastBegunStep == step;
        }));
        frames(tutorial, 30);
        return tutorial;
    }

    static std::vector<LevelClearedEffect*> banners(TutorialProbe* tutorial)
    {
        std::vector<LevelClearedEffect*> found;
        for (TileEffectNode* node : tutorial->_effectNodes)
            if (auto* banner = dynamic_cast<LevelClearedEffect*>(node))
                found.push_back(banner);
        return found;
    }

    // A whole tile of the type in the cell, with moves to spare.
    static void placeType(TutorialProbe* tutorial, int row, int column, int type)
    {
        tutorial->placeTile(ArtifactTile::create(SkinType::tilvan1, static_cast<TileType>(type), TileType::none, -1,
                                1, Size(tutorial->_tileSize, tutorial->_tileSize), 3, MoveDirection::none, 5, 5),
            row, column, false);
    }

    // A fresh whole tile in the cell with moves to spare.
    static void freeCell(TutorialProbe* tutorial, int row, int column)
    {
        placeType(tutorial, row, column, static_cast<int>(TileType::circle));
    }

    // The kinds of the queued rewrites, then drops them so the next call starts afresh.
    static std::vector<int> takeRewrites(TutorialProbe* tutorial)
    {
        std::vector<int> kinds;
        for (const auto& rewrite : tutorial->_tileRewrites)
            kinds.push_back(rewrite->blockKind);
        tutorial->_tileRewrites.clear();
        return kinds;
    }

    static std::vector<std::vector<ClearTile>> fakeRun(TutorialProbe* tutorial)
    {
        return {{ClearTile{tutorial->getTile(0, 0), 0, 0, 0}}};
    }
};

TEST_F(TutorialGuidedTest, TheSecondBoardPlaysItsMatchAndTheBoardGrowsToSeven)
{
    TutorialProbe* tutorial = ready(1);
    ASSERT_EQ(countTiles(tutorial), 6);
    // Row 0 reads 0, 0, 1, 0: one step to the right lines up three squares.
    slideRow(tutorial, 0, 0, 1.0f);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getClearCounter() == 1; }, 200));
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    EXPECT_EQ(tutorial->getPromptCounter(), 1);
    EXPECT_EQ(countTiles(tutorial), 7);
    EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), 0.1f);
}

TEST_F(TutorialGuidedTest, TheFirstBoardPlaysItsMatchAndLeavesEmptyCells)
{
    TutorialProbe* tutorial = ready(1);
    tutorial->stepIndex = 0;
    tutorial->startStep(0);
    tutorial->beginStep(0);
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    std::vector<std::vector<int>> board = types(tutorial);
    EXPECT_EQ(board[1], (std::vector<int>{0, 1, 0, 0}));
    for (int row : {0, 2, 3})
        EXPECT_EQ(board[static_cast<std::size_t>(row)], (std::vector<int>{5, 5, 5, 5})) << row;
    // One step to the left wraps the first square round: 1, 0, 0, 0.
    slideRow(tutorial, 1, 0, -1.0f);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getClearCounter() == 1; }, 200));
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    EXPECT_EQ(countTiles(tutorial), 1) << "a matched cell of the step board stays empty";
    EXPECT_EQ(tutorial->getStepIndex(), 0);
}

TEST_F(TutorialGuidedTest, StepOneGrowsTheBoardToSevenNineThirteenThenSixteen)
{
    TutorialProbe* tutorial = ready(1);
    // The board holds 6 tiles; each counted clear asks for its target, follow-ups nothing.
    const int targets[] = {7, 9, 13, 16, 16};
    int queued = 0;
    for (int target : targets) {
        const int before = static_cast<int>(tutorial->_refillQueue.size());
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        queued += static_cast<int>(tutorial->_refillQueue.size()) - before;
        EXPECT_EQ(6 + queued, target);
    }
    const int counter = tutorial->getPromptCounter();
    const std::size_t pending = tutorial->_refillQueue.size();
    tutorial->onClearRuns(fakeRun(tutorial), 0, 1, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), counter) << "a follow-up clear";
    EXPECT_EQ(tutorial->_refillQueue.size(), pending);
}

TEST_F(TutorialGuidedTest, EachSectionBannerFollowsTheGoalByHalfASecondAndNamesItsPart)
{
    useTexts({{"tutTutorialSectionCompleteXY", "part [x] of [y]"}, {"tutTutorialComplete", "all done"}});
    TutorialProbe* tutorial = ready(1);
    // Step 1 ends on the refill after the tenth run, whatever its prompt.
    tutorial->clearCounter = 10;
    tutorial->onFillNewTilesComplete();
    EXPECT_TRUE(tutorial->stepGoalReached);
    int waited = 0;
    while (banners(tutorial).empty() && waited < 100) {
        frameWithActions(tutorial);
        ++waited;
    }
    EXPECT_EQ(waited, 32) << "0.5 s at 64 frames a second";
    ASSERT_EQ(banners(tutorial).size(), 1u);
    EXPECT_EQ(banners(tutorial).front()->getLabel()->getString(), "part 1 of 4");
    int shown = 0;
    while (tutorial->getStepIndex() == 1 && shown < 400) {
        frameWithActions(tutorial);
        ++shown;
    }
    EXPECT_EQ(tutorial->getStepIndex(), 2);
    EXPECT_GE(shown, 64) << "held for 1 s";
    EXPECT_LT(shown, 120);
    EXPECT_FALSE(tutorial->stepGoalReached);
    EXPECT_EQ(tutorial->getPromptCounter(), 0);

    // Section 2: seven locked tiles cleared, nothing locked left on the board.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 2 && tutorial->_tileRewrites.empty(); }));
    frames(tutorial, 30);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (tutorial->getTile(row, column)->getNumber() < 1)
                freeCell(tutorial, row, column);
    tutorial->_matchCounters.anyLockedTiles = 7;
    tutorial->onFillNewTilesComplete();
    ASSERT_TRUE(runUntil(tutorial, [&] { return !banners(tutorial).empty(); }, 100));
    EXPECT_EQ(banners(tutorial).back()->getLabel()->getString(), "part 2 of 4");
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getStepIndex() == 3; }, 400));
    EXPECT_EQ(tutorial->_matchCounters.anyLockedTiles, 0) << "step 3 counts from 0";
}

TEST_F(TutorialGuidedTest, StepTwoWaitsForLockedTilesToGoThenAddsThemOneThenTwoAtATime)
{
    TutorialProbe* tutorial = ready(2);
    // The step began with one immovable centre tile; while it stands nothing moves on.
    tutorial->advanceTutorialVersionB2();
    EXPECT_EQ(tutorial->getPromptCounter(), 0);
    EXPECT_TRUE(takeRewrites(tutorial).empty());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (tutorial->getTile(row, column)->getNumber() < 1)
                freeCell(tutorial, row, column);
    struct Case {
        float promptAge;
        int counter;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {0.0f, 1, {-1}},
        {2.9f, 1, {-1}},
        {3.1f, 2, {-1}},
        {0.0f, 3, {-1}},
        {0.0f, 4, {-1, -1}},
        {0.0f, 5, {-1, -1}},
        {2.9f, 5, {-1, -1}},
        {3.1f, 6, {-1, -1}},
        {0.0f, 6, {-1, -1}},
    };
    for (const Case& c : cases) {
        tutorial->_promptAge = c.promptAge;
        tutorial->advanceTutorialVersionB2();
        EXPECT_EQ(tutorial->getPromptCounter(), c.counter) << c.counter << " at " << c.promptAge;
        EXPECT_EQ(takeRewrites(tutorial), c.kinds) << c.counter;
    }
    // Seven locked tiles cleared: the goal instead of another lock.
    tutorial->_matchCounters.anyLockedTiles = 7;
    tutorial->advanceTutorialVersionB2();
    EXPECT_TRUE(tutorial->stepGoalReached);
    EXPECT_TRUE(takeRewrites(tutorial).empty());
}

TEST_F(TutorialGuidedTest, StepFourShowsEachPromptOnceAndFinishesOnce)
{
    TutorialProbe* tutorial = ready(4);
    tutorial->promptCounter = 1;
    const std::vector<std::string> chain = {"tut_4_tilesLimitedMoves", "tut_4_beCarefulLowNumbers",
        "tut_4_noNumbersTilesLock", "tut_4_firstLockDirection", "tut_4_planAheadMakeMatches"};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // A prompt 2 s old or younger waits.
        tutorial->_promptAge = 2.0f;
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        EXPECT_EQ(tutorial->shownPrompts.size(), i) << chain[i];
        tutorial->_promptAge = 2.1f;
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        EXPECT_EQ(tutorial->shownPrompts.size(), i + 1) << chain[i];
        EXPECT_TRUE(tutorial->shownPrompts.value(chain[i], false)) << chain[i];
        EXPECT_FLOAT_EQ(tutorial->_promptAge, 0.0f) << "the prompt was set anew";
    }
    EXPECT_EQ(tutorial->_startingMoveNumber, 3);
    EXPECT_EQ(tutorial->_newTileSpecialType, 0);
    tutorial->_promptAge = 5.0f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->shownPrompts.size(), chain.size());
    EXPECT_FLOAT_EQ(tutorial->_promptAge, 5.0f);

    // The goal: once, however many clears pass 20.
    tutorial->clearCounter = 20;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_TRUE(tutorial->shownPrompts.value("tut_4_finish", false));
    tutorial->stepGoalReached = false;
    tutorial->clearCounter = 21;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_FALSE(tutorial->stepGoalReached) << "no second completion";
    EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), 1.0f);
    ASSERT_TRUE(runUntil(tutorial, [&] { return !banners(tutorial).empty(); }, 100));
    EXPECT_EQ(banners(tutorial).size(), 1u);
    int held = 0;
    while (!tutorial->snakeMayLeave && held < 400) {
        frameWithActions(tutorial);
        ++held;
    }
    EXPECT_TRUE(tutorial->snakeMayLeave);
    EXPECT_GE(held, 160) << "the closing banner stays 2.5 s";
    EXPECT_EQ(tutorial->getClearCounter(), 0);
}

TEST_F(TutorialGuidedTest, TheBarCountsTowardsEachStepsGoal)
{
    struct Case {
        int step;
        bool lockedCount;
        int count;
        float target;
    };
    const Case cases[] = {
        {2, true, 3, 3.0f / 7.0f},
        {3, true, 5, 5.0f / 11.0f},
        {4, false, 5, 5.0f / 20.0f},
        {2, true, 9, 1.0f},
    };
    for (const Case& c : cases) {
        TutorialProbe* tutorial = ready(c.step);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (tutorial->getTile(row, column)->getNumber() < 1)
                    freeCell(tutorial, row, column);
        // A run that clears a tile locked along one way.
        ArtifactTile* locked = tutorial->rebuildTileBlocked(tutorial->getTile(3, 3), 0);
        ASSERT_NE(locked, nullptr);
        if (c.lockedCount)
            tutorial->_matchCounters.anyLockedTiles = c.count;
        else
            tutorial->clearCounter = c.count;
        tutorial->promptCounter = 1;
        tutorial->onClearRuns({{ClearTile{locked, 3, 3, 0}}}, 0, 0, true, 0, 0);
        EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), c.target) << c.step << " " << c.count;
    }
}

TEST_F(TutorialGuidedTest, StepFourBeginsItsChainOnceAtMostTwoCountingTilesRemain)
{
    TutorialProbe* tutorial = ready(4);
    // Every tile of the board counts its moves: nothing happens yet.
    tutorial->_promptAge = 2.5f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), 0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (row != 0 || column > 1)
                freeCell(tutorial, row, column);
    tutorial->_promptAge = 2.5f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), 1);
    EXPECT_EQ(tutorial->_startingMoveNumber, 2);
    EXPECT_EQ(tutorial->_newTileSpecialType, 0);
    EXPECT_TRUE(tutorial->stepRequest);
}

// The bar's fill loop is heard through the game's own sound system, as a player hears it: each
// match of the last section fills the bar with the loop, and the loop ends with the fill.
TEST_F(TutorialGuidedTest, EachFillOfTheBarEndsItsLoopAndNoneOutlastsTheSection)
{
    AudioManager* audio = AudioManager::getInstance();
    audio->sfxEnabled = true;
    audio->setTempoMode(false);
    audio->reloadBanks("Tilvan");
    ASSERT_TRUE(audio->hasGameEvent(FillUpBarNode::kFillLoopSound));
    TutorialProbe* tutorial = ready(4);
    const int loopsBefore = audio->getPlayingLoopCount();

    for (int match = 1; match <= 2; ++match) {
        SCOPED_TRACE(match);
        // A board without a run in which sliding the bottom row one cell right lines up three
        // squares in the second column.
        const int board[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 0, 1, 2}, {1, 2, 3, 0}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                placeType(tutorial, row, column, board[row][column]);
        const int clears = tutorial->getClearCounter();
        slideRow(tutorial, 0, 0, 1.0f);
        int loudest = 0;
        ASSERT_TRUE(runUntil(tutorial, [&] {
            loudest = std::max(loudest, audio->getPlayingLoopCount() - loopsBefore);
            return tutorial->getClearCounter() > clears && !tutorial->isBusy() && tutorial->_refillQueue.empty() &&
                   tutorial->getProgressBar()->getShownFill() == tutorial->getProgressBar()->getTargetFill();
        }));
        frames(tutorial, 30);
        EXPECT_EQ(loudest, 1) << "one fill, one loop";
        EXPECT_EQ(audio->getPlayingLoopCount(), loopsBefore) << "the fill ended and so did its loop";
    }
    EXPECT_GT(tutorial->getProgressBar()->getShownFill(), 0.0f);
}

TEST_F(TutorialGuidedTest, RandomLocksTakeDistinctTilesAnEighthOfASecondApart)
{
    TutorialProbe* tutorial = ready(1);
    auto cells = [&] {
        std::vector<std::pair<int, int>> taken;
        for (const auto& rewrite : tutorial->_tileRewrites)
            taken.emplace_back(rewrite->row, rewrite->column);
        return taken;
    };
    tutorial->lockRandomTiles(1, 1, 0, false);
    ASSERT_EQ(tutorial->_tileRewrites.size(), 2u);
    EXPECT_EQ(tutorial->_tileRewrites[0]->blockKind, 0);
    EXPECT_FLOAT_EQ(tutorial->_tileRewrites[0]->delay.duration, 0.125f);
    EXPECT_EQ(tutorial->_tileRewrites[1]->blockKind, 1);
    EXPECT_FLOAT_EQ(tutorial->_tileRewrites[1]->delay.duration, 0.25f);
    const auto first = cells();
    EXPECT_NE(first[0], first[1]);
    tutorial->_tileRewrites.clear();
    tutorial->lockRandomTiles(1, 1, 0, false);
    EXPECT_EQ(cells(), first) << "the same seed takes the same tiles";
    tutorial->_tileRewrites.clear();

    struct Case {
        int kind0, kind1, kindMinus1;
        std::vector<int> kinds;
    };
    const Case cases[] = {
        {0, -3, 0, {}},
        {-1, 2, 0, {1, 1}},
        {20, 0, 0, std::vector<int>(16, 0)},
    };
    for (const Case& c : cases) {
        tutorial->lockRandomTiles(c.kind0, c.kind1, c.kindMinus1, true);
        EXPECT_EQ(takeRewrites(tutorial), c.kinds) << c.kind0 << " " << c.kind1;
    }
    tutorial->lockRandomTiles(0, 10, 10, false);
    const auto rewrites = cells();
    const std::set<std::pair<int, int>> distinct(rewrites.begin(), rewrites.end());
    EXPECT_EQ(distinct.size(), 16u);
    const std::vector<int> kinds = takeRewrites(tutorial);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 10);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), -1), 6);
}

} // namespace
} // namespace engine::test
