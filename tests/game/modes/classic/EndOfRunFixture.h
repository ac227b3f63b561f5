// The classic board with its end-of-run, results, menu and cloud-offer state in reach, the scene
// routes recorded instead of followed, and the cloud pushes sent to a store of the test's own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/app/CloudSyncManager.h"
#include "game/app/LocManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "game/app/SqliteCloudRecordStore.h"
#include "game/board/PowerUp.h"
#include "game/visual/RectangleSprite.h"
#include "game/app/iCloudManagerObjC.h"
#include "game/popups/ABPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/StartUpCloud.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {

// The using-declarations re-export inherited members as public, so a test reads and sets the
// scene's own state rather than a copy. The methods below put that state into a given shape or
// count what it shows.
class EndOfRunScene : public ProbeClassicScene {
public:
    using BaseGameScene::_blockedAttempts;
    using BaseGameScene::_cornerButton;
    using BaseGameScene::_gameOverCheckRequested;
    using BaseGameScene::_matchCounters;
    using BaseGameScene::_moveCount;
    using BaseGameScene::_pendingSkin;
    using BaseGameScene::_powerUpPulseCycling;
    using BaseGameScene::_powerUpPulseTimer;
    using BaseGameScene::_restartStarted;
    using BaseGameScene::_runEnded;
    using BaseGameScene::_saveSlotCurrent;
    using BaseGameScene::_undoAvailable;
    using BaseGameScene::_undoSuppressed;
    using BaseGameScene::_unsplitCount;
    using BaseGameScene::_fourCount;
    using BaseGameScene::updateLineIndicators;
    using ClassicGameScene::armGameOverTutorial;
    using ClassicGameScene::autoChecksEnabled;
    using ClassicGameScene::buildStatLines;
    using ClassicGameScene::classicTutorialStep;
    using ClassicGameScene::cloudSaveDeclined;
    using ClassicGameScene::cloudSavePromptShown;
    using ClassicGameScene::endRunReleased;
    using ClassicGameScene::endRunRequested;
    using ClassicGameScene::gameOverOverlay;
    using ClassicGameScene::lastClearType;
    using ClassicGameScene::levelUpTutorialsCompleted;
    using ClassicGameScene::nextCasualRank;
    using ClassicGameScene::offerNewerCloudSave;
    using ClassicGameScene::onCloudSaveChosen;
    using ClassicGameScene::onCornerRankChosen;
    using ClassicGameScene::onEndRunConfirmed;
    using ClassicGameScene::onLevelSkinApplied;
    using ClassicGameScene::onPlayAgain;
    using ClassicGameScene::onModeAnnouncementAnswered;
    using ClassicGameScene::openCloudSaveChooser;
    using ClassicGameScene::rankButton;
    using ClassicGameScene::rankHighScore;
    using ClassicGameScene::rankPosition;
    using ClassicGameScene::recordRankBests;
    using ClassicGameScene::skinUnlockShown;
    using ClassicGameScene::scorePlusLabel;
    using ClassicGameScene::totalMatches;
    using ClassicGameScene::tutorialIntroPending;
    using ClassicGameScene::tutorialUnsplitCount;

    // Every cell a tile of no moves, blocked both ways: every row and column shows its lock.
    void lockBoard()
    {
        // The type runs along the diagonals, so a tile never shares it with the one beside, above
        // or below: row 1, column 2 gets (1 + 2) % 4 = 3, while its four neighbours get 2 or 0.
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column) {
                ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(),
                    static_cast<TileType>((row + column) % 4), TileType::none, -1, 0, Size(_tileSize, _tileSize), 0,
                    MoveDirection::none, _unit, 5, tileCallbacks());
                // With the anchor at the tile's corner, the position is the corner of the cell:
                // row 2, column 3 stands three tiles right of the grid's origin and two up. Column
                // goes with x and row with y.
                tile->setAnchorPoint(Vec2(0, 0));
                tile->setPosition(Vec2(_gridOrigin.x + column * _tileSize, _gridOrigin.y + row * _tileSize));
                tile->setIndicatorReady(true);
                // The old tile leaves the scene before its grid entry is overwritten. Otherwise it
                // would stay a child under the new one, with the grid no longer pointing to it. An
                // empty cell has nothing to remove.
                if (ArtifactTile* old = _grid[row][column])
                    old->removeFromParent();
                _grid[row][column] = tile;
                addChild(tile, 5);
            }
        // Runs once, after the last cell is replaced, so the locks are worked out from the
        // finished board and not from a mix of old and new tiles.
        updateLineIndicators();
    }

    // One column freed again: seven locked lines.
    void unlockFirstColumn() { _columnTicks.front().front()->setVisible(false); }
    int rowsShown() const { return countShownRowIndicators(); }
    int columnsShown() const { return countShownColumnIndicators(); }
    bool gainBumpDone() const { return gainBump.isDone(); }
    // The rules' slot and its box, as a charge or a use would leave them.
    void setCharged(int slot, bool charged)
    {
        // The charge is held twice, in the rules' slot and in the box on screen, and both must
        // change together or the two would disagree. The box may be missing, and then the slot
        // alone is set. The slot must lie between 0 and PowerUpSlots::kCount - 1.
        _powerUpSlots.slots[static_cast<std::size_t>(slot)].charged = charged;
        if (PowerUp* box = getPowerUpSlot(slot))
            box->charged = charged;
    }
    void chargeSlot(int slot) { setCharged(slot, true); }
    void dischargeAll()
    {
        for (int slot = 0; slot < PowerUpSlots::kCount; ++slot)
            setCharged(slot, false);
    }

    // A scene without a pop-up manager counts as one with no pop-ups. In the same way topAs gives
    // null both when nothing is open and when the top pop-up is of another class.
    int popUpCount() const { return _popUpManager != nullptr ? static_cast<int>(_popUpManager->getPopUps().size()) : 0; }
    template <typename T>
    T* topAs() const
    {
        return _popUpManager != nullptr ? dynamic_cast<T*>(_popUpManager->getTopPopUp()) : nullptr;
    }
    // Frames until the pop-ups that are leaving have gone.
    void stepUntilPopUpsGone(int limit = 200)
    {
        // Needs a pop-up manager. The default limit of 200 frames is 200 / 64 = 3.125 s. Reaching
        // it ends the loop without a failure, so a test that depends on an empty stack checks
        // popUpCount afterwards.
        for (int frame = 0; frame < limit && _popUpManager->hasPopUps(); ++frame)
            stepFrame(1.0f / 64.0f);
    }
};

