/*
 * Covers how a run ends and what follows: when a locked board counts as lost, the question before
 * ending by hand, the overlay, the saved flags and records, and the restart or rebuild afterwards.
 * `checkGameOver` either ends the matter or sets `_gameOverCheckRequested` so that a later frame
 * asks again, and `_runEnded` marks the end. Most tests set the scene's fields by hand and then
 * step frames, since the end arrives over several frames. The slot, `RankData` and `routes`
 * outlive a single scene, so loops over cases put back the values they depend on.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/AffineTransform.h"
#include "engine/content/Label.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/GameOverOverlay.h"
#include "tests/game/modes/classic/EndOfRunFixture.h"

namespace engine::test {
namespace {

// A power of two, so frame times add up without rounding: 64 frames are exactly one second.
constexpr float kEndDt = 1.0f / 64.0f;

// Where the node's content lands on the screen.
Rect onScreen(const Node* node)
{
    // A label lays its text out when first asked for its size, which moves its anchor: the size
    // comes first.
    const Size size = node->getContentSize();
    // Starts from the node's own origin and goes through its parents, so a scaled or moved parent
    // counts in the result.
    return transformRect(Rect(Vec2::ZERO, size), node->getAffineTransformToWorld());
}

// Gives up silently after `limit` frames (300 are about 4.7 seconds), so callers check `_runEnded`
// or the overlay themselves.
void stepUntilEnded(EndOfRunScene* board, int limit = 300)
{
    for (int frame = 0; frame < limit && !board->_runEnded; ++frame)
        board->stepFrame(kEndDt);
}

TEST_F(EndOfRunTest, ALockedBoardEndsTheRunOnlyWhenNothingCanStillFreeIt)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->lockBoard();

    // The rect cascade still popping, or the points of the last pass still showing: asked again later.
    board->autoChecksEnabled = false;
    // Cleared before the check, so that finding it set afterwards proves that this call asked for
    // another.
    board->_gameOverCheckRequested = false;
    EXPECT_FALSE(board->checkGameOver());
    EXPECT_TRUE(board->_gameOverCheckRequested);
    board->autoChecksEnabled = true;
    ASSERT_NE(board->scorePlusLabel, nullptr);
    board->scorePlusLabel->setVisible(true);
    board->_gameOverCheckRequested = false;
    EXPECT_FALSE(board->checkGameOver());
    EXPECT_TRUE(board->_gameOverCheckRequested);
    // Hidden again, or the label would go on postponing the checks below before the charges are
    // looked at.
    board->scorePlusLabel->setVisible(false);

    // A charged power-up can still free it: the slots pulse again, at most once a second.
    board->chargeSlot(2);
    // A finished timer with no cycle running is the state from which a check may start the pulse.
    board->_powerUpPulseTimer.finish();
    board->_powerUpPulseCycling = false;
    EXPECT_FALSE(board->checkGameOver());
    EXPECT_TRUE(board->_powerUpPulseCycling);
    EXPECT_FALSE(board->_powerUpPulseTimer.isDone()) << "restarted";
    board->_powerUpPulseTimer.update(0.5f);
    EXPECT_FALSE(board->checkGameOver());
    // A restart would have put the elapsed time back to 0.
    EXPECT_FLOAT_EQ(board->_powerUpPulseTimer.elapsed, 0.5f) << "not restarted within the second";

    board->dischargeAll();
    // The same locked board is now lost, since the charge was the last thing holding the end back.
    EXPECT_TRUE(board->checkGameOver());

    // A board that can still move stops the pulse outside the tutorial.
    EndOfRunScene* open = settledRun(GameMode::classic, Rank::SilverI);
    open->_powerUpPulseCycling = true;
    EXPECT_FALSE(open->checkGameOver());
    EXPECT_FALSE(open->_powerUpPulseCycling);
}

TEST_F(EndOfRunTest, ABoardClosingInArmsTheLockedLinesLessonOnceAndOnceMoreWithPowers)
{
    // The more blocked attempts, the fewer locked lines are needed: 7 with none, 5 after one, 4
    // after five. Once the first lesson is done, even 8 lines arm it again only with a charged
    // power-up, and only until the lesson with powers is done too.
    const struct {
        int didLesson, didPowerLesson;
        int lockedLines, blockedAttempts;
        bool charged;
        bool armed;
    } cases[]{
        {0, 0, 7, 0, false, true},
        {0, 0, 6, 0, false, false},
        {0, 0, 5, 1, false, true},
        {0, 0, 4, 4, false, false},
        {0, 0, 4, 5, false, true},
        {1, 0, 8, 0, false, false},
        {1, 0, 8, 0, true, true},
        {1, 1, 8, 0, true, false},
    };
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    for (const auto& c : cases) {
        setStat(SaveKeys::didGameOverTutorial, c.didLesson);
        setStat(SaveKeys::didGameOverTutorialWithPowers, c.didPowerLesson);
        board->_blockedAttempts = c.blockedAttempts;
        // Starts as the opposite of the expected value, so the call has to write the flag in both
        // directions; leaving it untouched fails either way.
        board->tutorialIntroPending = !c.armed;
        board->armGameOverTutorial(c.lockedLines, c.charged);
        EXPECT_EQ(board->tutorialIntroPending, c.armed)
            << c.didLesson << c.didPowerLesson << " lines " << c.lockedLines << " attempts " << c.blockedAttempts;
    }

    // An opened board hands the tutorial's lock lesson on.
    board->classicTutorialStep = 12;
    board->armGameOverTutorial(3, false);
    // Asserted first because `back()` on an empty container is undefined.
    ASSERT_FALSE(board->levelUpTutorialsCompleted.empty());
    EXPECT_EQ(board->levelUpTutorialsCompleted.back(), 16);

    // Never at the first rank.
    setStat(SaveKeys::didGameOverTutorial, 0);
    EndOfRunScene* first = settledRun(GameMode::classic, Rank::BronzeI);
    first->lockBoard();
    first->unlockFirstColumn();
    // Freeing one column leaves seven locked lines, the number that arms the lesson in the first
    // case above, so only the rank can keep it from arming here.
    ASSERT_EQ(first->rowsShown() + first->columnsShown(), 7);
    first->tutorialIntroPending = false;
    EXPECT_FALSE(first->checkGameOver());
    EXPECT_FALSE(first->tutorialIntroPending);
}

TEST_F(EndOfRunTest, ALockUpDuringTheCascadeEndsTheRunOnceTheCascadeHasFinished)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->lockBoard();
    board->dischargeAll();
    // While this is off, a check postpones itself instead of deciding, so the request set below
    // keeps renewing itself through all 30 frames.
    board->autoChecksEnabled = false;
    board->_gameOverCheckRequested = true;
    for (int frame = 0; frame < 30; ++frame)
        board->stepFrame(kEndDt);
    EXPECT_FALSE(board->_runEnded);
    EXPECT_TRUE(board->_gameOverCheckRequested) << "each check asks for another";
    board->autoChecksEnabled = true;
    // The request is still standing, so the end needs no new trigger and must come within five
    // frames.
    stepUntilEnded(board, 5);
    EXPECT_TRUE(board->_runEnded);
}

TEST_F(EndOfRunTest, ConfirmingTheEndEndsTheRunWithPowerUpsChargedAndNoKeepsItGoing)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    // A charge keeps a locked board alive, and this board is not even locked, so the end can only
    // come from the confirmation.
    board->chargeSlot(0);
    board->endRunReleased();
    auto* question = board->topAs<ABPopUp>();
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->getButtons().size(), 2u);
    pressRow(question, 1);
    board->stepUntilPopUpsGone();
    EXPECT_FALSE(board->_runEnded) << "no";
    // Gives an end that was wrongly requested time to show after the pop-ups have gone.
    for (int frame = 0; frame < 10; ++frame)
        board->stepFrame(kEndDt);
    EXPECT_FALSE(board->_runEnded);

    board->endRunReleased();
    board->stepFrame(kEndDt);
    pressRow(board->topAs<ABPopUp>(), 0);
    // Confirming only records the request; the run ends in a later frame, which must also clear
    // it, or the request would still stand after the end.
    EXPECT_TRUE(board->endRunRequested);
    stepUntilEnded(board);
    EXPECT_TRUE(board->_runEnded);
    EXPECT_FALSE(board->endRunRequested);
    EXPECT_FALSE(board->_gameOverCheckRequested);
}

TEST_F(EndOfRunTest, TheEndShowsTheOverlaySavesTheEndedRunAndGivesTheSlotOneIdentity)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    // Removed so that an identity found after the end must have been created by it.
    slot().erase(SaveKeys::uuid);
    board->onEndRunConfirmed();
    stepUntilEnded(board);
    ASSERT_TRUE(board->_runEnded);
    ASSERT_NE(board->gameOverOverlay, nullptr);
    EXPECT_EQ(board->gameOverOverlay->getParent(), board);
    EXPECT_EQ(board->gameOverOverlay->getZOrder(), 109);
    // The end is marked twice, in the classic run and at the top of the slot, and both must agree.
    EXPECT_TRUE(slot()[SaveKeys::classicRun][SaveKeys::isGameOver].get<bool>());
    EXPECT_TRUE(slot()[SaveKeys::isGameOver].get<bool>());
    const std::string uuid = slot()[SaveKeys::uuid].get<std::string>();
    // The text form of a UUID: 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(uuid.size(), 36u);
    EXPECT_TRUE(board->_undoSuppressed);
    EXPECT_FALSE(board->_cornerButton->isVisible());
    EXPECT_FALSE(board->_cornerButton->isEnabled());

    // The overlay runs on the scene's frame.
    const int stage = board->gameOverOverlay->getStage();
    for (int frame = 0; frame < 40; ++frame)
        board->stepFrame(kEndDt);
    // Nothing here updates the overlay directly, so its stage can only have advanced through the
    // scene's own frames, 40 of them or 0.625 seconds.
    EXPECT_GT(board->gameOverOverlay->getStage(), stage);

    // A restart keeps the identity the slot already has.
    board->restart();
    EXPECT_EQ(slot()[SaveKeys::uuid].get<std::string>(), uuid);
}

TEST_F(EndOfRunTest, AnUndoAfterTheEndTakesTheOverlayAwayAndBringsTheHudBack)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    ASSERT_TRUE(board->showGameOverOverlay());
    // The return value tells whether this call put the overlay up; a second call while it stands
    // must not build another.
    EXPECT_FALSE(board->showGameOverOverlay()) << "shown once";
    board->hideGameOverOverlay();
    EXPECT_FALSE(board->_runEnded);
    EXPECT_EQ(board->gameOverOverlay, nullptr);
    EXPECT_TRUE(board->_cornerButton->isVisible());
    EXPECT_TRUE(board->_cornerButton->isEnabled());
    // The end moves the rank badge, so taking the overlay away has to restore its scale and place
    // as well as its visibility.
    EXPECT_FLOAT_EQ(board->rankButton->getScale(), 1.0f);
    EXPECT_EQ(board->rankButton->getPosition(), board->rankPosition);
    EXPECT_TRUE(board->isPowerUpFrameShown());
}

// A casual run on two phones and on a tablet: the level label stands clear under the whole rank
// badge for the run, and the run's end shows the badge inside the window beside the rank title.
TEST_F(EndOfRunTest, TheCasualBadgeStandsWholeAndClearOfTheLevelLabel)
{
    for (const auto& [width, height] : {std::pair{390, 844}, std::pair{375, 667}, std::pair{768, 1024}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        useFrameSize(width, height);
        // The metrics are a singleton that would otherwise keep the previous frame size, so they
        // are dropped after the size changes and before the scene is laid out.
        LayoutMetrics::destroyInstance();
        EndOfRunScene* board = settledRun(GameMode::casual, Rank::SilverI);
        ASSERT_NE(board->rankButton, nullptr);
        ASSERT_NE(board->levelLabel, nullptr);
        // The badge is taken as the button's only child; a second child would make `front()`
        // ambiguous.
        ASSERT_EQ(board->rankButton->getChildCount(), 1u);
        const Node* badgeNode = board->rankButton->getChildren().front();
        // Below the badge, whatever their widths, and centred under it, from the first frame
        // both show, through their entrances, to where they rest.
        Rect badge, label;
        for (int frame = 0; frame < 64; ++frame) {
            board->stepFrame(kEndDt);
            // Positions count only in frames where both can be seen, and the last such pair is
            // kept for the checks after the loop.
            if (!board->levelLabel->isVisible() || !board->rankButton->isVisible())
                continue;
            badge = onScreen(badgeNode);
            label = onScreen(board->levelLabel);
            // World y grows upwards, so the badge's lower edge must lie above the label's upper
            // edge.
            ASSERT_GT(badge.getMinY(), label.getMaxY()) << size << " frame " << frame << ": badge from "
                                                        << badge.getMinY() << ", label to " << label.getMaxY();
        }
        EXPECT_TRUE(board->levelLabel->isVisible()) << size;
        // Left plus right edge is twice the centre, so a tolerance of 1 lets the centres differ by
        // half a unit.
        EXPECT_NEAR(badge.getMinX() + badge.getMaxX(), label.getMinX() + label.getMaxX(), 1.0f) << size;

        board->onEndRunConfirmed();
        stepUntilEnded(board);
        ASSERT_NE(board->gameOverOverlay, nullptr) << size;
        for (int frame = 0; frame < 200; ++frame)
            board->stepFrame(kEndDt);
        const Rect ended = onScreen(badgeNode);
        // `badge` still holds the size from the run. Without this lower bound, a badge shrunk to
        // almost nothing would pass the window checks.
        EXPECT_GT(ended.size.width, badge.size.width * 0.5f) << size;
        EXPECT_GE(ended.getMinX(), 0.0f) << size;
        EXPECT_GE(ended.getMinY(), 0.0f) << size;
        EXPECT_LE(ended.getMaxX(), static_cast<float>(width)) << size;
        EXPECT_LE(ended.getMaxY(), static_cast<float>(height)) << size;
    }
}

TEST_F(EndOfRunTest, TheRankProgressCountsTheLevelUnderWayAsNineTenthsAtMost)
{
    // The progress is the cleared levels plus 0.9 times the filled part of the line, over five
    // levels and capped at 1. Two levels with 17 of 34 give (2 + 0.45) / 5 = 0.49; 40 of 34 counts
    // as full and gives (2 + 0.9) / 5 = 0.58.
    const struct {
        int levelsCleared, clearCounter, clearsToNext;
        float progress;
    } cases[]{
        {2, 17, 34, 0.49f},   // two of five done, line half full
        {2, 40, 34, 0.58f},   // an overfull line counts as a full one
        {6, 34, 34, 1.0f},    // never beyond the rank
    };
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
        // The expected values above are worked out for five levels, so another count has to stop
        // the test here.
        ASSERT_EQ(RankData::getInstance()->levelsToClear, 5);
        board->specialsCompleted = c.levelsCleared;
        board->clearCounter = c.clearCounter;
        board->clearsToNextSpecial = c.clearsToNext;
        ASSERT_TRUE(board->showGameOverOverlay());
        EXPECT_NEAR(RankData::getInstance()->rankProgress, c.progress, 1e-4f) << c.levelsCleared << " " << c.clearCounter;
    }
}

TEST_F(EndOfRunTest, TheRankRecordKeepsTheBestsTheRunReached)
{
    // The highest level is one above the levels cleared, so 2 cleared gives 3. Stored values that
    // are better stay, as 900 does against 500, and a stored score that is not a number counts as
    // none, so "lots" gives way to 300.
    const struct {
        GameMode mode;
        nlohmann::json stored;
        int highScore, levelsCleared;
        int expectHighScore, expectLevelsCleared, expectHighestLevel, expectClassicBest;
    } cases[]{
        {GameMode::classic, nlohmann::json::object(), 500, 2, 500, 2, 3, 500},
        {GameMode::classic, {{"highScore", 900}, {"highestLevelsCleared", 4}, {"highestLevel", 5}}, 500, 2, 900, 4, 5, 500},
        {GameMode::classic, {{"highScore", "lots"}, {"highestLevelsCleared", 2}}, 300, 2, 300, 2, 3, 300},
        {GameMode::casual, {{"highScore", 100}}, 250, 1, 250, 1, 2, -1},
    };
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(c.mode, Rank::SilverI);
        GameDataManager* data = GameDataManager::getInstance();
        // Points at the stored record itself, so the assignment below sets the starting state and
        // the checks see what the scene wrote.
        nlohmann::json* record = c.mode == GameMode::classic ? data->getClassicRankRecord(Rank::SilverI)
                                                             : data->getCasualRankRecord(Rank::SilverI);
        *record = c.stored;
        // Without an earlier best, the classic score must come from this run alone: 500 even where
        // the rank's record stays at 900. A casual run leaves it absent, which reads as -1.
        data->getClassic()->erase(SaveKeys::highScore);
        board->rankHighScore = c.highScore;
        board->specialsCompleted = c.levelsCleared;
        board->recordRankBests();
        const std::string what = c.stored.dump();
        EXPECT_EQ((*record)[SaveKeys::highScore], c.expectHighScore) << what;
        EXPECT_EQ((*record)[SaveKeys::highestLevelsCleared], c.expectLevelsCleared) << what;
        EXPECT_EQ((*record)[SaveKeys::highestLevel], c.expectHighestLevel) << what;
        EXPECT_EQ(data->getClassic()->value(SaveKeys::highScore, -1), c.expectClassicBest) << what;
    }
}

TEST_F(EndOfRunTest, ARestartStartsTheNextRunInANewSceneOnce)
{
    // A classic run moves up one rank only when it ranked up, and GoldI with a saved rank of 6
    // stays where it is. For casual runs, a next rank of 7 keeps the current one, while 2 leads to
    // BronzeIII.
    const struct {
        GameMode mode;
        Rank rank;
        bool rankedUp;
        int nextCasual;
        int savedRank;
        Rank expected;
    } cases[]{
        {GameMode::classic, Rank::SilverI, false, 7, 3, Rank::SilverI},
        {GameMode::classic, Rank::SilverI, true, 7, 3, Rank::SilverII},
        {GameMode::classic, Rank::GoldI, true, 7, 6, Rank::GoldI},
        {GameMode::casual, Rank::SilverII, false, 7, 0, Rank::SilverII},
        {GameMode::casual, Rank::SilverII, false, 2, 0, Rank::BronzeIII},
    };
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(c.mode, c.rank);
        RankData::setSavedRank(c.savedRank);
        board->rankedUp = c.rankedUp;
        board->nextCasualRank = static_cast<Rank>(c.nextCasual);
        board->_pendingSkin = static_cast<SkinType>(10);
        routes->asked.clear();
        board->restart();
        // The second call stands for a repeated tap while the new scene is on its way; it must not
        // request another.
        board->restart();
        const std::string what = std::to_string(valueOf(c.rank)) + (c.rankedUp ? " ranked up" : "");
        ASSERT_EQ(routes->asked.size(), 1u) << what;
        EXPECT_EQ(routes->mode, c.mode) << what;
        EXPECT_EQ(routes->config[SaveKeys::configRank], valueOf(c.expected)) << what;
        EXPECT_EQ(routes->config[SaveKeys::newGame], true) << what;
        EXPECT_EQ(routes->config[SaveKeys::rankedUp], c.rankedUp) << what;
        // With no skin waiting, the 10 is passed on as it is.
        EXPECT_EQ(routes->config[SaveKeys::changeToSkin], 10) << what;
    }

    // A skin chosen meanwhile goes with the new run, with the colour of the last clear.
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    const SkinType other = static_cast<SkinType>(static_cast<int>(current) == 2 ? 3 : 2);
    board->_pendingSkin = other;
    board->lastClearType = TileType::circle;
    board->restart();
    EXPECT_EQ(routes->config[SaveKeys::changeToSkin], static_cast<int>(other));
    EXPECT_EQ(routes->config[SaveKeys::lastClearType], static_cast<int>(TileType::circle));
    // The choice has gone with the request, so the old scene must not keep it pending.
    EXPECT_EQ(board->_pendingSkin, static_cast<SkinType>(10));
}

TEST_F(EndOfRunTest, ARestoredLockedBoardEndsAfterItsOpeningUnlessAPowerUpIsCharged)
{
    for (const bool charged : {false, true}) {
        EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
        board->lockBoard();
        board->dischargeAll();
        if (charged)
            board->chargeSlot(0);
        board->saveGameState();
        // The identity is given at the end of a run, so its presence below shows whether the
        // restored scene got that far.
        slot().erase(SaveKeys::uuid);

        // A second scene built on the slot the first one saved, so it knows of the lock and the
        // charge only through the saved run.
        EndOfRunScene* restored = makeScene<EndOfRunScene>(GameMode::classic, rankSettings(Rank::SilverI, false));
        settle(restored);
        // For the charged board the limit of one second runs out, and the run must still be going
        // then.
        stepUntilEnded(restored, 64);
        EXPECT_EQ(restored->_runEnded, !charged) << charged;
        EXPECT_EQ(restored->gameOverOverlay != nullptr, !charged) << charged;
        // The flag may be missing from a run that has not ended, which reads as false.
        EXPECT_EQ(slot()[SaveKeys::classicRun].value(SaveKeys::isGameOver, false), !charged) << charged;
        EXPECT_EQ(slot().contains(SaveKeys::uuid), !charged) << charged;
    }
}

TEST_F(EndOfRunTest, ARebuildAfterTheEndBringsTheEndedStateBack)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->onEndRunConfirmed();
    stepUntilEnded(board);
    ASSERT_TRUE(board->_runEnded);
    const int score = board->getScore();

    EndOfRunScene* rebuilt = makeScene<EndOfRunScene>(GameMode::classic, rankSettings(Rank::SilverI, false));
    settle(rebuilt);
    // Five frames are enough because the end was saved and only has to be brought back.
    stepUntilEnded(rebuilt, 5);
    EXPECT_TRUE(rebuilt->_runEnded);
    EXPECT_NE(rebuilt->gameOverOverlay, nullptr);
    // Ending the run a second time must not change the score it finished with.
    EXPECT_EQ(rebuilt->getScore(), score);
    EXPECT_TRUE(slot()[SaveKeys::classicRun][SaveKeys::isGameOver].get<bool>());
}

} // namespace
} // namespace engine::test
