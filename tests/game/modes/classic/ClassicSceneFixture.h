// A classic board on the built art with a save slot of its own, a Game Center stand-in that
// keeps the achievements reported, and access to the scene's state.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "game/app/GameCenterService.h"
#include "game/app/LeaderboardManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/RankData.h"
#include "game/modes/classic/ClassicGameScene.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/FillRect.h"
#include "tests/game/board/BoardSceneTest.h"

namespace engine::test {

// Signed in, answering at once, keeping what was reported.
class RecordingGameCenter : public GameCenterService {
public:
    // Calls back before returning, as the other requests do, so a test never has to wait for an
    // answer.
    void authenticate(AuthenticateHandler handler) override { handler(true); }
    bool isAuthenticated() const override { return true; }
    void loadPlayerScores(const std::string&, TimeScope, ScoresCompletion completion) override { completion({}, ""); }
    void reportScore(const std::string&, int, Completion completion) override
    {
        // A score may be reported without a completion, so it is tested before the call.
        if (completion)
            completion("");
    }
    void reportAchievement(const std::string& identifier, double, AchievementCompletion completion) override
    {
        // Stored before the completion runs and whatever the progress value is; an identifier
        // reported twice is listed twice.
        achievements.push_back(identifier);
        completion("", false, "");
    }
    void resetAchievements(Completion completion) override { completion(""); }
    void loadOverview(OverviewCompletion completion) override { completion({}, {}); }

    // Matches the end of an identifier, so tests need not spell out its prefix. The length is
    // compared first because the sizes are unsigned: an identifier shorter than the suffix would
    // make the subtraction wrap round to a huge position.
    bool reported(const std::string& suffix) const
    {
        for (const std::string& id : achievements)
            if (id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        return false;
    }

    std::vector<std::string> achievements;
};

// The classic scene with its state in reach.
class ProbeClassicScene : public ClassicGameScene {
public:
    using BaseGameScene::_chainPasses;
    using BaseGameScene::_chainRuns;
    using BaseGameScene::_clearEffects;
    using BaseGameScene::_effectNodes;
    using BaseGameScene::_matchCounters;
    using BaseGameScene::_openingDropQueue;
    using BaseGameScene::_pendingTiles;
    using BaseGameScene::_powerUpSlots;
    using BaseGameScene::_rectLineRecords;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_tileSweeps;
    using ClassicGameScene::bag;
    using ClassicGameScene::breatherBag;
    using ClassicGameScene::casualRank;
    using ClassicGameScene::clearCounter;
    using ClassicGameScene::clearInSecondPhase;
    using ClassicGameScene::clearRectCounter;
    using ClassicGameScene::clearsToNextSpecial;
    using ClassicGameScene::fillRects;
    using ClassicGameScene::fillRectsShown;
    using ClassicGameScene::forceSave;
    using ClassicGameScene::levelCircles;
    using ClassicGameScene::levelClearedDelay;
    using ClassicGameScene::levelLabel;
    using ClassicGameScene::levelUpPending;
    using ClassicGameScene::nextFillRect;
    using ClassicGameScene::onRankButtonReleased;
    using ClassicGameScene::onRectLineSpecialReachedGoal;
    using ClassicGameScene::pendingPowerUpGrants;
    using ClassicGameScene::placeRectLineFill;
    using ClassicGameScene::playRankUpEffects;
    using ClassicGameScene::rankedUp;
    using ClassicGameScene::rectSpecialTile;
    using ClassicGameScene::rectsFillRequests;
    using ClassicGameScene::score;
    using ClassicGameScene::specialMarkers;
    using ClassicGameScene::specialReady;
    using ClassicGameScene::specialsCompleted;
    using ClassicGameScene::startingLevel;
    using ClassicGameScene::showTutorialStep;
    using ClassicGameScene::takeTileKind;

    void saveGameState() override
    {
        // Counts requests, including those that the scene then holds back, such as during a
        // level-up.
        ++saves;
        ClassicGameScene::saveGameState();
    }

    // Stands for the rank-up celebration unless a test asks for the real one.
    void startRankUp() override
    {
        // Counted in both cases, so a test can check that a rank-up was called for without playing
        // it.
        ++rankUps;
        if (realRankUp)
            ClassicGameScene::startRankUp();
    }

    // The scene is not on a running director here, so the rects' own updates are stepped by hand.
    void stepFrame(float dt)
    {
        // The scene goes first, so rects that it adds in this frame are stepped as well.
        update(dt);
        for (FillRect* rect : fillRects)
            rect->update(dt);
    }
    PopUpManager* popUps() const { return _popUpManager; }
    // The opening drop and later refills have a timer each; the board is at rest only when both
    // have run out.
    bool isRefillDone() const { return _refillDoneTimer.isDone() && _openingDoneTimer.isDone(); }

