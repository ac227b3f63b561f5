#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <set>
#include <thread>

#include "engine/content/Label.h"
#include "game/app/AudioManager.h"
#include "game/app/TrackInfo.h"
#include "game/app/audio/System.h"
#include "game/board/PowerUpSlots.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/SpeedChangeEffect.h"
#include "tests/game/modes/tempo/TempoRunFixture.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HangGuard.h"

namespace tempo_test {
namespace {

constexpr int kTimeoutSound = 126;
constexpr int kLevelChangeSound = 40;

// No row, column or diagonal of three alike, so nothing clears while the tests wait.
const std::vector<std::string> kCalmBoard = {"0,1,2,0", "1,2,0,1", "2,0,1,2", "0,1,2,0"};

using TempoFrameTest = TempoRunTest;
using engine::test::showsColour;

// Frames until the tempo timer has moved, so the count that follows starts on an idle frame.
void firstIdleFrame(TempoRunProbe* run)
{
    for (int frame = 0; frame < 600 && run->_tempoTimer.elapsed == 0.0f; ++frame)
        run->step(1);
}

int pulsingTargets(const TempoRunProbe* run)
{
    int pulsing = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const ArtifactTile* tile = run->getTile(row, column);
            if (tile->getType() == run->getTargetType() && tile->isPulsing())
                ++pulsing;
        }
    return pulsing;
}

TEST_F(TempoFrameTest, AnIdleBoardTimesOutAfterItsZoneAndTheFillRampsBackIn)
{
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    ASSERT_FLOAT_EQ(run->_tempoTimer.duration, 12.0f);
    firstIdleFrame(run);
    ASSERT_FLOAT_EQ(run->_tempoTimer.elapsed, kTempoDt);
    // Half time is crossed on idle frame 384: the target tiles start to pulse then, not before.
    run->step(382);
    EXPECT_EQ(pulsingTargets(run), 0);
    run->step(1);
    EXPECT_GT(pulsingTargets(run), 0);
    run->step(383);
    EXPECT_FALSE(run->heard(kTimeoutSound));
    EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, 767 * kTempoDt);
    run->step(1);
    EXPECT_TRUE(run->heard(kTimeoutSound));
    EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, 0.0f);
    EXPECT_EQ(pulsingTargets(run), 0);

    // After the timeout tempo time runs at the square of the 3 s ramp: a quarter speed at 1.5 s.
    run->step(95);
    const float before = run->_tempoTimer.elapsed;
    run->step(1);
    EXPECT_NEAR(run->_tempoTimer.elapsed - before, kTempoDt * 0.25f, 1e-6f);
    run->step(96);
    const float full = run->_tempoTimer.elapsed;
    run->step(1);
    EXPECT_NEAR(run->_tempoTimer.elapsed - full, kTempoDt, 1e-6f);
}