// Answers a pop-up as a release on its row would.
inline void pressRow(BasicPopUp* popUp, std::size_t index)
{
    // A failed ASSERT leaves this helper but not the test that called it, which runs on with the
    // failure recorded.
    ASSERT_NE(popUp, nullptr);
    ASSERT_LT(index, popUp->getButtons().size());
    RoundedButton* button = popUp->getButtons()[index];
    // The bounding box is in the space of the button's parent, so it is the parent that turns the
    // centre into a world position. A box at (10, 20) of 100 by 40 is released at (60, 40) in that
    // space.
    const Rect box = button->getBoundingBox();
    button->release(false, button->getParent()->localToWorld(Vec2(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2)));
}

// Which scenes the run asked for, instead of building them.
struct RecordedRoutes {
    // Holds each request in the order it came, whereas mode and config keep the values of the
    // latest classic request alone.
    std::vector<std::string> asked;
    GameMode mode = GameMode::classic;
    nlohmann::json config;
    // The lambdas hold this object's address, so it must stay where it was built; the fixture
    // keeps it behind a unique_ptr. Being the last member, the substitution is made after the
    // fields its lambdas write to and destroyed before them.
    SceneRoutes::Substitution substitution{SceneRoutes::Table{
        [this](bool, bool) -> Scene* {
            asked.push_back("menu");
            return nullptr;
        },
        {},
        [this](GameMode m, const nlohmann::json& settings) -> Scene* {
            asked.push_back("classic");
            mode = m;
            config = settings;
            return nullptr;
        },
        {}, {}, {}, {}, {}, {}, {}}};
};

class EndOfRunTest : public ClassicSceneTest {
protected:
    void SetUp() override
    {
        ClassicSceneTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before anything is built on a fixture that is not ready.
        if (IsSkipped())
            return;
        // The manager owns the store, and the test owns the manager. setStartUpCloud receives a
        // plain pointer, which TearDown has to take back.
        cloud = std::make_unique<CloudSyncManager>(std::make_unique<SqliteCloudRecordStore>(dir / "cloud.sqlite"));
        setStartUpCloud(cloud.get());
        routes = std::make_unique<RecordedRoutes>();
    }

    void TearDown() override
    {
        // The order matters: the routes go first, then the start-up pointer is cleared while the
        // manager it names still exists, and the manager itself goes last, after the base
        // teardown. After a skipped SetUp both resets find null and do nothing.
        routes.reset();
        setStartUpCloud(nullptr);
        ClassicSceneTest::TearDown();
        cloud.reset();
    }

    // The cloud's completions reach the test through the scheduler's frames.
    static bool frameUntil(const std::function<bool()>& condition)
    {
        return tilvan::test::stepUntil(condition,
                                       [] { Director::getInstance()->getScheduler()->update(1.0f / 60.0f); });
    }

    void initialiseCloud()
    {
        // -1 stands for no answer yet. Any value from 0 up ends the wait, and 1 is the one the
        // test accepts.
        int status = -1;
        cloud->initialize([&status](int value) { status = value; });
        ASSERT_TRUE(frameUntil([&] { return status >= 0; }));
        ASSERT_EQ(status, 1);
    }

    // Every push asked for so far has reached the store.
    void settleCloud()
    {
        // The loaded document is ignored; what counts is that the load was answered. The wait also
        // asks for no upload in flight, since an answered load alone would not show that the
        // pushes have ended.
        bool answered = false;
        cloud->loadFile("settle", [&answered](const nlohmann::json&) { answered = true; });
        ASSERT_TRUE(frameUntil([&] { return answered && !cloud->hasUploadInFlight(); }));
    }

    nlohmann::json cloudDocument(const std::string& fileName) const
    {
        // Opens a second store on the same database file, so the result is what was written and
        // not what the manager remembers. Call settleCloud first when a push may still be under
        // way. Any fetch error, a missing record included, comes back as a JSON null.
        SqliteCloudRecordStore store(dir / "cloud.sqlite");
        CloudRecordStore::Record record;
        if (store.fetchRecord(iCloudManagerObjC::zoneName, fileName, record) != CloudRecordStore::Error::none)
            return nullptr;
        return CloudSyncManager::documentFromBytes(record.saveData);
    }

    // A settled run of the mode at the rank.
    EndOfRunScene* settledRun(GameMode mode, Rank rank)
    {
        auto* board = makeScene<EndOfRunScene>(mode, rankSettings(rank, true));
        settle(board);
        return board;
    }

    std::unique_ptr<CloudSyncManager> cloud;
    std::unique_ptr<RecordedRoutes> routes;
};

} // namespace engine::test
