/*
 * Checks the rules of a score-limit level while it is played: its settings, the dealing of tiles,
 * scoring, earned power-ups and the background that shows progress. A test makes a level from the
 * episode table or from a config of its own, usually lets the opening board land, then sets
 * private state such as the score or calls the board's hooks directly instead of playing moves.
 * What the board does next is read from its tiles, labels and slots, and in one test from drawn
 * pixels. Board files must be written before the level that reads them is made.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/ColorMath.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/venture/ScoreLimitSceneFixture.h"

namespace engine::test {
namespace {

constexpr float kLimitDt = 1.0f / 64.0f;

// Updates the board alone, without a director frame, so time passes for this level and nothing is
// drawn.
void limitSteps(ScoreLimitProbe* board, int frames)
{
    for (int i = 0; i < frames; ++i)
        board->update(kLimitDt);
}

// Frames until the opening board has landed and settled.
void limitOpen(ScoreLimitProbe* board)
{
    limitSteps(board, 80);
}

// Looks from each cell two cells to the right and two up, so a run is found from its left or lower
// end; starting no later than index 1 keeps the last cell at 3 or below. Only types are compared,
// not numbers. Every cell must hold a tile, as the pointers are used unchecked.
bool limitHasReadyRun(const ScoreLimitProbe* board)
{
    auto type = [board](int row, int column) { return board->getTile(row, column)->getType(); };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            if (column <= 1 && type(row, column) == type(row, column + 1) && type(row, column) == type(row, column + 2))
                return true;
            if (row <= 1 && type(row, column) == type(row + 1, column) && type(row, column) == type(row + 2, column))
                return true;
        }
    return false;
}

TEST_F(ScoreLimitSceneTest, LevelsSetTheirChargeGoalsAndStartingPowerUps)
{
    const struct {
        int episode, level;
        int goal, progress;
        bool destroyers;
    } cases[] = {{0, 0, INT_MAX, 0, false}, {0, 1, 10, 0, false}, {0, 2, 17, 11, false}, {0, 3, 17, 0, true},
        {0, 5, 17, 0, false}, {1, 2, 17, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.episode << "," << c.level);
        ScoreLimitProbe* board = makeTableLevel(c.episode, c.level);
        EXPECT_EQ(board->getPowerUpChargeGoal(), c.goal);
        EXPECT_EQ(board->_powerUpSlots.goal, c.goal);
        EXPECT_EQ(board->_powerUpSlots.progress, c.progress);
        for (const PowerUpSlot& slot : board->_powerUpSlots.slots) {
            EXPECT_EQ(slot.charged, c.destroyers);
            if (c.destroyers) {
                EXPECT_EQ(slot.type, PowerUpType::destroy);
            }
        }
        EXPECT_FLOAT_EQ(board->_tilePulseClock.duration, 0.375f);
    }
}

TEST_F(ScoreLimitSceneTest, ATargetThatCouldNeverBeReachedPlaysToOneHundred)
{
    const struct {
        nlohmann::json config;
        int target;
    } cases[] = {{nlohmann::json::object(), 100}, {{{"scoreToReach", 0}}, 100}, {{{"scoreToReach", -40}}, 100},
        {{{"scoreToReach", "lots"}}, 100}, {{{"scoreToReach", 60}}, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.dump());
        ScoreLimitProbe* board = makeLevel(0, 4, c.config);
        EXPECT_EQ(board->getTargetScore(), c.target);
        board->_score = 30;
        EXPECT_FLOAT_EQ(board->getConditionVariable("scorePct"), 30.0f / static_cast<float>(c.target));
        board->updateProgressDisplay();
        // The fill shrinks as the score grows: 30 of 100 leaves a scale of 0.7, and 30 of 60
        // leaves 0.5.
        EXPECT_FLOAT_EQ(board->getProgressFill()->getScaleY(), 1.0f - 30.0f / static_cast<float>(c.target));
    }
}

// The shipped levels open on boards of their own, so the first level's rules are played here
// in a place without a board file.
TEST_F(ScoreLimitSceneTest, TheOpeningBoardNeverHandsOverARun)
{
    ScoreLimitProbe* board = makeLevel(2, 0, VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), 0, 0));
    // The seed fixes the deal, so a failure names a board that can be dealt again. Two hundred
    // boards are tried because a single one could lack a run by luck.
    for (unsigned seed = 1; seed <= 200; ++seed) {
        board->redeal(seed);
        ASSERT_FALSE(limitHasReadyRun(board)) << "seed " << seed;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const ArtifactTile* tile = board->getTile(row, column);
                // This level deals only the first three types, which makes accidental runs
                // likelier than with four.
                EXPECT_LT(static_cast<int>(tile->getType()), 3);
                EXPECT_EQ(tile->getNumber(), 3);
            }
    }
}

// Crosses and splits from the file, a pair linked across two cells, and links that point out
// of the board (left from column 0, right from the middle) that make none.
TEST_F(ScoreLimitSceneTest, ALevelsBoardFileGivesItsCellsAndLinks)
{
    // The first line of the file is the top row, row 3, and the last is row 0. A plain digit is a
    // type, with 7 giving a cross and 6 a mystery tile, while "3:1" adds the number 1 after the
    // colon.
    writeBoardFile(0, 4, "l1,r2,2l,3\n7,0,1,2\ns012,3:1,0,1\n0,1,2,6\n");
    ScoreLimitProbe* board = makeTableLevel(0, 4);
    EXPECT_EQ(board->getTile(3, 0)->getType(), TileType::triangle);
    EXPECT_EQ(board->getTile(3, 0)->getPartner(), nullptr);
    // The link is checked from both ends, since each tile must name the other as its partner.
    EXPECT_EQ(board->getTile(3, 2)->getPartner(), board->getTile(3, 1));
    EXPECT_EQ(board->getTile(3, 1)->getPartner(), board->getTile(3, 2));
    EXPECT_EQ(board->getTile(3, 3)->getPartner(), nullptr);
    EXPECT_EQ(board->getTile(2, 0)->getType(), TileType::cross);
    EXPECT_TRUE(board->getTile(2, 0)->isPulsing());
    EXPECT_EQ(board->getTile(1, 0)->getState().splitLayout, 0);
    EXPECT_EQ(board->getTile(1, 1)->getNumber(), 1);
    EXPECT_EQ(board->getTile(0, 3)->getType(), TileType::mystery);
    EXPECT_EQ(board->getTile(0, 3)->getCoverCount(), 2);
    // The cells above are read as dealt, before any update could move or clear them; the counts
    // are read once the board has landed.
    limitOpen(board);
    EXPECT_EQ(board->getSplitCount(), 1);
    EXPECT_EQ(board->getMysteryCount(), 1);
}

TEST_F(ScoreLimitSceneTest, StartingNumbersFollowTheLevelsRulesAtTheirRates)
{
    ScoreLimitProbe* gettingThere = makeTableLevel(0, 1);
    gettingThere->_score = gettingThere->getTargetScore() / 4;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(gettingThere->chooseTileNumber(), 3);
    // Multiplied before dividing, as in integers 4 / 5 would be 0 and put the score back at the
    // start.
    gettingThere->_score = gettingThere->getTargetScore() * 4 / 5;
    int twos = 0;
    for (int i = 0; i < 4000; ++i)
        twos += gettingThere->chooseTileNumber() == 2 ? 1 : 0;
    // Over 4000 draws a rate of 0.32 strays by about 0.007, so a margin of 0.03 is some four times
    // that: wide enough for chance, narrow enough to notice a changed rate.
    EXPECT_NEAR(twos / 4000.0, 0.32, 0.03);

    ScoreLimitProbe* outOfMoves = makeTableLevel(1, 2);
    outOfMoves->_score = 40;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(outOfMoves->chooseTileNumber(), 2);
    // 135 of this level's 150 points is 90 percent. By then the twos are gone and only ones and
    // zeros are dealt, about one in ten a zero.
    outOfMoves->_score = 135;
    int zeros = 0, ones = 0;
    for (int i = 0; i < 4000; ++i) {
        const int number = outOfMoves->chooseTileNumber();
        zeros += number == 0 ? 1 : 0;
        ones += number == 1 ? 1 : 0;
    }
    EXPECT_EQ(zeros + ones, 4000);
    EXPECT_NEAR(zeros / 4000.0, 0.1, 0.02);
}

TEST_F(ScoreLimitSceneTest, NewTilesTakeTheLevelsSpecialKindsButNoMysteryThatCompletesARun)
{
    nlohmann::json config = VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), 1, 0);
    // With both ends of the range at 1.0 the chance is certain whatever the score, so only the
    // rules about position can prevent a mystery tile.
    config["unknownChance"] = {{"chance_minPct", 1.0}, {"chance_maxPct", 1.0}};
    ScoreLimitProbe* board = makeLevel(1, 0, config);
    limitOpen(board);
    ArtifactTile* dealt = board->createTileForCell(ClearTile{nullptr, 3, 3, 0});
    ASSERT_NE(dealt, nullptr);
    EXPECT_EQ(dealt->getType(), TileType::mystery);
    EXPECT_EQ(dealt->getCoverCount(), 1) << "a mystery tile on the top row has one cover";
    // Two mystery tiles at columns 0 and 1 of row 1: a third at column 2 would complete a run, so
    // an ordinary type must come even though the chance is certain.
    board->putTile(1, 0, TileType::mystery, 2);
    board->putTile(1, 1, TileType::mystery, 2);
    dealt = board->createTileForCell(ClearTile{nullptr, 1, 2, 0});
    ASSERT_NE(dealt, nullptr);
    EXPECT_NE(dealt->getType(), TileType::mystery);
    EXPECT_LT(static_cast<int>(dealt->getType()), 4);

    nlohmann::json sure = VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), 1, 3);
    sure["bombChance"] = {{"chance_minPct", 1.0}, {"chance_maxPct", 1.0}, {"chance_maxCount", 2}};
    // Differs from the number 1 that a silent tile gets, so the checks can tell which rule set the
    // number.
    sure["startingMoveNumber"] = 3;
    ScoreLimitProbe* bombs = makeLevel(1, 3, sure);
    limitOpen(bombs);
    dealt = bombs->createTileForCell(ClearTile{nullptr, 2, 2, 0});
    EXPECT_EQ(dealt->getType(), TileType::silent);
    EXPECT_EQ(dealt->getNumber(), 1);
    // These two fill the chance_maxCount of 2. They lie in row 0, out of line with the cell at
    // 2,2, so it is the count that refuses a third and not a run.
    bombs->putTile(0, 0, TileType::silent, 1);
    bombs->putTile(0, 1, TileType::silent, 1);
    dealt = bombs->createTileForCell(ClearTile{nullptr, 2, 2, 0});
    EXPECT_NE(dealt->getType(), TileType::silent) << "no bomb while two are on the board";
    EXPECT_EQ(dealt->getNumber(), 3);
}

TEST_F(ScoreLimitSceneTest, AMoveScoresItsLastRunsTilesAndTheMoveCount)
{
    ScoreLimitProbe* board = makeTableLevel(0, 2);
    limitOpen(board);
    board->_moveCount = 10;
    const std::vector<ArtifactTile*> first = {board->putTile(0, 0, TileType::square, 2),
        board->putTile(0, 1, TileType::square, 2), board->putTile(0, 2, TileType::square, 2)};
    const std::vector<ArtifactTile*> second = {board->putTile(1, 0, TileType::circle, 2),
        board->putTile(1, 1, TileType::circle, 2), board->putTile(1, 2, TileType::circle, 2)};
    // Reports a move by hand: for each run the match and then its tiles, and after all the runs
    // one onClearRuns with the whole list. No update runs in between, so the board itself clears
    // nothing, and the tiles of first can be used again in the second move.
    auto play = [board](const std::vector<std::vector<ArtifactTile*>>& runs) {
        std::vector<std::vector<ClearTile>> cleared;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            cleared.push_back(board->runOf(runs[r], static_cast<int>(r)));
            board->onMatched(runs[r].front()->getType(), cleared.back(), 0);
            for (ArtifactTile* tile : runs[r])
                board->onTileCleared(tile);
        }
        board->onClearRuns(cleared, 0, 0, true, 0, 0);
    };
    play({first});
    EXPECT_EQ(board->getScore(), 10);
    EXPECT_EQ(board->getScoreLabel()->getString(), "10");
    EXPECT_TRUE(board->getPlusLabel()->isVisible());
    play({first, second});
    // The second move adds 15 to the 10 before it. The label then reads 15 and not 25, so its text
    // can't be taken for the total.
    EXPECT_EQ(board->getScore(), 25);
    EXPECT_EQ(board->getScoreLabel()->getString(), "15");
}

TEST_F(ScoreLimitSceneTest, CrossMatchesOfTheLastFirstEpisodeLevelRaiseEveryTilesWorth)
{
    for (int level : {4, 5}) {
        SCOPED_TRACE(level);
        ScoreLimitProbe* board = makeTableLevel(0, level);
        limitOpen(board);
        std::vector<ArtifactTile*> crosses = {board->putTile(3, 0, TileType::cross, 2),
            board->putTile(3, 1, TileType::cross, 2), board->putTile(3, 2, TileType::cross, 2)};
        // Two cross matches, each worth one extra point per tile on level 5 and nothing on level
        // 4.
        board->onMatched(TileType::cross, board->runOf(crosses, 3), 0);
        board->onMatched(TileType::cross, board->runOf(crosses, 3), 0);
        const std::vector<ArtifactTile*> run = {board->getTile(0, 0), board->getTile(0, 1), board->getTile(0, 2)};
        board->onMatched(TileType::square, board->runOf(run, 0), 0);
        int expected = 0;
        for (ArtifactTile* tile : run) {
            board->onTileCleared(tile);
            // A tile with the number 3 gives 3 + 1 = 4 points on level 4, and 3 + 1 + 2 = 6 on
            // level 5.
            expected += tile->getNumber() + 1 + (level == 5 ? 2 : 0);
        }
        board->onClearRuns({board->runOf(run, 0)}, 0, 0, true, 0, 0);
        EXPECT_EQ(board->getScore(), expected);
    }
}

TEST_F(ScoreLimitSceneTest, ACrossRunClearsTheWholeBoard)
{
    // The top row holds the only run, three crosses, so any other tile that disappears does so
    // because of them or of what follows.
    writeBoardFile(0, 4, "7,7,7,0\n0,1,2,3\n1,2,3,0\n2,3,0,1\n");
    ScoreLimitProbe* board = makeTableLevel(0, 4);
    std::set<ArtifactTile*> opening;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            ArtifactTile* tile = board->getTile(row, column);
            // Held so that a cleared tile's memory can't be given to a new one. Without this a new
            // tile could have an old address and be mistaken for an opening tile.
            tile->retain();
            opening.insert(tile);
        }
    limitOpen(board);
    settle(board);
    // A second between the two settles gives anything that starts after a quiet spell the time to
    // begin.
    limitSteps(board, 64);
    settle(board);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(opening.count(board->getTile(row, column)), 0u) << row << "," << column;
    EXPECT_GT(board->getScore(), 0);
    // Balances the retains above. The checks before it are EXPECTs, so a failing one still gets
    // here.
    for (ArtifactTile* tile : opening)
        tile->release();
}

TEST_F(ScoreLimitSceneTest, AnEarnedPowerUpSpinsWhileEverythingElseWaits)
{
    ScoreLimitProbe* board = makeTableLevel(0, 1);
    limitOpen(board);
    // Exactly this level's goal of 10. The pending flag makes the next update compare progress
    // with the goal, which starts the reel and takes progress back to 0.
    board->_powerUpSlots.progress = 10;
    board->_superPowerCheckPending = true;
    board->update(kLimitDt);
    ASSERT_NE(board->getSpinner(), nullptr);
    EXPECT_TRUE(board->isBusy());
    EXPECT_EQ(board->_powerUpSlots.progress, 0);
    EXPECT_EQ(board->_powerUpSlots.goal, 10);
    EXPECT_FALSE(board->_powerUpSlots.slots[0].charged) << "granted only when the reel lands";
    const float pulse = board->_tilePulseClock.elapsed;
    int frames = 0;
    // Twenty seconds at most, so a reel that never lands fails the check below instead of hanging.
    // The pulse is compared before each update, because the update that ends the reel may also set
    // the board going again.
    while (board->getSpinner() != nullptr && frames < 64 * 20) {
        EXPECT_FLOAT_EQ(board->_tilePulseClock.elapsed, pulse) << "the board is frozen";
        board->update(kLimitDt);
        ++frames;
    }
    EXPECT_EQ(board->getSpinner(), nullptr);
    EXPECT_TRUE(board->_powerUpSlots.slots[0].charged);
    EXPECT_EQ(board->_powerUpSlots.slots[0].type, board->spinnerPowerUpType);
    EXPECT_FALSE(board->isBusy());

    ScoreLimitProbe* never = makeTableLevel(0, 0);
    limitOpen(never);
    // Far beyond the other levels' goals but still below INT_MAX, so even a requested check must
    // not start a reel.
    never->_powerUpSlots.progress = 1000;
    never->_superPowerCheckPending = true;
    never->update(kLimitDt);
    EXPECT_EQ(never->getSpinner(), nullptr) << "the first level never earns one";
}

TEST_F(ScoreLimitSceneTest, TheFillOfColourBDrainsTowardsTheGoal)
{
    ScoreLimitProbe* board = makeTableLevel(0, 0);
    board->onEnter();
    limitOpen(board);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const Color3B a = getSkinTileColor(skin, TileType::circle);
    const Color3B b = getSkinTileColor(skin, TileType::triangle);
    // Allows 3 steps per channel for rounding in the drawn image.
    auto is = [](const Pixel& p, const Color3B& c) {
        return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
    };
    const int x = 3;
    // The samples lie 20 above and 20 below the middle of the 1334 high screen, at 687 and 647. A
    // score of 112 of 225 puts the edge at about 664, between the two.
    const int nearTop = 1334 - 40, nearBottom = 3, belowMiddle = 1334 / 2 - 20, aboveMiddle = 1334 / 2 + 20;
    const struct {
        int score;
        bool topB, aboveMiddleB, belowMiddleB, bottomB;
        float line;
    } cases[] = {{0, true, true, true, true, 0.0f}, {112, true, true, false, false, 1334 * 112.0f / 225.0f},
        {225, false, false, false, false, 1334.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        board->_score = c.score;
        board->updateProgressDisplay();
        const Frame frame = draw({scene});
        EXPECT_EQ(is(frame.fromBottom(x, nearTop), b), c.topB);
        EXPECT_EQ(is(frame.fromBottom(x, nearTop), a), !c.topB);
        EXPECT_EQ(is(frame.fromBottom(x, aboveMiddle), b), c.aboveMiddleB);
        EXPECT_EQ(is(frame.fromBottom(x, belowMiddle), b), c.belowMiddleB);
        EXPECT_EQ(is(frame.fromBottom(x, nearBottom), b), c.bottomB);
        EXPECT_EQ(is(frame.fromBottom(x, nearBottom), a), !c.bottomB);
        EXPECT_NEAR(board->getProgressLine()->getPositionY(), c.line, 0.5f);
        const Vec2 grid = board->getTile(1, 1)->getPosition() + Vec2(3, 3);
        EXPECT_FALSE(is(frame.fromBottom(static_cast<int>(grid.x), static_cast<int>(grid.y)), b))
            << "the fill is never drawn over the grid";
    }
}

// The lights behind the board take the backdrop's shade below the fill's edge and the fill's
// above it, as the score moves the edge and after a match's flash has painted them all.
TEST_F(ScoreLimitSceneTest, TheBackgroundLightsSplitAtTheFillsEdge)
{
    ScoreLimitProbe* board = makeTableLevel(0, 0);
    board->onEnter();
    limitOpen(board);
    ASSERT_NE(board->_backgroundMatrix, nullptr);
    const Color3B below = darkenColor(board->_screenFill->getColor());
    const Color3B above = darkenColor(board->getProgressFill()->getColor());
    // If the two shades were equal, the colour checks below would pass without any split.
    ASSERT_NE(below, above);
    auto expectSplit = [&](float height) {
        int lowered = 0;
        for (Node* light : board->_backgroundMatrix->getChildren()) {
            // A light exactly on the edge counts as above it.
            const bool low = light->getPositionY() < height;
            lowered += low ? 1 : 0;
            EXPECT_EQ(light->getColor(), low ? below : above) << light->getPositionY() << " against " << height;
        }
        return lowered;
    };
    const std::vector<ArtifactTile*> row = {board->getTile(2, 0), board->getTile(2, 1), board->getTile(2, 2)};
    // Starts below zero so that a score of 0, which may lower no light at all, still passes the
    // first comparison.
    int lowered = -1;
    for (const int score : {0, 112, 225}) {
        SCOPED_TRACE(score);
        board->_score = score;
        // The score is set directly, so the board needs updates to move the edge and recolour the
        // lights.
        limitSteps(board, 2);
        const float height = 1334.0f * static_cast<float>(score) / 225.0f;
        const int now = expectSplit(height);
        EXPECT_GT(now, lowered) << "a higher score lowers more lights";
        lowered = now;

        board->flashBackgroundForMatch(board->_backgroundMatrix, Color3B::WHITE, board->runOf(row, 2));
        // Checked straight after the flash and again a frame later, so neither the flash nor the
        // update after it may leave a light in the wrong shade.
        expectSplit(height);
        limitSteps(board, 1);
        expectSplit(height);
    }
}

} // namespace
} // namespace engine::test