TEST_F(TempoFrameTest, TempoTimeHoldsWhileTheBoardIsBusyOrPausedAndNeverRunsInZen)
{
    struct Case {
        const char* name;
        TempoMode mode;
        void (*hold)(TempoRunProbe*);
    };
    const Case cases[] = {
        {"busy", TempoMode::infinite, [](TempoRunProbe* run) { run->_clearDelayTimer.restart(1.0f); }},
        {"target pause", TempoMode::finite, [](TempoRunProbe* run) { run->_targetPause.restart(1.0f); }},
        {"zen", TempoMode::zen, [](TempoRunProbe*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoRunProbe* run = open(c.mode, TempoTrackType::vesk1, kCalmBoard);
        ASSERT_NE(run, nullptr);
        c.hold(run);
        const float before = run->_tempoTimer.elapsed;
        run->step(32);
        EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, before);
    }
    // Zen never times out, however long the board sits.
    TempoRunProbe* zen = open(TempoMode::zen, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(zen, nullptr);
    zen->step(64 * 30);
    EXPECT_FALSE(zen->heard(kTimeoutSound));
}

// A pop-up or the end of the run holds the run where it stands: tempo time, the flash, the
// readout's beat pulse and the heart pulse wait. The board still steps the audio, so the music
// plays on, and the music's filter keeps sweeping towards its muffled level.
TEST_F(TempoFrameTest, APopUpOrTheEndHoldsTheRunWhileTheMusicPlaysOn)
{
    struct Case {
        const char* name;
        void (*pause)(TempoRunProbe*);
    };
    const Case cases[] = {
        {"pop-up", [](TempoRunProbe* run) { run->cornerPressed(); }},
        {"run ended", [](TempoRunProbe* run) { ASSERT_TRUE(run->showGameOverOverlay()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
        ASSERT_NE(run, nullptr);
        firstIdleFrame(run);
        c.pause(run);
        run->_flashTimer.restart(1.0f);
        run->_beatPulseTimer.restart(1.0f);
        run->_heartPulseTimer.restart(1.0f);
        const float tempo = run->_tempoTimer.elapsed;
        const float filter = run->_filterTimer.elapsed;
        ASSERT_FALSE(run->_filterTimer.isDone()) << "the pause muffles the music";
        AudioManager* audio = AudioManager::getInstance();
        audio->playSoundNow(111, false, -1);
        run->step(8);
        EXPECT_FALSE(audio->shouldSkipSound(111)) << "the audio was stepped";
        EXPECT_GT(run->_filterTimer.elapsed, filter);
        EXPECT_FLOAT_EQ(run->_tempoTimer.elapsed, tempo);
        EXPECT_FLOAT_EQ(run->_flashTimer.elapsed, 0.0f);
        EXPECT_FLOAT_EQ(run->_beatPulseTimer.elapsed, 0.0f);
        EXPECT_FLOAT_EQ(run->_heartPulseTimer.elapsed, 0.0f);
    }
    // Once the pop-up has gone, the run goes on from where it stood.
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    firstIdleFrame(run);
    run->cornerPressed();
    run->_beatPulseTimer.restart(1.0f);
    run->step(8);
    run->_popUpManager->popAllPopUps();
    for (int frame = 0; frame < 600 && run->_popUpManager->hasPopUps(); ++frame)
        run->step(1);
    ASSERT_FALSE(run->_popUpManager->hasPopUps());
    run->step(1);
    EXPECT_GT(run->_beatPulseTimer.elapsed, 0.0f);
}

// A timeout takes a move from the target tiles with the fewest moves: two when a match was made
// since the last timeout (and at the run's first timeout), all of them otherwise. The first
// half of the budget and one more lock whole tiles, the rest one axis.
TEST_F(TempoFrameTest, ATimeoutLocksTargetTilesWithinItsBudget)
{
    struct Case {
        const char* name;
        std::vector<std::string> board;
        int budget;
        int locked;
        int whole;
    };
    const Case cases[] = {
        {"after a match", {"0,1,0,1", "1,0,1,2", "0,1,0,2", "1,2,1,2"}, 2, 2, 2},
        {"no match since", {"0,0,1,0", "0,0,1,0", "0,1,0,0", "0,0,1,0"}, 16, 12, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, c.board);
        ASSERT_NE(run, nullptr);
        run->_targetType = TileType::square;
        run->_lockBudget = c.budget;
        run->_undoAvailable = true;
        run->_undoRecords.emplace_back();
        run->_tempoTimer.elapsed = run->_tempoTimer.duration - kTempoDt / 2;
        run->sounds.clear();
        run->step(1);
        int locked = 0, whole = 0, oneAxis = 0;
        std::set<MoveDirection> axes;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const ArtifactTile* tile = run->getTile(row, column);
                if (tile->getType() != TileType::square) {
                    EXPECT_EQ(tile->getNumber(), 2);
                    continue;
                }
                if (tile->getNumber() > 0)
                    continue;
                ++locked;
                const bool rows = tile->canMoveInDirection(MoveDirection::row);
                const bool columns = tile->canMoveInDirection(MoveDirection::column);
                if (!rows && !columns)
                    ++whole;
                else if (rows != columns)
                    ++oneAxis;
            }
        EXPECT_EQ(locked, c.locked);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(oneAxis, c.locked - c.whole);
        EXPECT_EQ(run->getLockBudget(), 16);
        EXPECT_FALSE(run->_undoAvailable);
        EXPECT_TRUE(run->_undoRecords.empty());
        EXPECT_TRUE(run->heard(kTimeoutSound));
        EXPECT_NE(run->getTargetType(), TileType::square);
    }
}

// A board that can no longer move spends a full heart, or asks whether the run is over.
TEST_F(TempoFrameTest, ALockedBoardAtATimeoutAsksForTheRunsEnd)
{
    for (int fullHearts : {0, 1}) {
        SCOPED_TRACE(fullHearts);
        TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
        ASSERT_NE(run, nullptr);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                run->getTile(row, column)->setMoveNumber(0, true, false);
        ASSERT_TRUE(run->isBoardLocked());
        run->_fullHearts = fullHearts;
        run->_gameOverCheckRequested = false;
        run->_tempoTimer.elapsed = run->_tempoTimer.duration - kTempoDt / 2;
        run->update(kTempoDt);
        EXPECT_EQ(run->_gameOverCheckRequested || run->_runEnded, fullHearts == 0);
    }
}

TEST(TempoLevelParameters, TypesAndStartingMovesFollowTheModeTrackAndLevel)
{
    struct Case {
        TempoMode mode;
        TempoTrackType track;
        int oldIndex;
        int types;
        int moves;
    };
    const Case cases[] = {
        {TempoMode::infinite, TempoTrackType::vesk2, 0, 4, 2},
        {TempoMode::infinite, TempoTrackType::tandril2, 5, 4, 2},
        {TempoMode::infinite, TempoTrackType::tandril2, 6, 5, 2},
        {TempoMode::finite, TempoTrackType::vesk1, 0, 3, 3},
        {TempoMode::finite, TempoTrackType::vesk1, 1, 4, 3},
        {TempoMode::finite, TempoTrackType::vesk1, 2, 4, 2},
        {TempoMode::finite, TempoTrackType::tandril2, 7, 5, 3},
        {TempoMode::zen, TempoTrackType::tandril2, 3, 4, 2},
        {TempoMode::zen, TempoTrackType::tandril2, 4, 5, 2},
        {TempoMode::zen, TempoTrackType::vesk1, 9, 4, 2},
    };
    for (const Case& c : cases) {
        const int types = c.mode == TempoMode::zen ? 4 : 3;
        const int moves = c.mode == TempoMode::finite ? 3 : 2;
        const TimeAttackGameScene::LevelParameters next =
            TimeAttackGameScene::levelParameters(c.mode, c.track, c.oldIndex, types, moves);
        EXPECT_EQ(next.numberOfTypes, c.types) << getTrackInfo(c.track).key << " " << c.oldIndex;
        EXPECT_EQ(next.startingMoveNumber, c.moves) << getTrackInfo(c.track).key << " " << c.oldIndex;
    }
}

class TempoMarkerTest : public TempoRunTest {
protected:
    void TearDown() override
    {
        AudioManager* audio = AudioManager::getInstance();
        audio->showLevelChangeOn = false;
        audio->showLevelChangeTrigger = false;
        TempoRunTest::TearDown();
    }

    // Matches of a type other than the target until the level's goal is met.
    static void meetGoal(TempoRunProbe* run)
    {
        run->_levelMatchGoal = 2;
        while (run->_levelMatches < run->_levelMatchGoal)
            run->onMatched(run->otherThanTarget(), run->rowRun(3), 0);
    }
};

TEST_F(TempoMarkerTest, AMetGoalWaitsForTheMusicsMarkerOrForTooManyMatches)
{
    AudioManager* audio = AudioManager::getInstance();
    // Zen: no timeout locks the board while the test waits.
    TempoRunProbe* run = open(TempoMode::zen, TempoTrackType::vesk2, kCalmBoard);
    ASSERT_NE(run, nullptr);

    // With the marker mode off the change comes on the next frame.
    meetGoal(run);
    EXPECT_TRUE(run->_levelChangeNow);
    run->step(1);
    EXPECT_EQ(run->getLevelIndex(), 1);
    run->step(100);

    // On: the goal waits for the marker, however many frames pass.
    audio->handleMarker("showLevelChange:on");
    meetGoal(run);
    EXPECT_TRUE(run->_levelChangePending);
    run->step(200);
    EXPECT_EQ(run->getLevelIndex(), 1);
    audio->handleMarker("showLevelChange");
    run->step(2);
    EXPECT_EQ(run->getLevelIndex(), 2);
    EXPECT_FALSE(audio->showLevelChangeTrigger);
    run->step(100);

    // Or for max(2 x goal, 28) + 1 further matches.
    meetGoal(run);
    for (int match = 0; match < 28; ++match)
        run->onMatched(run->otherThanTarget(), run->rowRun(3), 0);
    run->step(2);
    EXPECT_EQ(run->getLevelIndex(), 2);
    run->onMatched(run->otherThanTarget(), run->rowRun(3), 0);
    run->step(2);
    EXPECT_EQ(run->getLevelIndex(), 3);
    run->step(100);

    // A marker with no goal waiting is used up: it does not carry over to the next goal.
    audio->handleMarker("showLevelChange");
    run->step(1);
    EXPECT_FALSE(audio->showLevelChangeTrigger);
    meetGoal(run);
    run->step(100);
    EXPECT_EQ(run->getLevelIndex(), 3);
}

// The change: the banner numbered with the new level, sound 40, the music's level raised as the
// banner goes, and the new zone only after the 1.5 s wobble.
TEST_F(TempoMarkerTest, ALevelChangeShowsItsBannerThenAppliesTheNewZone)
{
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    const float firstZone = run->_tempoTimer.duration;
    const int audioLevel = run->_audioLevel;
    run->sounds.clear();
    meetGoal(run);
    run->step(1);
    ASSERT_NE(run->getSpeedChangeEffect(), nullptr);
    ASSERT_NE(run->getSpeedChangeEffect()->getLabel(), nullptr);
    EXPECT_EQ(run->getSpeedChangeEffect()->getLabel()->getString(), "2");
    EXPECT_TRUE(run->heard(kLevelChangeSound));
    EXPECT_EQ(run->_numberOfTypes, 4);
    EXPECT_EQ(run->_levelMatches, 0);

    run->step(94);
    EXPECT_FLOAT_EQ(run->_tempoTimer.duration, firstZone);
    run->step(1);
    EXPECT_FLOAT_EQ(run->_tempoTimer.duration, run->getSpeedZoneSeconds(run->_levelQueue.front().speed));
    EXPECT_NE(run->_tempoTimer.duration, firstZone);

    int frames = 0;
    while (run->getSpeedChangeEffect() != nullptr && frames < 600) {
        EXPECT_EQ(run->_audioLevel, audioLevel);
        run->step(1);
        ++frames;
    }
    EXPECT_EQ(run->getSpeedChangeEffect(), nullptr);
    EXPECT_EQ(run->_audioLevel, audioLevel + 1);
}

// The music's end marker starts a finite track's completion from the frame; its banner's end
// hands over to the run's end.
TEST_F(TempoMarkerTest, TheTrackCompleteMarkerEndsAFiniteRunThroughItsBanner)
{
    AudioManager* audio = AudioManager::getInstance();
    TempoRunProbe* run = open(TempoMode::finite, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    audio->handleMarker("track-complete");
    run->step(1);
    audio->trackComplete = false;
    ASSERT_NE(run->getSpeedChangeEffect(), nullptr);
    EXPECT_EQ(run->getLevelIndex(), 0);
    for (int frame = 0; frame < 600 && run->getSpeedChangeEffect() != nullptr; ++frame)
        run->step(1);
    EXPECT_EQ(run->getSpeedChangeEffect(), nullptr);
    EXPECT_TRUE(run->_completionEffectDone);
}

// Markers arrive from the mixing thread while frames run; each is acted on once.
TEST_F(TempoMarkerTest, MarkersFromTheMixingThreadAreEachActedOnOnce)
{
    AudioManager* audio = AudioManager::getInstance();
    audio->setTempoMode(true);
    audio->reloadBanks(getTrackInfo(TempoTrackType::vesk1).bankName);
    // Zen: no timeout gets in the way of the many levels.
    TempoRunProbe* run = open(TempoMode::zen, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    audio::EventInstance carrier = audio->getMusicInstance(54);
    if (!carrier.isValid()) {
        audio->setTempoMode(false);
        GTEST_SKIP() << "the tempo bank has no music event";
    }
    carrier.setUserData(audio);
    run->_levelCount = 1000;
    audio->handleMarker("showLevelChange:on");

    constexpr int kRounds = 24;
    std::atomic<int> requested{0};
    std::atomic<bool> stop{false};
    std::thread mixer([&] {
        int sent = 0;
        while (!stop && sent < kRounds) {
            if (requested.load() <= sent) {
                std::this_thread::yield();
                continue;
            }
            const audio::TimelineMarkerInfo info{"showLevelChange", 0};
            AudioManager::onFmodEvent(audio::CallbackTimelineMarker, carrier, &info);
            ++sent;
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        const int level = run->getLevelIndex();
        meetGoal(run);
        ASSERT_TRUE(run->_levelChangePending);
        requested = round + 1;
        // Frames run while the thread is scheduled; a loaded machine may keep it waiting.
        tilvan::test::stepUntil([&] { return run->getLevelIndex() != level; }, [&] { run->step(1); },
                                std::chrono::milliseconds(0));
        ASSERT_EQ(run->getLevelIndex(), level + 1) << round;
        // The same marker never starts a second change.
        meetGoal(run);
        run->step(120);
        ASSERT_EQ(run->getLevelIndex(), level + 1) << round;
        run->_levelChangePending = false;
        run->_levelMatches = 0;
    }
    stop = true;
    mixer.join();
    carrier.setUserData(nullptr);
    audio->setTempoMode(false);
}

// Every 14 s of running time completes a charge, in zen on wall-clock time, and earns nothing:
// a tempo run has no power-up to show, hold or drag.
TEST_F(TempoFrameTest, TheTimeChargeEarnsNoPowerUp)
{
    TempoRunProbe* run = open(TempoMode::zen, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    const float start = run->getChargeTime();
    run->step(64 * 7);
    EXPECT_NEAR(run->getChargeTime() - start, 7.0f, 1e-3f);
    EXPECT_EQ(run->getPowerUpSlots().progress, static_cast<int>(run->getChargeTime()));
    run->step(64 * 8);
    EXPECT_LT(run->getChargeTime(), 2.0f) << "the charge came round";
    for (const auto& slot : run->getPowerUpSlots().slots)
        EXPECT_FALSE(slot.charged);
    EXPECT_EQ(countPowerUps(scene), 0);
    EXPECT_EQ(powerUpPickUps(run), 0);
}

// Drawn, the fill covers the screen from the top down in the target's colour as far as tempo
// time has run, and no further.
TEST_F(TempoFrameTest, ReadBackShowsTheFillDownToItsProgress)
{
    TempoRunProbe* run = open(TempoMode::infinite, TempoTrackType::vesk1, kCalmBoard);
    ASSERT_NE(run, nullptr);
    firstIdleFrame(run);
    run->_tempoTimer.elapsed = 6.0f - kTempoDt;
    run->step(1);
    ASSERT_FLOAT_EQ(run->_tempoTimer.getProgress(), 0.5f);
    const engine::Color3B target =
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), run->getTargetType());
    const auto frame = draw({scene});
    ASSERT_GT(frame.height, 0);
    auto isTarget = [&](int x, int y) { return showsColour(frame.fromBottom(x, y), target, 2); };
    // Along the left margin, beside the grid.
    int covered = 0;
    for (int y = 0; y < frame.height; ++y)
        covered += isTarget(1, y) ? 1 : 0;
    EXPECT_NEAR(covered, frame.height / 2, frame.height / 20);
    EXPECT_TRUE(isTarget(1, frame.height * 3 / 4));
    EXPECT_FALSE(isTarget(1, frame.height / 4));
    // Below the fill the margin wears the backdrop colour.
    const engine::Color3B backdrop = run->getColor();
    const engine::test::Pixel below = frame.fromBottom(1, frame.height / 4);
    EXPECT_TRUE(showsColour(below, backdrop, 2));
}

} // namespace
} // namespace tempo_test
