// A classic run with a player's hands on it: boards written top row first, laid in place of
// the tiles the refills left, lines slid, power-ups dragged onto the grid, buttons tapped, and
// the frames that go by meanwhile.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Touch.h"
#include "game/board/PowerUp.h"
#include "game/board/ZOrder.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"
#include "game/visual/LevelClearedEffect.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"

namespace engine::test {

inline constexpr float kLessonDt = 1.0f / 64.0f;

class LessonProbe : public RunProbe {
public:
    using BaseGameScene::_effectNodes;
    using BaseGameScene::_grid;
    using BaseGameScene::_gridRect;
    using BaseGameScene::_powerUpBoxSize;
    using BaseGameScene::_powerUpFrames;
    using BaseGameScene::_prompt;
    using BaseGameScene::_snake;
    using BaseGameScene::_snakeBackdrop;
    using BaseGameScene::_undoButton;
    using BaseGameScene::_unit;
    using BaseGameScene::showColouredPrompt;
    using ClassicGameScene::fillRects;
    using ClassicGameScene::fillRectsShown;
    using ClassicGameScene::levelCircles;
    using ClassicGameScene::levelLabel;
    using ClassicGameScene::levelLineNode;
    using ClassicGameScene::levelText;
    using ClassicGameScene::modeLabel;
    using ClassicGameScene::pathTrace;
    using ClassicGameScene::pathTraceNode;
    using ClassicGameScene::rankButton;
    using ClassicGameScene::scoreLabel;
    using ClassicGameScene::scorePlusLabel;
    using ClassicGameScene::shownTutorialStep;
    using ClassicGameScene::specialMarkers;
    using ClassicGameScene::splitTutorialPending;
    using ClassicGameScene::step17Pending;
    using ClassicGameScene::step31Pending;

    // The level counter's sounds, kept rather than played.
    void playMatchCounterSound(int id, float percent) override { counterSounds.emplace_back(id, percent); }

    std::vector<std::pair<int, float>> counterSounds;
};

// Rows 1 to 3 of these boards never line up three down a column, whatever row 0 holds.
inline constexpr const char* kLessonLatin = "0,1,2,3/1,2,3,0/2,3,0,1/3,0,1,2";
// Row 0 slid one cell right matches three: a split tile's right half and two whole tiles.
inline constexpr const char* kLessonUnsplit = "0,1,2,3/1,2,3,0/2,3,0,1/0,0,2,1|0";
// Row 0 slid one cell right lines up three crosses.
inline constexpr const char* kLessonCrosses = "0,1,2,3/1,2,3,0/2,3,0,1/6,6,2,6";
// Row 0 slid one cell right lines up three shapes.
inline constexpr const char* kLessonMatch = "0,1,2,3/1,2,3,0/2,3,0,1/0,0,2,0";

// A player's hands on a run: the frames go by while the board does its work.
class LessonHands {
public:
    explicit LessonHands(LessonProbe* board) : board(board) {}

    // One frame as the game runs it: the scheduler steps the board, its rects and the actions
    // that animate the mascot. Each frame is watched for words under the mascot and the mascot
    // over the goal bar or the tiles.
    void frame()
    {
        Director::getInstance()->getScheduler()->update(step);
        const MascotRoom::Frame seen = watched();
        const auto* snake = seen.snake;
        if (snake != nullptr && (snake->getState() == Snake::kIdle || snake->getState() == Snake::kTalking))
            room.readShadowOnce(seen);
        room.check(seen);
    }

    void wait(float seconds)
    {
        for (int count = 0; count < static_cast<int>(seconds / step); ++count)
            frame();
    }

    bool waitFor(const std::function<bool()>& done, float limit = 30.0f)
    {
        for (int count = 0; count < static_cast<int>(limit / step); ++count) {
            if (done())
                return true;
            frame();
        }
        return done();
    }

    // The mascot, the lesson's words (its prompt, a banner's and the level line's), the level
    // line and the tiles as the player sees them now.
    MascotRoom::Frame watched() const
    {
        MascotRoom::Frame seen;
        seen.scene = board;
        seen.snake = dynamic_cast<Snake*>(board->_snake);
        seen.shadow = dynamic_cast<RenderTexture*>(board->_snakeBackdrop);
        MascotRoom::addDrawnLetters(board->_prompt, board, seen.spoken);
        seen.words = seen.spoken;
        for (TileEffectNode* node : board->_effectNodes)
            if (auto* banner = dynamic_cast<LevelClearedEffect*>(node))
                MascotRoom::addDrawnLetters(banner->getLabel(), board, seen.words);
        if (board->levelText != nullptr && board->levelText->getScale() > 0.0f)
            MascotRoom::addDrawnLetters(board->levelText, board, seen.words);
        seen.bar = MascotRoom::drawnBox(board->levelLineNode, board);
        seen.barShown = seen.bar.size.width > 0;
        seen.grid = board->_gridRect;
        seen.unit = board->_unit;
        seen.hud = hudShown();
        return seen;
    }

    // What the HUD draws now: its read-outs (the level line's label, the level label, the
    // score, the mode, the second phase's count), its rects, the rank badge and the level circles.
    std::vector<Rect> hudShown() const
    {
        std::vector<Rect> parts;
        for (Label* label : {board->levelText, board->levelLabel, board->scoreLabel, board->scorePlusLabel,
                 board->modeLabel, board->specialMarkers[0], board->specialMarkers[1]})
            parts.push_back(MascotRoom::drawnLettersBox(label, board));
        if (SimpleButton* badge = board->rankButton; badge != nullptr && MascotRoom::shownOnScreen(badge))
            parts.push_back(transformRect(Rect(Vec2(), badge->getContentSize()), badge->getAffineTransformToAncestor(board)));
        if (board->fillRectsShown)
            for (FillRect* rect : board->fillRects)
                if (MascotRoom::shownOnScreen(rect)) {
                    const Size size = rect->getScaledSize();
                    parts.push_back(transformRect(Rect(Vec2(-size.width / 2, -size.height / 2), size),
                        rect->getAffineTransformToAncestor(board)));
                }
        for (FillToggle* circle : board->levelCircles)
            if (circle->outline != nullptr && MascotRoom::shownOnScreen(circle->outline))
                parts.push_back(MascotRoom::quadInScene(circle->outline->getQuad(),
                    circle->outline->getAffineTransformToAncestor(board)));
        return parts;
    }

