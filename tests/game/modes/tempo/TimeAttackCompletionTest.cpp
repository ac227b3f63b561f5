// A finished track: the marker starts the completion once, the grid goes cell by cell, and the
// pop-ups, the unlock and the achievements close the run.
#include <gtest/gtest.h>

#include "game/app/AudioManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/TrackCompletedPopUp.h"
#include "game/popups/TrackModeUnlockedPopUp.h"
#include "tests/game/modes/tempo/TempoEndFixture.h"

namespace tilvan::test {
namespace {

class TempoCompletionTest : public TempoEndTest {
protected:
    // These flags live in singletons that outlast the test. Left set, they could complete a run
    // that a later test opens.
    void TearDown() override
    {
        AudioManager::getInstance()->trackComplete = false;
        GameDataManager::getInstance()->debugTempoSkipToEnd = false;
        GameDataManager::getInstance()->developerMode = false;
        TempoEndTest::TearDown();
    }

    // The achievement's stored percentage once its report has been answered; -1 when absent.
    double storedAchievement(const std::string& name)
    {
        // Runs the one report that is waiting and expects exactly one, so call this once for each
        // completion. The stored identifiers carry a prefix, which is added to the name before
        // comparing. The result -1 cannot be taken for a percentage.
        EXPECT_EQ(queue.runPosted(1), 1);
        for (const auto& [identifier, percent] : storedAchievements())
            if (identifier == std::string(LeaderboardManager::kIdentifierPrefix) + name)
                return percent;
        return -1.0;
    }
};

TEST_F(TempoCompletionTest, MarkerStartsTheCompletionOnceOutsideInfinite)
{
    // The marker is raised before the loop, so the infinite run sees it too and has to ignore it.
    AudioManager::getInstance()->trackComplete = true;
    for (TempoMode mode : {TempoMode::infinite, TempoMode::finite, TempoMode::zen}) {
        SCOPED_TRACE(static_cast<int>(mode));
        TempoEndProbe* run = open(mode);
        ASSERT_NE(run, nullptr);
        run->checkTrackComplete();
        const bool completes = mode != TempoMode::infinite;
        EXPECT_EQ(run->trackCompleting(), completes);
        EXPECT_EQ(run->completionEffectPending(), completes);
        EXPECT_EQ(run->getSpeedChangeEffect() != nullptr, completes);
        if (completes) {
            // The readout may now read 100; the fill stands full.
            EXPECT_TRUE(run->getTempoTimer().isDone());
            SpeedChangeEffect* effect = run->getSpeedChangeEffect();
            // The marker is still up, so the second check has to recognise a completion already
            // under way. Comparing pointers shows that the effect was kept and not replaced.
            run->checkTrackComplete();
            EXPECT_EQ(run->getSpeedChangeEffect(), effect) << "once per run";
        }
    }
}

TEST_F(TempoCompletionTest, DeveloperSkipCompletesAfterTwoMatches)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->developerMode = true;
    data->debugTempoSkipToEnd = true;
    TempoEndProbe* run = open(TempoMode::finite);
    ASSERT_NE(run, nullptr);
    // The test does not raise the music's marker, so the count of matches decides: one is too few,
    // two are enough.
    run->setLevelMatches(1);
    run->checkTrackComplete();
    EXPECT_FALSE(run->trackCompleting());
    run->setLevelMatches(2);
    run->checkTrackComplete();
    EXPECT_TRUE(run->trackCompleting());
}

// From the top right, row by row, 0.1 s apart; the pop-ups 2.2 s after the start.
TEST_F(TempoCompletionTest, GridClearsCellByCellThenThePopUps)
{
    TempoEndProbe* run = open(TempoMode::zen);
    ASSERT_NE(run, nullptr);
    run->step(80);
    run->trackCompleteDestroyGrid();
    std::vector<std::pair<int, int>> order;
    std::vector<int> frameOf;
    int popUpFrame = -1;
    // Frame 0 is examined before any step, so a cell that starts clearing within the call itself
    // is counted at time zero. The loop has to outlast both the sixteenth cell, 15 * 0.1 = 1.5 s
    // after the first, and the pop-ups at 2.2 s.
    for (int frame = 0; frame <= 160; ++frame) {
        if (frame > 0)
            run->step(1);
        for (int row = 3; row >= 0; --row)
            for (int column = 3; column >= 0; --column) {
                const std::pair<int, int> cell{row, column};
                // A cell can stay in its clearing state for several frames, so only the first
                // sighting is recorded.
                if (run->getTile(row, column)->isClearing()
                    && std::find(order.begin(), order.end(), cell) == order.end()) {
                    order.push_back(cell);
                    frameOf.push_back(frame);
                }
            }
        if (popUpFrame < 0 && !run->popUps()->getPopUps().empty())
            popUpFrame = frame;
    }
    ASSERT_EQ(order.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        // Index k counts from the top right corner, leftwards and then down. For k = 5 the row is
        // 3 - 5 / 4 = 2 and the column 3 - 5 % 4 = 2.
        EXPECT_EQ(order[static_cast<std::size_t>(k)], std::make_pair(3 - k / 4, 3 - k % 4)) << k;
        // Times are taken from the first cell, so k = 5 is due 0.5 s after it. The tolerance of
        // one and a half frames covers rounding to whole frames, and cells that start together
        // still fail.
        EXPECT_NEAR((frameOf[static_cast<std::size_t>(k)] - frameOf[0]) * kFrameStep, 0.1f * k, 1.5f * kFrameStep) << k;
    }
    // This time counts from the call, not from the first cell. If no pop-up appeared, the frame is
    // still -1 and the check fails.
    EXPECT_NEAR(popUpFrame * kFrameStep, 2.2f, 1.5f * kFrameStep);
}

TEST_F(TempoCompletionTest, FirstFiniteCompletionUnlocksInfinite)
{
    TempoEndProbe* run = open(TempoMode::finite);
    ASSERT_NE(run, nullptr);
    // Finite is stored as the last mode so that the switch to 0, infinite, can be seen afterwards.
    trackRecord(TempoTrackType::vesk1)[SaveKeys::lastModeSelected] = 1;
    run->showCompletionPopUps();
    const nlohmann::json& record = trackRecord(TempoTrackType::vesk1);
    EXPECT_EQ(record.value(SaveKeys::infiniteUnlocked, false), true);
    EXPECT_EQ(record.value(SaveKeys::lastModeSelected, -1), 0);
    EXPECT_EQ((*GameDataManager::getInstance()->getTempo()).value(SaveKeys::lastTrackSelected, std::string()), "vesk1");
    const std::vector<PopUp*>& stack = run->popUps()->getPopUps();
    // The stack runs from bottom to top, so the unlock card lies beneath the completed card.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(dynamic_cast<TrackModeUnlockedPopUp*>(stack[0]), nullptr);
    EXPECT_NE(dynamic_cast<TrackCompletedPopUp*>(stack[1]), nullptr) << "the completed card on top";
    EXPECT_DOUBLE_EQ(storedAchievement("completeVesk1Finite"), 100.0);

    // Again: only the completed card, and the chosen mode stays.
    trackRecord(TempoTrackType::vesk1)[SaveKeys::lastModeSelected] = 1;
    // The first completion left the unlock flag in the same record, so this run finds nothing to
    // unlock and does not touch the last mode.
    TempoEndProbe* again = open(TempoMode::finite);
    ASSERT_NE(again, nullptr);
    again->showCompletionPopUps();
    ASSERT_EQ(again->popUps()->getPopUps().size(), 1u);
    EXPECT_NE(dynamic_cast<TrackCompletedPopUp*>(again->popUps()->getTopPopUp()), nullptr);
    EXPECT_EQ(trackRecord(TempoTrackType::vesk1).value(SaveKeys::lastModeSelected, -1), 1);
}

TEST_F(TempoCompletionTest, ZenCompletionReportsAndLeavesTheRecord)
{
    TempoEndProbe* run = open(TempoMode::zen, TempoTrackType::tandril1);
    ASSERT_NE(run, nullptr);
    // This has to be a copy. A reference would follow the record and compare it with itself.
    const nlohmann::json before = trackRecord(TempoTrackType::tandril1);
    run->showCompletionPopUps();
    EXPECT_EQ(trackRecord(TempoTrackType::tandril1), before);
    ASSERT_EQ(run->popUps()->getPopUps().size(), 1u);
    EXPECT_NE(dynamic_cast<TrackCompletedPopUp*>(run->popUps()->getTopPopUp()), nullptr);
    // The zen achievement does not name the track, unlike the finite one, which is reported for
    // vesk1 alone.
    EXPECT_DOUBLE_EQ(storedAchievement("completeAnyZenTrack"), 100.0);
}

} // namespace
} // namespace tilvan::test
