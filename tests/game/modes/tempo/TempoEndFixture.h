// A tempo run on its own scene, seeded and stepped in 1/64 s frames, with the state of its
// hearts, its end and its refills in reach, and Game Center on a database of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/modes/tempo/TempoFilterSweep.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/PopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/app/GameCenterFixture.h"
#include "tests/game/modes/tempo/TempoRunFixture.h"
#include "tests/support/FrameStep.h"
#include "tests/support/MainThreadQueue.h"

namespace tilvan::test {

// The setters write the scene's fields directly, without the play that would normally lead there,
// and the scene acts on them when it next reads them, usually in a later step.
class TempoEndProbe : public TimeAttackGameScene {
public:
    using BaseGameScene::updateLineIndicators;
    using TimeAttackGameScene::chooseTempoTileTypes;
    using TimeAttackGameScene::makeStatLines;
    using TimeAttackGameScene::showCompletionPopUps;

    // Calls the scene's own update directly, so a test decides exactly how many frames pass.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i)
            update(kFrameStep);
    }
    // Adding 0.5 before the cast rounds to the nearest frame instead of cutting off: at 1/64 s a
    // frame, 0.12 s is 7.68 frames and runs 8.
    void stepSeconds(float seconds) { step(static_cast<int>(seconds / kFrameStep + 0.5f)); }

    // Full hearts first, then the charge of the heart charging.
    void setHearts(int full, int nextCharge)
    {
        // setHearts(1, 40) leaves heart 0 at its goal, heart 1 charging at 40 and heart 2 at 0.
        // With three full hearts the index stays at 2, the last heart, and nextCharge goes unused
        // because a full heart takes its goal.
        _fullHearts = full;
        _heartIndex = std::min(full, 2);
        for (std::size_t i = 0; i < _heartCharge.size(); ++i) {
            const bool isFull = static_cast<int>(i) < full;
            _heartCharge[i] = isFull ? _heartChargeGoal[i] : (static_cast<int>(i) == _heartIndex ? nextCharge : 0);
            // The casts come before the division, since whole numbers would give 0 for every heart
            // short of its goal. A charge of 50 towards 200 shows 0.25 of the fill.
            _heartFills[i]->setClipPct(static_cast<float>(_heartCharge[i]) / static_cast<float>(_heartChargeGoal[i]));
        }
    }
    // Every tile without moves, and the lines' locks shown as a timeout leaves them.
    void lockBoard()
    {
        // The tiles stay in place and keep their types; only their moves go. Empty cells are
        // passed over, and the locks are refreshed once all the tiles have changed.
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column)
                if (ArtifactTile* tile = getTile(row, column))
                    tile->setMoveNumber(0, true, false);
        updateLineIndicators();
    }
    // The cell must hold a tile. The locks are not refreshed here, so a test that looks at them
    // calls updateLineIndicators afterwards.
    void setMoves(int row, int column, int moves) { getTile(row, column)->setMoveNumber(moves, true, false); }
    void setType(int row, int column, TileType type)
    {
        // Puts a new tile in the cell instead of changing the old one. Call setMoves after this
        // and not before, because it acts on the tile that is there at the time.
        ArtifactTile* tile = createTileAt(row, column, type, TileType::none, -1, _newTileSpecialType, false);
        placeTile(tile, row, column, false);
    }
    void setSpecialTileQueue(std::vector<int> kinds) { _specialTileQueue = std::move(kinds); }
    // Raises the flag and nothing more; the end test itself waits for the scene to read it in a
    // later step.
    void requestEndTest() { _gameOverCheckRequested = true; }
    bool endTestRequested() const { return _gameOverCheckRequested; }

    int fullHearts() const { return _fullHearts; }
    int heartIndex() const { return _heartIndex; }
    int heartsUsed() const { return _heartsUsed; }
    // The heart must be a valid index from 0, as the cast would turn a negative one into a huge
    // index.
    int charge(int heart) const { return _heartCharge[static_cast<std::size_t>(heart)]; }
    float fill(int heart) const { return _heartFills[static_cast<std::size_t>(heart)]->clipPct; }
    bool heartBusy() const { return _heartBusy; }
    engine::Sprite* heartOutline(int heart) const { return _heartOutlines[static_cast<std::size_t>(heart)]; }
    bool heartEffectDone() const { return _heartRestorePending; }
    std::size_t pendingSweeps() const { return _tileSweeps.size(); }
    Timer& tempoTimer() { return _tempoTimer; }
    const Timer& slowStart() const { return _slowStartTimer; }
    const Timer& moveSlow() const { return _moveSlowTimer; }
    GameOverOverlay* overlay() const { return _gameOverOverlay; }
    bool runEnded() const { return _runEnded; }
    bool completedRunEnding() const { return _completedRunEnding; }
    bool trackCompleting() const { return _trackCompleting; }
    int bestScore() const { return _bestScore; }
    int boardAllTime() const { return _boardAllTime; }
    int boardWeekly() const { return _boardWeekly; }
    int boardDaily() const { return _boardDaily; }
    PopUpManager* popUps() const { return _popUpManager; }
    // Asks the tween for its value at 1, its end, so this is where the filter is heading and not
    // where it stands now.
    float filterTarget() const { return _filterSweep->tween.peek(1.0f); }
    const Timer& filterTimer() const { return _filterTimer; }
    engine::Node* gridShade() const { return _gridShade; }
    bool completionEffectPending() const { return _completionEffectPending; }

    void setScore(int score) { _score = score; }
    void setLevel(int index, float progressPct)
    {
        // The matches counted towards the level are left as they were; setLevelMatches sets those.
        _levelIndex = index;
        _levelProgressPct = progressPct;
    }
    void setLevelMatches(int matches) { _levelMatches = matches; }
    // As the completion's speed effect reports its end.
    void finishCompletionEffect()
    {
        // The flags go together: the track is completing, its effect is no longer pending but
        // done, and an end test is requested so that the scene looks at them on a later step.
        _trackCompleting = true;
        _completionEffectPending = false;
        _completionEffectDone = true;
        _gameOverCheckRequested = true;
    }
    void setTargetType(TileType type) { _targetType = type; }
    int numberOfTypes() const { return _numberOfTypes; }
    void setNumberOfTypes(int types) { _numberOfTypes = types; }
};