    void waitForStep(int step, float limit = 30.0f)
    {
        EXPECT_TRUE(waitFor([this, step] { return board->shownTutorialStep == step; }, limit))
            << "step " << step << " never came; at " << board->classicTutorialStep;
    }

    void waitUntilIdle()
    {
        EXPECT_TRUE(waitFor([this] { return !board->isBusy() && board->isRefillDone() && board->_tileSweeps.empty() &&
            board->_clearEffects.empty() && board->_rectLineRecords.empty(); }));
    }

    // The tiles a later move needs, put in place of the ones the refills left.
    void lay(const std::string& rowsTopFirst)
    {
        waitUntilIdle();
        const BoardCellGrid rows = boardCells(rowsTopFirst, 3);
        std::vector<ArtifactTile*> old;
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const BoardCell& cell = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                ArtifactTile* tile = board->createTileAt(row, column, static_cast<TileType>(cell.type),
                    static_cast<TileType>(cell.splitType), cell.splitLayout, 0, false);
                tile->setMoveNumber(cell.number, true, false);
                board->addChild(tile, zOrder::tile);
                old.push_back(board->_grid[row][column]);
                board->_grid[row][column] = tile;
            }
        }
        for (ArtifactTile* tile : old)
            tile->disconnect();
        for (ArtifactTile* tile : old)
            tile->removeFromParent();
    }

    // Slides a row by whole cells and lets the board settle.
    void slideRow(int row, int cells)
    {
        waitUntilIdle();
        RunFinger finger(board, row, 0);
        frame();
        finger.moveBy(static_cast<float>(cells), 0.0f);
        frame();
        finger.release();
        waitUntilIdle();
    }

    // Picks the box up, holds it a moment over the grid and lets go over the cell.
    void usePowerUp(int slot, int row, int column)
    {
        waitUntilIdle();
        PowerUp* box = board->getPowerUpSlot(slot);
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->charged) << "slot " << slot;
        Touch touch;
        put(touch, box->getPosition());
        ASSERT_TRUE(board->sceneTouchBegan(&touch, nullptr));
        wait(0.25f);
        const Vec2 cell = board->_gridRect.origin +
            Vec2((static_cast<float>(column) + 0.5f) * board->_tileSize, (static_cast<float>(row) + 0.5f) * board->_tileSize);
        put(touch, cell - Vec2(0.0f, board->_powerUpBoxSize));
        board->sceneTouchMoved(&touch, nullptr);
        wait(0.25f);
        board->sceneTouchEnded(&touch, nullptr);
        waitUntilIdle();
    }

    // A cell whose tile the power-up in the slot would change.
    void usePowerUpOnAnotherShape(int slot)
    {
        const PowerUp* box = board->getPowerUpSlot(slot);
        ASSERT_NE(box, nullptr);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (static_cast<int>(board->getTile(row, column)->getTypeOnSide(1)) != static_cast<int>(box->type)) {
                    usePowerUp(slot, row, column);
                    return;
                }
        FAIL() << "no tile of another shape";
    }

    static void tap(SimpleButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        button->press(false);
        button->release(false);
    }

    LessonProbe* board;
    MascotRoom room;
    // The game time each frame takes: longer where only where things end up matters.
    float step = kLessonDt;

private:
    static void put(Touch& touch, const Vec2& at)
    {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        touch.setTouchInfo(1, view.x, view.y);
    }
};

class ClassicLessonTest : public ClassicRunTest {
protected:
    // A run of the mode at the rank: a new one without a grid, else the saved run on that board,
    // with what the record adds.
    template <typename Probe = LessonProbe>
    Probe* startRun(GameMode mode, Rank rank, const char* grid,
        const std::function<void(nlohmann::json&)>& record = nullptr)
    {
        if (grid != nullptr) {
            nlohmann::json run = savedRun(kF1, rank);
            run[SaveKeys::grid] = savedGrid(grid, 3);
            if (record)
                record(run);
            slot()[mode == GameMode::casual ? SaveKeys::casualRun : SaveKeys::classicRun] = run;
            if (mode == GameMode::classic)
                RankData::setSavedRank(valueOf(rank));
        }
        // On stage, as in the game: the scheduler steps what is running.
        Probe* board = makeScene<Probe>(mode, rankSettings(rank, grid == nullptr));
        board->onEnter();
        return board;
    }

    // A player who has started nothing yet: no saved run, no statistics.
    void freshPlayer()
    {
        if (scene != nullptr) {
            scene->removeAllChildren();
            scene->release();
            scene = nullptr;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        RankData::destroyInstance();
        GameDataManager::destroyInstance();
        std::filesystem::remove_all(dir / "data");
        std::filesystem::create_directories(dir / "data");
        GameDataManager::getInstance()->loadSlotSave();
    }

    // The steps shown, in order, with the lesson's steps among them.
    static bool showedInOrder(const std::vector<int>& shown, const std::vector<int>& wanted)
    {
        auto at = shown.begin();
        for (int step : wanted) {
            at = std::find(at, shown.end(), step);
            if (at == shown.end())
                return false;
            ++at;
        }
        return true;
    }
};

} // namespace engine::test
