/*
 * Exercises the tutorial's game-over rule, power-ups, corner menu, saving, praise, finale and
 * drawing by stepping a probe scene frame by frame and reading its state directly. Except for the
 * corner menu test, each case starts from a board that has come to rest, then either plays real
 * drags or sets the probe's fields to reach a late stage quickly. The outcome is read from the
 * fixture's record of calls to the classic game and the menu, from the slot document held by
 * GameDataManager, or from rendered pixels. Because the finale runs over many frames, those tests
 * wait on a condition with a limit and then run a few extra frames where something must not
 * happen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/RenderTexture.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "engine/ui/RichText.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {
namespace {

// The helpers assume a board of four rows and four columns, with row 0 at the bottom, and step
// indexes that the tests pass in directly.
class TutorialHooksTest : public TutorialTest {
protected:
    // Waits for four things together: the board is ready, no refills are queued, no tile rewrites
    // are pending and nothing is busy. A timeout records a failure but still returns the scene, so
    // the calling test carries on.
    TutorialProbe* settled(int step)
    {
        TutorialProbe* tutorial = make(step);
        EXPECT_TRUE(runUntil(tutorial, [&] {
            return tutorial->boardReady && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty() &&
                   !tutorial->isBusy();
        }));
        // Thirty further frames, about 0.47 s at 1/64 s each, let whatever follows the settling
        // run before a test starts measuring.
        frames(tutorial, 30);
        return tutorial;
    }

    // The board's types, row by row from the bottom, after the line moved by whole cells (up
    // or right).
    static std::vector<std::vector<int>> movedTypes(TutorialProbe* tutorial, MoveDirection axis, int line, int shift)
    {
        std::vector<std::vector<int>> board = types(tutorial);
        // The result is written into a copy while the untouched board is read, since the shifted
        // cells overlap the ones still to be moved.
        std::vector<std::vector<int>> moved = board;
        for (int i = 0; i < 4; ++i) {
            // Cells pushed past the end wrap round: with a shift of 1, index 3 goes to (3 + 1) % 4
            // = 0.
            const auto to = static_cast<std::size_t>((i + shift) % 4);
            const auto at = static_cast<std::size_t>(i);
            const auto fixed = static_cast<std::size_t>(line);
            if (axis == MoveDirection::row)
                moved[fixed][to] = board[fixed][at];
            else
                moved[to][fixed] = board[at][fixed];
        }
        return moved;
    }

    // Looks for three equal neighbours along a row or a column. A run counts only if its type is
    // from 0 to 4, so three cells sharing a value outside that range are no match.
    static bool holdsRun(const std::vector<std::vector<int>>& board)
    {
        auto alike = [&](int row, int column, int dr, int dc) {
            const int type = board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            for (int k = 1; k < 3; ++k)
                if (board[static_cast<std::size_t>(row + k * dr)][static_cast<std::size_t>(column + k * dc)] != type)
                    return false;
            return type >= 0 && type < 5;
        };
        // Here a is the fixed line and b the first cell of the run. A run of three in four cells
        // can start only at 0 or 1, which also keeps b + 2 within the board. Swapping the two
        // arguments checks columns with the same loops.
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 2; ++b)
                if (alike(a, b, 0, 1) || alike(b, a, 1, 0))
                    return true;
        return false;
    }

    // A player's move that makes a match: a line that can move dragged by whole cells from one
    // of its tiles, released, and the board left to settle. False when no move matches.
    bool playAMatch(TutorialProbe* tutorial)
    {
        for (MoveDirection axis : {MoveDirection::row, MoveDirection::column})
            for (int line = 0; line < 4; ++line) {
                if (!tutorial->canMoveLine(axis, line))
                    continue;
                // Shifts 1 to 3 cover every distinct position of a line of four. Because lines
                // wrap, a shift of 3 gives the same board as moving one cell the other way, so no
                // negative drags are tried.
                for (int shift = 1; shift < 4; ++shift) {
                    if (!holdsRun(movedTypes(tutorial, axis, line, shift)))
                        continue;
                    const int row = axis == MoveDirection::row ? line : 0;
                    const int column = axis == MoveDirection::row ? 0 : line;
                    const auto cells = static_cast<float>(shift);
                    // The drag is given in cells, from the line's first tile: a row shift of 2
                    // becomes (2, 0), a column shift of 2 becomes (0, 2).
                    dragFromCell(tutorial, row, column, axis == MoveDirection::row ? Vec2(cells, 0) : Vec2(0, cells));
                    // The result of this wait is not used, so true means that a matching drag was
                    // made, even if the board was still moving when the limit of 600 ran out.
                    runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }, 600);
                    return true;
                }
            }
        return false;
    }

    // The last guided step's banner has run: the closing sequence starts on the next idle
    // frame.
    static void afterLastBanner(TutorialProbe* tutorial)
    {
        // The same key that the played-through test waits for as the sign that the last goal was
        // reached.
        tutorial->shownPrompts["tut_4_finish"] = true;
        tutorial->promptCounter = 2;
        tutorial->snakeMayLeave = true;
        tutorial->stepRequest = true;
    }
};

TEST_F(TutorialHooksTest, TheGameIsOverFromStepOneOnlyWhenNoLineCanMove)
{
    TutorialProbe* tutorial = settled(1);
    EXPECT_FALSE(tutorial->checkGameOver());
    // All sixteen tiles are blocked, so neither a row nor a column is left to move.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            tutorial->rebuildTileBlocked(tutorial->getTile(row, column), -1);
    EXPECT_TRUE(tutorial->checkGameOver());
    // The board stays blocked and only the step changes, which shows that step 0 is exempt
    // whatever the tiles look like.
    tutorial->stepIndex = 0;
    EXPECT_FALSE(tutorial->checkGameOver());
}

TEST_F(TutorialHooksTest, AnEarnedHexagonPowerArrivesAsOneOfTheFirstThreeShapes)
{
    TutorialProbe* tutorial = settled(1);
    std::set<int> seen;
    for (int i = 0; i < 24; ++i) {
        // Read before the power is earned, because this index tells which slot will receive it.
        const int slot = tutorial->getPowerUpSlots().charging;
        tutorial->earnPowerUp(PowerUpType::hexagon);
        const int type = static_cast<int>(tutorial->getPowerUpSlots().slots[static_cast<std::size_t>(slot)].type);
        EXPECT_TRUE(type >= 0 && type <= 2) << type;
        seen.insert(type);
    }
    // A choice stuck on one type would pass the range check above, so at least two different types
    // must turn up in the 24 rounds.
    EXPECT_GE(seen.size(), 2u);
}

TEST_F(TutorialHooksTest, TheCornerMenuOffersHomeOnlyAfterSomeSlotFinishedTheTutorial)
{
    struct Case {
        bool elsewhere;
        std::size_t rows;
    };
    // The order matters: the document written for the second case stays on disk, so the case
    // without it has to run first.
    for (const Case& c : {Case{false, 2}, Case{true, 3}}) {
        if (c.elsewhere) {
            nlohmann::json other = {{SaveKeys::tutorialComplete, true}};
            // The temporary stream closes at the end of this statement, so the document is
            // complete before the scene is made and the completion flag is checked.
            std::ofstream(dir / ("data/" + GameDataManager::getSlotFileName(2))) << other.dump();
        }
        TutorialProbe* tutorial = make(1);
        EXPECT_EQ(tutorial->tutorialCompletedBefore, c.elsewhere);
        tutorial->pushCornerMenu();
        auto* menu = dynamic_cast<MenuPopUp*>(tutorial->_popUpManager->getTopPopUp());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getButtons().size(), c.rows);
        EXPECT_TRUE(menu->isAccessPointHidden());
        tutorial->_popUpManager->popAllPopUps();
    }
}

TEST_F(TutorialHooksTest, SavingWritesTheRunIntoTheSlotDocumentOnly)
{
    TutorialProbe* tutorial = settled(2);
    GameDataManager* data = GameDataManager::getInstance();
    // Drops any run already stored while the board settled, so what is read below comes from the
    // save made here.
    data->slotSave.erase(SaveKeys::tutorialRun);
    tutorial->_undoSlides.clear();
    tutorial->_undoAvailable = false;
    tutorial->clearCounter = 4;
    tutorial->saveGameState();
    // This is a copy of the run, while the later checks hold references into the live document.
    const nlohmann::json run = data->slotSave.value(SaveKeys::tutorialRun, nlohmann::json::object());
    EXPECT_EQ(run.value("index", -1), 2);
    EXPECT_EQ(run.value("score", -1), 0);
    EXPECT_EQ(run.value("clearCounter", -1), 4);
    EXPECT_EQ(run.value("lastClearType", -1), 15);
    EXPECT_TRUE(run.contains("selectedSkin"));
    EXPECT_TRUE(run.contains("movesCompleted"));
    // The fallback is the opposite of the expected value, so a missing member fails the check
    // instead of passing by default. The other reads use the same trick.
    EXPECT_EQ(run.value("undoOkay", true), false);
    EXPECT_FALSE(run.contains("undoMoveI"));
    ASSERT_TRUE(run.contains("grid"));
    EXPECT_EQ(run["grid"].size(), 16u);

    // The third, fourth and fifth values come back as undoMoveI 3, undoMoveJ 1 and undoMoveAmount
    // -2. The negative amount shows that the sign survives saving.
    tutorial->_undoSlides.push_back(MoveRecord{0, 0, 3, 1, -2});
    tutorial->_undoAvailable = true;
    tutorial->saveGameState();
    const nlohmann::json& moved = data->slotSave[SaveKeys::tutorialRun];
    EXPECT_EQ(moved.value("undoMoveI", -1), 3);
    EXPECT_EQ(moved.value("undoMoveJ", -1), 1);
    EXPECT_EQ(moved.value("undoMoveDirection", -1), 0);
    EXPECT_EQ(moved.value("undoMoveAmount", 0), -2);
    EXPECT_EQ(moved.value("undoOkay", false), true);

    // The newest record cannot be undone: the run offers no undo and keeps the members it had.
    tutorial->_undoSlides.push_back(MoveRecord{1, -1, 2, 2, 0});
    tutorial->saveGameState();
    const nlohmann::json& blocked = data->slotSave[SaveKeys::tutorialRun];
    EXPECT_EQ(blocked.value("undoOkay", true), false);
    // The record just pushed carries 2 and 2, so reading 3 and 1 proves that the previous save's
    // members were left alone.
    EXPECT_EQ(blocked.value("undoMoveI", -1), 3);
    EXPECT_EQ(blocked.value("undoMoveJ", -1), 1);
}

TEST_F(TutorialHooksTest, TheMatchThatEmptiesTheBoardBringsThePraiseWhichFadesAtItsEnd)
{
    TutorialProbe* tutorial = settled(1);
    ASSERT_NE(tutorial->getSnake(), nullptr);
    std::vector<ClearTile> all, some;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (tutorial->getTile(row, column)->getTypeOnSide(0) != TileType::empty)
                all.push_back(ClearTile{tutorial->getTile(row, column), row, column, 0});
    // Needs at least three filled tiles on the settled board. These three leave other tiles
    // standing, so the first call must not bring the praise.
    some.assign(all.begin(), all.begin() + 3);
    tutorial->onMatched(TileType::square, some, 0);
    EXPECT_EQ(tutorial->getPraiseNode(), nullptr);
    tutorial->onMatched(TileType::square, all, 0);
    engine::ui::RichText* praise = tutorial->getPraiseNode();
    ASSERT_NE(praise, nullptr);
    EXPECT_FALSE(tutorial->_prompt->isVisible());
    // 1/64 s frames: 47 reach 0.734 s, 55 reach 0.859 s.
    frames(tutorial, 47);
    // Still fully opaque here and fully gone eight frames later, so the whole fade has to fall
    // between 0.734 s and 0.859 s.
    EXPECT_EQ(praise->getOpacity(), 255);
    frames(tutorial, 8);
    EXPECT_EQ(praise->getOpacity(), 0);
    EXPECT_EQ(tutorial->getPraiseNode(), praise) << "kept until the mascot comes in again";
}

TEST_F(TutorialHooksTest, AFirstCompletionHandsOverToTheClassicGame)
{
    TutorialProbe* tutorial = settled(4);
    afterLastBanner(tutorial);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->isFinished(); }, 3000));
    ASSERT_EQ(classicCalls.size(), 1u);
    EXPECT_EQ(classicCalls[0].mode, 0);
    EXPECT_EQ(classicCalls[0].settings.value("fromTutorial", false), true);
    const nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
    EXPECT_EQ(slot.value(SaveKeys::tutorialComplete, false), true);
    EXPECT_EQ(slot[SaveKeys::tutorialRun]["grid"].size(), 16u);
    EXPECT_EQ(menuCalls, 0);
    // More frames after the finish give a repeated hand-over the chance to show itself.
    frames(tutorial, 10);
    EXPECT_EQ(classicCalls.size(), 1u) << "one hand-over";
}

// The last guided step played to its goal; from then on the player touches nothing. The
// banner, the mascot's farewell, the logo, the closing words and the wipe run by themselves
// and hand over to the classic game with the tutorial recorded as done.
TEST_F(TutorialHooksTest, AfterTheLastGoalTheTutorialHandsOverWithNoMoreTouches)
{
    TutorialProbe* tutorial = settled(4);
    int turns = 0;
    // Each turn either plays one match or waits ten frames. The cap of 200 turns ends the loop if
    // the goal is not reached, and the assertion after it then reports the count.
    while (!tutorial->shownPrompts.value("tut_4_finish", false) && turns < 200) {
        // With no match to make, the player waits for the scripted changes still to come.
        if (!playAMatch(tutorial))
            frames(tutorial, 10);
        ++turns;
    }
    ASSERT_TRUE(tutorial->shownPrompts.value("tut_4_finish", false)) << turns << " turns";
    EXPECT_FALSE(tutorial->isFinished());
    // The limit is 64 * 30 = 1920, thirty seconds' worth of 1/64 s frames.
    ASSERT_TRUE(runUntil(tutorial, [&] { return !classicCalls.empty(); }, 64 * 30)) << "no touch after the goal";
    ASSERT_EQ(classicCalls.size(), 1u);
    EXPECT_EQ(classicCalls[0].mode, 0);
    EXPECT_TRUE(classicCalls[0].settings.value("fromTutorial", false));
    EXPECT_TRUE(tutorial->finaleStarted);
    EXPECT_TRUE(tutorial->wipeDone);
    EXPECT_EQ(GameDataManager::getInstance()->slotSave.value(SaveKeys::tutorialComplete, false), true);
}

TEST_F(TutorialHooksTest, AReplayGoesToTheMenuWritingNothing)
{
    TutorialProbe* tutorial = settled(4);
    GameDataManager* data = GameDataManager::getInstance();
    // Set before the copy is taken, so the flag belongs to both sides of the comparison and any
    // other change to the slot document shows up.
    data->slotSave[SaveKeys::tutorialComplete] = true;
    const nlohmann::json before = data->slotSave;
    tutorial->finishTutorial();
    EXPECT_EQ(data->slotSave, before);
    EXPECT_EQ(menuCalls, 1);
    EXPECT_TRUE(classicCalls.empty());
}

TEST_F(TutorialHooksTest, TheHandOverWaitsForDragsRemovalsAndThePraise)
{
    TutorialProbe* tutorial = settled(4);
    afterLastBanner(tutorial);
    // A row the finger holds away from its place holds the finale's end back.
    ArtifactTile* tile = tutorial->getTile(0, 0);
    // The middle of the bottom left cell: half a tile in from the grid's origin both ways. Touches
    // take UI coordinates, so each point is converted before it is given to the finger.
    const Vec2 start = tutorial->_gridRect.origin + Vec2(0.5f, 0.5f) * tutorial->_tileSize;
    Touch finger;
    const Vec2 down = Director::getInstance()->convertToUI(start);
    finger.setTouchInfo(1, down.x, down.y);
    tutorial->tileTouchBegan(tile, &finger);
    // Four tenths of a tile is enough to lift the row into the moving layer, yet short enough for
    // it to slide back on release.
    const Vec2 moved = Director::getInstance()->convertToUI(start + Vec2(0.4f * tutorial->_tileSize, 0));
    finger.setTouchInfo(1, moved.x, moved.y);
    tutorial->tileTouchMoved(tile, &finger);
    ASSERT_GT(tutorial->_movingLineLayer->getChildCount(), 0u) << "the row follows the finger";
    // Waits until the wipe is done and the mascot is hidden, so that the held row is what remains
    // to delay the end.
    ASSERT_TRUE(runUntil(tutorial, [&] {
        return tutorial->wipeDone && tutorial->getSnake()->getState() == Snake::kHidden;
    }, 3000));
    frames(tutorial, 5);
    EXPECT_FALSE(tutorial->isFinished()) << "a drag";
    // Let go short of a cell: the row slides back and nothing moves.
    tutorial->tileTouchEnded(tile, &finger);
    // Queued right after the release with no frame in between, so the hand-over gets no chance to
    // slip through as one hold replaces another. The praise below takes over from the queue in the
    // same way.
    tutorial->_refillQueue.push_back(ClearTile{tutorial->getTile(0, 0), 0, 0, 0});
    frames(tutorial, 5);
    EXPECT_FALSE(tutorial->isFinished()) << "a removal";
    tutorial->_refillQueue.clear();
    tutorial->showPraise("well");
    frames(tutorial, 5);
    EXPECT_FALSE(tutorial->isFinished()) << "the praise";
    // Nothing is cleared by hand this time: the praise has to run out by itself and let the
    // tutorial finish.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->isFinished(); }, 200));
    EXPECT_EQ(classicCalls.size(), 1u);
}

TEST_F(TutorialHooksTest, WithoutTheLogoSheetsTheFinaleStillHandsOver)
{
    // Sheets of those names that hold nothing stand in front of the built ones.
    const std::string blank = dir / "blank/";
    std::filesystem::create_directories(blank + "tilvan-logo");
    for (const char* sheet : {"tilvan-logo/tilvanLogoAnim-0.plist", "tilvan-logo/tilvanLogoAnim-1.plist"})
        std::ofstream(blank + sheet) << "";
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    std::vector<std::string> shadowed = paths;
    // Search paths are tried in order, so the blank folder must come first to hide the real
    // sheets.
    shadowed.insert(shadowed.begin(), blank);
    files->setSearchPaths(shadowed);
    // Lookups already resolved are cached, and without this purge the earlier paths could still be
    // used.
    files->purgeCachedEntries();

    TutorialProbe* tutorial = settled(4);
    afterLastBanner(tutorial);
    const bool finished = runUntil(tutorial, [&] { return tutorial->isFinished(); }, 3000);
    // The paths are put back before the assertion, because a failed ASSERT leaves the test at once
    // and later tests would inherit the blank folder.
    files->setSearchPaths(paths);
    files->purgeCachedEntries();
    ASSERT_TRUE(finished);
    EXPECT_EQ(tutorial->logoSprite, nullptr);
    EXPECT_EQ(classicCalls.size(), 1u);
}

TEST_F(TutorialHooksTest, StepOneShowsPromptBarAndMascotWithItsShadow)
{
    TutorialProbe* tutorial = settled(1);
    Snake* snake = tutorial->getSnake();
    ASSERT_NE(snake, nullptr);
    ASSERT_TRUE(runUntil(tutorial, [&] { return snake->getState() == Snake::kIdle; }));
    frameWithActions(tutorial);
    const Frame frame = drawFrame([&](Renderer* renderer) {
        scene->visit(renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    });
    const Color3B backdrop = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::circle);
    // A tolerance of 2 per channel absorbs rounding in the rendered colours.
    auto isBackdrop = [&](const Pixel& p) {
        return std::abs(p[0] - backdrop.r) <= 2 && std::abs(p[1] - backdrop.g) <= 2 && std::abs(p[2] - backdrop.b) <= 2;
    };
    // Counts the pixels in a box that differ from the backdrop. Parts of the box outside the frame
    // are skipped, so a node partly off screen adds only what can be seen.
    auto inkInside = [&](const Rect& box) {
        int ink = 0;
        for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
            for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && !isBackdrop(frame.fromBottom(x, y)))
                    ++ink;
        return ink;
    };
    ASSERT_TRUE(tutorial->_prompt->isVisible());
    EXPECT_GT(inkInside(tutorial->_prompt->getBoundingBox()), 200) << "the prompt";
    const Vec2 bar = tutorial->getProgressBar()->getPosition();
    // The box is 80 by 6, about 480 pixels, so more than 400 means the bar fills most of it.
    EXPECT_GT(inkInside(Rect(bar.x - 40, bar.y - 3, 80, 6)), 400) << "the bar";

    // The mascot alone, to find where its opaque pixels fall.
    RenderTexture* alone = RenderTexture::create(kWidth, kHeight);
    // Cleared to full transparency, so the alpha of each pixel tells whether the mascot covers it.
    alone->beginWithClearColor(0, 0, 0, 0);
    snake->visit();
    alone->end();
    // The drawing commands are only queued until the renderer runs, so this must come before the
    // texture is read back.
    Director::getInstance()->getRenderer()->render();
    const Image mask = readTexture(alone->getTexture()->getBackendTexture());
    // Where the mascot is opaque and its offset point is bare backdrop in the mascot's
    // absence, the frame shows black at 50/255 over the backdrop.
    auto shade = [](int c) { return c * (255 - 50) / 255; };
    int checked = 0, shadowed = 0, opaque = 0;
    // Every third pixel is sampled both ways. Starting at 60 keeps the point 50 lower inside the
    // frame, and the bound on x does the same for the point 25 to the right.
    for (int y = 60; y < kHeight; y += 3) {
        for (int x = 0; x + 25 < kWidth; x += 3) {
            if (mask.fromBottom(x, y)[3] < 255)
                continue;
            ++opaque;
            const int sx = x + 25, sy = y - 50;
            // Where the mascot itself covers the offset point, even faintly, its own colours would
            // hide the shadow, so that sample is left out.
            if (mask.fromBottom(sx, sy)[3] != 0)
                continue;
            const Pixel p = frame.fromBottom(sx, sy);
            ++checked;
            if (std::abs(p[0] - shade(backdrop.r)) <= 3 && std::abs(p[1] - shade(backdrop.g)) <= 3 &&
                std::abs(p[2] - shade(backdrop.b)) <= 3)
                ++shadowed;
        }
    }
    EXPECT_GT(opaque, 100) << "the mascot is on screen";
    // Guards the ratio below, which would mean little with only a few samples.
    ASSERT_GT(checked, 20);
    // More than 80 percent must match, compared in whole numbers: with 21 checked, 17 are enough
    // (170 > 168) and 16 are not.
    EXPECT_GT(shadowed * 10, checked * 8) << shadowed << " of " << checked;
}

} // namespace
} // namespace engine::test