// The seeded run fixture of the frame-loop tests, with Game Center on a database of its own.
class TempoEndTest : public tempo_test::TempoRunTest, public GameCenterFixture {
protected:
    void SetUp() override
    {
        TempoRunTest::SetUp();
        // setInstance hands back the manager it replaces, which is kept so that TearDown can
        // restore it.
        if (!IsSkipped())
            previousBoards = LeaderboardManager::setInstance(manager.get());
    }

    void TearDown() override
    {
        // After a skipped SetUp nothing was swapped and previousBoards is still null, so putting
        // it back would replace the manager in place with null.
        if (!IsSkipped())
            LeaderboardManager::setInstance(previousBoards);
        TempoRunTest::TearDown();
    }

    // A new run on its own scene, as the run fixture makes it but with this probe.
    TempoEndProbe* open(TempoMode mode, TempoTrackType track = TempoTrackType::vesk1)
    {
        // A second open in one test drops the earlier run, so a probe from before must not be used
        // again. The release pairs with the retain below.
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
        }
        scene = engine::Scene::create();
        scene->retain();
        auto* probe = new TempoEndProbe();
        // Until autorelease is called the probe belongs to this function, so a failed init deletes
        // it directly. ADD_FAILURE is used because a fatal ASSERT cannot return from a function
        // that gives back a pointer; the caller checks for null.
        if (!probe->init(mode, track)) {
            delete probe;
            ADD_FAILURE() << "the run did not start";
            return nullptr;
        }
        probe->autorelease();
        scene->addChild(probe);
        return probe;
    }

    nlohmann::json& trackRecord(TempoTrackType track)
    {
        return *GameDataManager::getInstance()->getTrackRecord(getTrackInfo(track).key);
    }
    int trackValue(TempoTrackType track, const std::string& key) { return jsonMemberInt(trackRecord(track), key, 0); }

    // The pop-ups on the run's stack, bottom first, by their class.
    template <class Kind>
    static std::vector<Kind*> popUpsOf(const TempoEndProbe* run)
    {
        // Keeps the stack's order. The cast also accepts classes derived from Kind.
        std::vector<Kind*> found;
        for (PopUp* popUp : run->popUps()->getPopUps())
            if (auto* kind = dynamic_cast<Kind*>(popUp))
                found.push_back(kind);
        return found;
    }

    // The local player's best on the track's board, as a fresh load reads it.
    int loadedBoardValue(TempoTrackType track)
    {
        // The load's answer arrives through the queue, so the value is read after the posted calls
        // have run. Exactly three are expected. The fetch and the read must name the same board
        // and track.
        manager->fetchLeaderboard(7, track);
        EXPECT_EQ(queue.runPosted(3), 3);
        return manager->getLeaderboardValue(7, track);
    }

    // The values reported to a board, oldest first; a load first lets the reports land.
    std::vector<int> submittedScores(TempoTrackType track)
    {
        loadedBoardValue(track);
        std::vector<int> values;
        // Reads through a connection of its own, opened read-only so that looking neither creates
        // nor changes the database. If it does not open, the list is empty, just as for a board
        // without scores.
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT value FROM scores WHERE leaderboard = ?1 ORDER BY rowid", -1, &select, nullptr);
            const std::string id = LeaderboardManager::getTempoLeaderboardId(track);
            // Parameters are numbered from 1 but result columns from 0, hence the 1 here and the 0
            // in sqlite3_column_int.
            sqlite3_bind_text(select, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            while (select != nullptr && sqlite3_step(select) == SQLITE_ROW)
                values.push_back(sqlite3_column_int(select, 0));
            sqlite3_finalize(select);
        }
        // Stands outside the condition because SQLite can hand out a connection even when opening
        // fails, and that one needs closing too. Closing null does nothing.
        sqlite3_close(db);
        return values;
    }

    void clearSubmittedScores()
    {
        // The load lets reports still under way land first; otherwise they could be written after
        // the delete. The delete then empties the boards of all tracks, not just this one's.
        loadedBoardValue(TempoTrackType::vesk1);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(databasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "DELETE FROM scores", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    MainThreadQueue queue;
    LeaderboardManager* previousBoards = nullptr;
};

} // namespace tilvan::test
