/*
 * Plays a score-limit venture level to its end, won or lost, and checks the celebration, the saved
 * progress, the game-over overlay and the menus. The boards are updated by hand in fixed steps, so
 * timings are counted in frames. Winning takes the target score first and a landed refill second.
 * Updates then run the celebration until completion is ready, one more records the level and shows
 * its card, and closing the card asks for the next scene. EndingRoutes catches that request as
 * text, while the level's progress is read back from the save slot in GameDataManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/modes/venture/ScoreLimitSceneFixture.h"

namespace engine::test {
namespace {

// 1/64 has an exact binary form, so summed steps don't drift and a duration falls on the same
// frame in each run.
constexpr float kEndingDt = 1.0f / 64.0f;

// Where the level hands the player on, as the routes were asked.
struct EndingRoutes {
    std::vector<std::string> asked;
    nlohmann::json restartConfig;
    // Declared last because its lambdas write to the two members above through this: they are
    // built before it and destroyed after it. An EndingRoutes must therefore stay where it was
    // built, since a copy's lambdas would still point at the old object. The lambdas return null,
    // so a request is noted but no next scene is made.
    SceneRoutes::Substitution substitution{SceneRoutes::Table{
        [this](bool, bool) -> Scene* {
            asked.push_back("menu");
            return nullptr;
        },
        [this](int, int, GameMode mode) -> Scene* {
            // The mode is part of the text, so a selector opened for another mode fails the
            // comparison. The two leading numbers are not kept.
            asked.push_back("ventureSelect " + std::to_string(static_cast<int>(mode)));
            return nullptr;
        },
        {}, {}, {}, {},
        [this](int episode, int level, const nlohmann::json& config) -> Scene* {
            asked.push_back("level " + std::to_string(episode) + "," + std::to_string(level));
            // Copied, so the test can still read the config after the call that passed it has
            // returned.
            restartConfig = config;
            return nullptr;
        },
        {}, {}, {}}};
};

// Returns only the current status; the previous one is fetched because the call fills both. In
// these tests 0 is a level not yet opened, 1 an open one and 2 a completed one.
int ventureStatus(int episode, int level)
{
    int previous = 0, status = 0;
    GameDataManager::getInstance()->getVentureStatus(episode, level, previous, status);
    return status;
}

class ScoreLimitEndingTest : public ScoreLimitSceneTest {
protected:
    // The level opened, its target reached and the refill landed.
    ScoreLimitProbe* wonLevel(int episode, int level)
    {
        ScoreLimitProbe* board = makeTableLevel(episode, level);
        // 80 frames are 1.25 s, time for the opening board to land before the score is touched.
        for (int i = 0; i < 80; ++i)
            board->update(kEndingDt);
        GameDataManager::getInstance()->setVentureStatus(episode, level, 1);
        // Reaching the target is not enough by itself: the eight updates that follow must leave
        // the level unwon, and the hook called after them is what wins it.
        board->_score = board->getTargetScore();
        for (int i = 0; i < 8; ++i)
            board->update(kEndingDt);
        EXPECT_FALSE(board->isLevelWon()) << "won only once a refill has landed";
        board->onFillNewTilesComplete();
        return board;
    }

    // Frames until the completion is ready; -1 when it never is.
    static int framesUntilReady(ScoreLimitProbe* board, int limit)
    {
        // Counts from 1 and stops on the very frame that turns ready, so the caller can go on from
        // there; a further update would already record the win.
        for (int frame = 1; frame <= limit; ++frame) {
            board->update(kEndingDt);
            if (board->isCompletionReady())
                return frame;
        }
        return -1;
    }
};

TEST_F(ScoreLimitEndingTest, TheCelebrationRunsItsStepsRowsAndShakesInOrder)
{
    ScoreLimitProbe* board = wonLevel(0, 2);
    EXPECT_TRUE(board->isLevelWon());
    EXPECT_TRUE(board->isBusy());
    // At 1/64 s a frame the steps of 0.5, 0.2, 0.25, 0.2 and 0.25 s end on frames 32, 45, 61, 74
    // and 90; the goal turns to "success!" after the first, the screen shakes after the second
    // and the fourth.
    const struct {
        // The marks come in pairs, the last frame before a change and the frame of the change. For
        // example 0.2 s is 12.8 frames and so takes 13, which puts the second step's end at 32 +
        // 13 = 45.
        int frame;
        const char* goal;
        int shakes;
    } marks[] = {{31, "250", 0}, {32, "success!", 0}, {44, "success!", 0}, {45, "success!", 1},
        {73, "success!", 1}, {74, "success!", 2}, {90, "success!", 2}};
    int frame = 0;
    for (const auto& mark : marks) {
        // The counter carries over from mark to mark, so a mark's frame is counted from the win
        // and not from the mark before.
        for (; frame < mark.frame; ++frame)
            board->update(kEndingDt);
        SCOPED_TRACE(mark.frame);
        EXPECT_EQ(board->getGoalLabel()->getString(), mark.goal);
        EXPECT_EQ(board->getCompletionShakes(), mark.shakes);
    }
    EXPECT_EQ(board->_rowClearIndex, 0);
    // Rows from the bottom every 0.125 s, each shaking the screen once.
    for (int row = 0; row < 4; ++row) {
        // 0.125 s is 8 frames: seven must change nothing and the eighth clears the row. Row 0
        // brings the third shake, after the two from the steps, and row 3 the sixth.
        for (int i = 0; i < 7; ++i)
            board->update(kEndingDt);
        EXPECT_EQ(board->_rowClearIndex, row) << "before row " << row;
        board->update(kEndingDt);
        EXPECT_EQ(board->_rowClearIndex, row + 1);
        EXPECT_EQ(board->getCompletionShakes(), 3 + row);
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(board->getTile(row, column)->isClearing());
    }
    // A step without length, then 0.5 s.
    const int ready = framesUntilReady(board, 100);
    // One frame for the step without length and 32 for the half second.
    EXPECT_EQ(ready, 33);
}

TEST_F(ScoreLimitEndingTest, CompletingALevelRecordsItAndOpensTheNext)
{
    const struct {
        int episode, level;
        bool twice;
        int nextEpisode, nextLevel;
        const char* route;
        // The value expected under currentVentureEpisode: 3 after level 2, and 5 after level 5 in
        // either episode.
        int stored;
    } cases[] = {
        {0, 2, false, 0, 3, "ventureSelect 4", 3},
        {0, 5, false, 1, 0, "menu", 5},
        {0, 5, true, 1, 0, "ventureSelect 4", 5},
        {1, 5, false, -1, -1, "ventureSelect 4", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.episode << "," << c.level << (c.twice ? " again" : ""));
        // Emptied for each case, or the level 1,0 opened by the second case would make the third
        // pass without doing anything.
        GameDataManager::getInstance()->slotSave = nlohmann::json::object();
        // Marked as completed before the scene is made, so the level is already a finished one
        // when it opens.
        if (c.twice)
            GameDataManager::getInstance()->setVentureStatus(c.episode, c.level, 2);
        EndingRoutes routes;
        ScoreLimitProbe* board = makeTableLevel(c.episode, c.level);
        for (int i = 0; i < 80; ++i)
            board->update(kEndingDt);
        if (!c.twice)
            GameDataManager::getInstance()->setVentureStatus(c.episode, c.level, 1);
        // Three points over the target, to show that overshooting wins just as an exact hit does.
        board->_score = board->getTargetScore() + 3;
        board->onFillNewTilesComplete();
        ASSERT_GT(framesUntilReady(board, 400), 0);
        // Being ready only ends the celebration; this further update writes the status and pushes
        // the card.
        board->update(kEndingDt);
        EXPECT_EQ(ventureStatus(c.episode, c.level), 2);
        if (c.nextEpisode >= 0) {
            EXPECT_EQ(ventureStatus(c.nextEpisode, c.nextLevel), 1);
        }
        EXPECT_EQ(ventureStatus(2, 0), 0);
        // The card of the won level waits for its button, which leads on.
        ASSERT_NE(dynamic_cast<VentureCompletedPopUp*>(board->_popUpManager->getTopPopUp()), nullptr);
        EXPECT_TRUE(board->_popUpManager->getTopPopUp()->isModalPopUp());
        EXPECT_TRUE(routes.asked.empty());
        // Called directly in place of the card's button. No route may have been asked before it.
        board->onVentureCompletedClosed();
        ASSERT_EQ(routes.asked.size(), 1u);
        EXPECT_EQ(routes.asked[0], c.route);
        EXPECT_EQ(GameDataManager::getInstance()->slotSave.value(SaveKeys::currentVentureEpisode, -1), c.stored);
        for (int i = 0; i < 64; ++i)
            board->update(kEndingDt);
        EXPECT_EQ(routes.asked.size(), 1u) << "recorded once";
        EXPECT_FALSE(board->_popUpManager->hasPopUps());
    }
}

TEST_F(ScoreLimitEndingTest, ALockedBoardFailsOnlyOnceTheScoreHasShownAndNoPowerUpIsReady)
{
    ScoreLimitProbe* board = makeTableLevel(0, 2);
    for (int i = 0; i < 80; ++i)
        board->update(kEndingDt);
    // Every tile out of moves and blocked both ways: every row and column is locked.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            // The types run diagonally, 0,1,2,3 above which lies 1,2,3,0, so no two neighbours
            // match and no run can save the board.
            ArtifactTile* tile = board->putTile(row, column, static_cast<TileType>((row + column) % 4), 0);
            tile->setIndicatorReady(true);
        }
    board->updateLineIndicators();
    board->getPlusLabel()->setVisible(true);
    // Cleared first, so that finding it set afterwards proves the refused check asked for another.
    board->_gameOverCheckRequested = false;
    EXPECT_FALSE(board->checkGameOver());
    EXPECT_TRUE(board->_gameOverCheckRequested) << "asked again later";
    board->getPlusLabel()->setVisible(false);
    // One charged slot is enough to hold off the end, even with every line locked.
    board->_powerUpSlots.slots[1].charged = true;
    EXPECT_FALSE(board->checkGameOver());
    board->_powerUpSlots.slots[1].charged = false;
    EXPECT_TRUE(board->checkGameOver());
}

TEST_F(ScoreLimitEndingTest, TheOverlayRevealsScoreGoalAndGoodTryAndAnUndoStopsIt)
{
    ScoreLimitProbe* board = makeTableLevel(0, 2);
    for (int i = 0; i < 80; ++i)
        board->update(kEndingDt);
    board->_score = 40;
    ASSERT_TRUE(board->showGameOverOverlay());
    EXPECT_EQ(board->getGoalLabel()->getString(), "250 to complete");
    EXPECT_FALSE(board->getScoreLabel()->isVisible());
    EXPECT_FALSE(board->getGoalLabel()->isVisible());
    ASSERT_NE(board->getGoodTryLabel(), nullptr);
    EXPECT_EQ(board->getGoodTryLabel()->getString(), "good try!");
    // 0.25 s, 0.7 s and 1.15 s at 1/64 s a frame.
    const struct {
        int frame;
        bool score, goal, goodTry;
    } shown[] = {{15, false, false, false}, {16, true, false, false}, {44, true, false, false},
        {45, true, true, false}, {73, true, true, false}, {74, true, true, true}};
    int frame = 0;
    for (const auto& s : shown) {
        for (; frame < s.frame; ++frame)
            board->update(kEndingDt);
        SCOPED_TRACE(s.frame);
        EXPECT_EQ(board->getScoreLabel()->isVisible(), s.score);
        EXPECT_EQ(board->getGoalLabel()->isVisible(), s.goal);
        EXPECT_EQ(board->getGoodTryLabel()->isVisible(), s.goodTry);
    }

    ScoreLimitProbe* undone = makeTableLevel(0, 2);
    for (int i = 0; i < 80; ++i)
        undone->update(kEndingDt);
    ASSERT_TRUE(undone->showGameOverOverlay());
    // Frame 30 lies between the score's reveal on 16 and the goal's on 45, so the undo comes with
    // reveals still pending. Both labels must be visible at once, though the goal had not been
    // shown yet.
    for (int i = 0; i < 30; ++i)
        undone->update(kEndingDt);
    undone->hideGameOverOverlay();
    EXPECT_EQ(undone->getOverlayNode(), nullptr);
    EXPECT_EQ(undone->getGoodTryLabel(), nullptr);
    EXPECT_EQ(undone->getGoalLabel()->getString(), "250");
    EXPECT_TRUE(undone->getGoalLabel()->isVisible());
    EXPECT_TRUE(undone->getScoreLabel()->isVisible());
    // The reveal would have gone on for another second over nodes that are gone: nothing of it
    // may run now.
    const float goalScale = undone->getGoalLabel()->getScale();
    // 120 frames reach well past frame 74, where the last reveal would have come. An unchanged
    // scale shows that no leftover animation touches the label.
    for (int i = 0; i < 120; ++i)
        undone->update(kEndingDt);
    EXPECT_FLOAT_EQ(undone->getGoalLabel()->getScale(), goalScale);
    EXPECT_TRUE(undone->getGoalLabel()->isVisible());
}

TEST_F(ScoreLimitEndingTest, TheMenusOfferRetryWhichStartsTheLevelAfresh)
{
    EndingRoutes routes;
    nlohmann::json config = VentureEpisodeTable::getLevel(VentureEpisodeTable::getInstance(), 1, 2);
    // Both flags are set to the opposite of what a restart must pass on, so the checks at the end
    // can't succeed by accident. config is a copy, so the table keeps its own values.
    config["newGame"] = false;
    config["fromTutorial"] = true;
    ScoreLimitProbe* board = makeLevel(1, 2, config);
    for (int i = 0; i < 80; ++i)
        board->update(kEndingDt);
    board->cornerPressed();
    ASSERT_NE(board->_popUpManager, nullptr);
    EXPECT_TRUE(board->_popUpManager->hasPopUps());
    const std::size_t open = board->_popUpManager->getPopUps().size();
    // The corner button is ignored while a pop-up is open, whereas the game-over pop-up and the
    // level selector do stack on top: open + 1, then open + 2.
    board->cornerPressed();
    EXPECT_EQ(board->_popUpManager->getPopUps().size(), open) << "nothing while a pop-up is open";
    board->pushGameOverPopUp();
    EXPECT_EQ(board->_popUpManager->getPopUps().size(), open + 1);

    // The level row opens the explore pack selector.
    board->_popUpManager->openLevelSelect();
    ASSERT_EQ(board->_popUpManager->getPopUps().size(), open + 2);
    EXPECT_EQ(board->_popUpManager->getTopPopUp()->getName(), "VenturePackSelect");

    board->restart();
    ASSERT_EQ(routes.asked.size(), 1u);
    EXPECT_EQ(routes.asked[0], "level 1,2");
    EXPECT_EQ(routes.restartConfig.at("newGame"), true);
    EXPECT_EQ(routes.restartConfig.at("fromTutorial"), false);
    // Apart from the two flags the level's own settings must survive the restart, here its target
    // of 150.
    EXPECT_EQ(routes.restartConfig.at("scoreToReach"), 150);
}

} // namespace
} // namespace engine::test