    bool isPowerUpFrameShown() const { return _powerUpFrameContainer != nullptr && _powerUpFrameContainer->isVisible(); }

    int saves = 0;
    int rankUps = 0;
    // Has to be set before the rank-up is triggered, as it is read at that moment.
    bool realRankUp = false;
};

// A level played on the classic board that is not the player's run.
class GuestClassicScene : public ProbeClassicScene {
public:
    // The scene asks this before touching the player's record; with false, opening the board adds
    // nothing to the rank's run count.
    bool ownsRunRecord() const override { return false; }
};

// Holds one scene at a time and swaps in a leaderboard manager of its own for the length of a
// test. A test builds its board with makeScene(), plays frames through stepFrame() or settle(),
// and reads the results from the board, the slot or gameCenter.
class ClassicSceneTest : public BoardSceneTest {
protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        // A skip in the base SetUp() only leaves that function, so it has to be checked here. The
        // leaderboard then stays null, which tells TearDown() that there is nothing to undo.
        if (IsSkipped())
            return;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay-common.plist");
        // Dropped before and after each test, so rank data is built afresh and nothing carries
        // over.
        RankData::destroyInstance();
        gameCenter = std::make_shared<RecordingGameCenter>();
        leaderboard = std::make_unique<LeaderboardManager>(gameCenter);
        // Setting the instance hands back the one it replaces, kept so that TearDown() can put it
        // back.
        previousLeaderboard = LeaderboardManager::setInstance(leaderboard.get());
    }

    void TearDown() override
    {
        if (leaderboard != nullptr) {
            if (scene != nullptr) {
                // The order matters: the scene goes first, then the pool lets go of nodes that are
                // still waiting for release, and only then is the old leaderboard put back. Nodes
                // that use the manager while being destroyed still find the one they ran with.
                scene->removeAllChildren();
                scene->release();
                scene = nullptr;
            }
            PoolManager::getInstance()->getCurrentPool()->clear();
            LeaderboardManager::setInstance(previousLeaderboard);
        }
        RankData::destroyInstance();
        BoardSceneTest::TearDown();
    }

    // Builds a board of the wanted probe type and puts it in a new scene. The returned pointer
    // does not own the board: the scene does, and the next call takes that scene apart, so earlier
    // boards must not be used afterwards.
    template <typename Probe = ProbeClassicScene>
    Probe* makeScene(GameMode mode, const nlohmann::json& config)
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        // create() returns an autoreleased object; the extra reference keeps the scene until it is
        // released here or in TearDown().
        scene->retain();
        auto* made = new Probe();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(made->init(mode, config));
        // Gives up the reference from new; after addChild() the scene's reference keeps the board
        // alive.
        made->autorelease();
        scene->addChild(made);
        return made;
    }

    static nlohmann::json rankSettings(Rank rank, bool newGame)
    {
        return makeRankGameSettings(rank, newGame);
    }

    // A reference to the live document, so assigning through it changes what the next scene reads.
    static nlohmann::json& slot() { return GameDataManager::getInstance()->slotSave; }
    static int stat(const std::string& name) { return GameDataManager::getInstance()->getPlayerStat(name); }
    static void setStat(const std::string& name, int value)
    {
        (*GameDataManager::getInstance()->getPlayerStats())[name] = value;
    }

    // Frames until the opening drop and every refill have settled.
    static void settle(ProbeClassicScene* board)
    {
        // Several signs are checked because one can be quiet while another is still at work, such
        // as a rect fill requested between two sweeps. The limit of 900 frames is about 14
        // seconds; reaching it returns without a failure, so the test's own checks have to catch a
        // board that never rests.
        for (int frame = 0; frame < 900 && (board->isBusy() || !board->_tileSweeps.empty() ||
                                               !board->_clearEffects.empty() || !board->_rectLineRecords.empty() ||
                                               !board->isRefillDone() || board->rectsFillRequests > 0);
             ++frame)
            board->stepFrame(1.0f / 64.0f);
    }

    // Shared with the leaderboard manager, so tests can read the reported achievements while the
    // manager reports to it.
    std::shared_ptr<RecordingGameCenter> gameCenter;
    std::unique_ptr<LeaderboardManager> leaderboard;
    LeaderboardManager* previousLeaderboard = nullptr;
};

} // namespace engine::test
