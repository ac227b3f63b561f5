/*
 * Steps classic and casual boards frame by frame and checks what a frame does once the board has
 * settled: spinning up a granted power-up, saving the run, announcing a finished level. Most tests
 * build a scene, let open() run out the opening drop, then write the probe's fields directly and
 * step frames of 1/64 s. A condition that holds the board back, such as rankedUp or a queued
 * refill, is set before one step and lifted before another, so the same work is seen waiting and
 * then done. The score test calls submitScore directly and needs no frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Sprite.h"
#include "engine/core/Scheduler.h"
#include "game/app/AudioManager.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/board/PowerUpSpinner.h"
#include "game/scenes/StartUpCloud.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {
namespace {

// startRankUp is replaced by a counter, so a level that would rank up shows as rankUps going from
// 0 to 1 and no celebration starts.
class FrameProbe : public RunProbe {
public:
    using ClassicGameScene::powerUpSpinner;
    using ClassicGameScene::spinnerPowerUpType;
    using ClassicGameScene::stepLevelUp;
    using ClassicGameScene::submitScore;

    void startRankUp() override { ++rankUps; }
};

using RunFrameTest = ClassicRunTest;

// Reads the audio manager's skip answer as evidence of playing: an id it would skip now counts as
// just heard.
bool heard(int id)
{
    return AudioManager::getInstance()->shouldSkipSound(id);
}

// The spinner holds the board: the play clock and the queued calls wait for its landing.
TEST_F(RunFrameTest, EarnedPowerUpsAreRevealedLastFirstOneSpinAtATime)
{
    FrameProbe* board = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::SilverI, true));
    open(board);
    // Fixes which box is charging, so the test knows where the first power-up must land.
    board->_powerUpSlots.charging = PowerUpSlots::kLeft;
    board->pendingPowerUpGrants = {PowerUpType::add, PowerUpType::destroy};
    int called = 0;
    // At 1/64 s a frame this call would fall due on the fourth step (0.05 * 64 = 3.2), early in
    // the spin, so a count still at 0 shows that the spinner holds it.
    board->addTimedCall(0.05f, [&called] { ++called; });
    board->stepFrame(1.0f / 64.0f);
    ASSERT_NE(board->powerUpSpinner, nullptr);
    // Grants are taken from the back: {add, destroy} spins destroy and leaves {add}.
    EXPECT_EQ(board->spinnerPowerUpType, PowerUpType::destroy);
    EXPECT_EQ(board->pendingPowerUpGrants, std::vector<PowerUpType>{PowerUpType::add});
    EXPECT_TRUE(board->isBusy());

    const float playTime = board->_playTime;
    // Checking the type as well as the pointer matters because the landing frame may already open
    // the second spinner, which would otherwise pass for the first.
    const auto firstSpinning = [board] {
        return board->powerUpSpinner != nullptr && board->spinnerPowerUpType == PowerUpType::destroy;
    };
    // The 2000 frames, a little over 31 s of play, bound a spin that never lands; the type check
    // for the second spin then fails. The condition is tested again after each step because the
    // landing frame may move the clock and run the call.
    for (int frame = 0; frame < 2000 && firstSpinning(); ++frame) {
        board->stepFrame(1.0f / 64.0f);
        if (firstSpinning()) {
            EXPECT_EQ(board->_playTime, playTime);
            EXPECT_EQ(called, 0);
        }
    }
    const PowerUpSlot& left = board->getPowerUpSlots().slots[PowerUpSlots::kLeft];
    EXPECT_EQ(left.type, PowerUpType::destroy);
    EXPECT_TRUE(left.charged);

    // The next grant waits for a settled board, which may be the landing frame itself.
    if (board->powerUpSpinner == nullptr)
        board->stepFrame(1.0f / 64.0f);
    ASSERT_NE(board->powerUpSpinner, nullptr);
    EXPECT_EQ(board->spinnerPowerUpType, PowerUpType::add);
    EXPECT_TRUE(board->pendingPowerUpGrants.empty());
}

// While the reel turns, the box that was charging shows the charge it had reached at the
// box's own size, as its growth drew it, not stretched past the box.
TEST_F(RunFrameTest, TheChargingBoxKeepsItsSizeWhileAPowerUpIsRevealed)
{
    FrameProbe* board = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::SilverI, true));
    open(board);
    Sprite* fill = board->getChargingFill();
    ASSERT_NE(fill, nullptr);
    ASSERT_GT(fill->getScaleX(), 0.0f);
    // At a scale of exactly 1, a fill height set to the bare fraction would equal the fraction of
    // the box's size, and the last check could not tell them apart.
    ASSERT_LT(fill->getScaleX(), 1.0f) << "the box's rest size is not its art's";
    board->_powerUpSlots.shownFraction = 0.75f;
    board->pendingPowerUpGrants = {PowerUpType::add};
    board->stepFrame(1.0f / 64.0f);
    ASSERT_NE(board->powerUpSpinner, nullptr);
    // The horizontal scale is the box's full size, so a box at 0.4 charged to 0.75 must stand 0.3
    // high.
    EXPECT_NEAR(fill->getScaleY(), 0.75f * fill->getScaleX(), 1e-5f);
}

TEST_F(RunFrameTest, GrantsWaitForASettledBoard)
{
    FrameProbe* board = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::SilverI, true));
    open(board);
    board->pendingPowerUpGrants = {PowerUpType::add};
    // One queued refill is enough to make the board unsettled. The queue is emptied before
    // rankedUp is set, so each condition is shown to hold the grant back by itself, and the grant
    // has to survive both frames to spin in the third.
    board->_refillQueue.push_back(ClearTile{board->getTile(0, 0), 0, 0, 0});
    board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->powerUpSpinner, nullptr);
    board->_refillQueue.clear();
    board->rankedUp = true;
    board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->powerUpSpinner, nullptr);
    board->rankedUp = false;
    board->stepFrame(1.0f / 64.0f);
    EXPECT_NE(board->powerUpSpinner, nullptr);
}

// A cloud store of this test's own, initialised, standing in for the application's.
class PushedCloud {
public:
    // Initialisation answers through a callback that writes the local status, so the constructor
    // waits for it before returning. -1 means no answer yet, and only after the wait is the
    // manager made the start-up cloud.
    explicit PushedCloud(const std::string& path)
        : _path(path), _cloud(std::make_unique<SqliteCloudRecordStore>(path))
    {
        int status = -1;
        _cloud.initialize([&status](int value) { status = value; });
        frameUntil([&status] { return status >= 0; });
        setStartUpCloud(&_cloud);
    }
    // Runs before the members are destroyed, so the start-up cloud never points to a dead manager.
    ~PushedCloud() { setStartUpCloud(nullptr); }

    // The slot document the cloud holds once every upload asked for has landed.
    nlohmann::json document(const std::string& fileName)
    {
        // Waits out the uploads, then reads the file through a second store, so the result is what
        // was written and not what the manager remembers. A failed fetch gives a JSON null, which
        // the caller's is_object() check catches.
        frameUntil([this] { return !_cloud.hasUploadInFlight(); });
        SqliteCloudRecordStore store(_path);
        CloudRecordStore::Record record;
        if (store.fetchRecord(iCloudManagerObjC::zoneName, fileName, record) != CloudRecordStore::Error::none)
            return nullptr;
        return CloudSyncManager::documentFromBytes(record.saveData);
    }

private:
    // Updates the scheduler on every pass, so work queued on it can finish during the wait.
    static void frameUntil(const std::function<bool()>& condition)
    {
        tilvan::test::stepUntil(condition, [] { Director::getInstance()->getScheduler()->update(1.0f / 60.0f); });
    }

    std::string _path;
    CloudSyncManager _cloud;
};

// The cooldown runs out while the board is busy: the save waits for the first idle frame,
// writes the run, pushes the slot to the cloud copy and starts the cooldown again.
TEST_F(RunFrameTest, ThePeriodicSaveWaitsForAnIdleBoardAndPushesTheSlot)
{
    PushedCloud cloud(dir / "cloud.sqlite");
    FrameProbe* board = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    open(board);
    board->score = 55;
    board->saveCooldown = 0;
    // rankedUp keeps the pending grant from being taken, so this frame opens no spinner and the
    // board stays busy with the cooldown already at 0.
    board->pendingPowerUpGrants = {PowerUpType::add};
    board->rankedUp = true;
    board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->saveCooldown, 0);
    // The default of -1 lets a run with no saved score pass as not yet saved.
    EXPECT_NE(classicRun().value(SaveKeys::score, -1), 55);

    board->rankedUp = false;
    // The grant has to go as well: with rankedUp lifted it would start a spinner in the next frame
    // and the board would not be idle.
    board->pendingPowerUpGrants.clear();
    board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->saveCooldown, 10);
    EXPECT_EQ(classicRun()[SaveKeys::score], 55);
    const nlohmann::json pushed = cloud.document(GameDataManager::getInstance()->getCurrentSlotFileName());
    ASSERT_TRUE(pushed.is_object());
    EXPECT_EQ(pushed[SaveKeys::classicRun][SaveKeys::score], 55);
}

TEST_F(RunFrameTest, ALevelCompletedWithoutARankUpAnnouncesTheLevel)
{
    const struct {
        GameMode mode;
        Rank rank;
        int specials;
    } cases[]{{GameMode::casual, Rank::SilverI, 9}, {GameMode::classic, Rank::GoldI, 9},
        {GameMode::classic, Rank::Diamond, 9}};
    for (const auto& c : cases) {
        // Each case gets a scene of its own, so rankUps and the named animations start afresh.
        FrameProbe* board = makeScene<FrameProbe>(c.mode, rankSettings(c.rank, true));
        open(board);
        board->specialsCompleted = c.specials;
        board->levelUpPending = true;
        board->stepFrame(1.0f / 64.0f);
        EXPECT_FALSE(board->levelUpPending) << valueOf(c.rank);
        EXPECT_EQ(board->rankUps, 0) << valueOf(c.rank);
        EXPECT_TRUE(heard(111)) << valueOf(c.rank);
        const auto& animations = board->_namedAnimations;
        EXPECT_TRUE(std::any_of(animations.begin(), animations.end(),
            [](const SceneAnimation& a) { return a.name == "levelLabel"; }))
            << valueOf(c.rank);
    }

    // The contrast to the cases above: the same steps on a Bronze II board with two specials
    // completed do reach startRankUp.
    FrameProbe* classic = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    open(classic);
    classic->specialsCompleted = 2;
    classic->levelUpPending = true;
    classic->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(classic->rankUps, 1);
}

TEST_F(RunFrameTest, OnlyABetterScoreIsReportedAndRaisesTheRanksBest)
{
    FrameProbe* board = makeScene<FrameProbe>(GameMode::classic, rankSettings(Rank::BronzeII, true));
    board->rankHighScore = 100;
    // The last submitted score and the rank's best are compared separately: 80 is reported
    // although it leaves the best at 100, 60 changes neither, and 130 raises both.
    board->submitScore(80.0f);
    EXPECT_EQ(board->submittedScore, 80);
    EXPECT_EQ(board->rankHighScore, 100);
    board->submitScore(80.0f);
    board->submitScore(60.0f);
    EXPECT_EQ(board->submittedScore, 80);
    board->submitScore(130.0f);
    EXPECT_EQ(board->submittedScore, 130);
    EXPECT_EQ(board->rankHighScore, 130);
}

} // namespace
} // namespace engine::test
