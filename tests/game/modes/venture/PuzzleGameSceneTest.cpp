/*
 * These tests play small boards in a real puzzle scene and check the counted moves, the stars, the
 * stored results, the pop-ups and the drawn picture. A board is text with its top row first, so
 * the fourth line is row 0; 5 is an empty cell, and the m3 and m2 lines give the most moves for
 * three and for two stars. Most tests write such a text as a downloaded puzzle, start the scene on
 * it, slide lines and let the board settle before they look. Results and the last puzzle played
 * live in the save slot, so tests set the stored values they depend on first.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventTouch.h"
#include "game/data/GameDataManager.h"
#include "game/modes/venture/PuzzleGameScene.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/popups/PuzzleCompletedPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/FrameCapture.h"
#include "tests/game/modes/venture/PuzzleSceneFixture.h"

namespace engine::test {
namespace {

// Row 0 holds 0,0,_,0: sliding it one cell right makes the run that empties the board.
constexpr const char* kPuzzleOneMove = "5,5,5,5\n5,5,5,5\n5,5,5,5\n0,0,5,0\nm3,1\nm2,3\n";

// The order of the fields matters, since the cases below fill them by position: {2, 0, 9, 0, 2} is
// status 2 with 9 moves and 2 stars. Empty braces stand for a puzzle with nothing stored.
struct PuzzleRecord {
    int status = 0, prevStatus = 0, moves = 0, seconds = 0, stars = 0;
};

PuzzleRecord puzzleRecordOf(int pack, int index)
{
    PuzzleRecord r;
    GameDataManager::getInstance()->getPuzzleResult(pack, index, r.status, r.prevStatus, r.moves, r.seconds, r.stars);
    return r;
}

// Gives null when the top pop-up is of another type, so callers assert on the result before they
// use it.
template <typename T>
T* puzzleTopPopUp(PuzzleGameScene* puzzle)
{
    return dynamic_cast<T*>(puzzle->getPopUpManager()->getTopPopUp());
}

class PuzzleGameSceneTest : public PuzzleSceneTest {
protected:
    // A board of the test's own, played as the downloaded copy of pack 0, puzzle 0.
    PuzzleGameScene* startBoard(const std::string& text, int pack = 0, int index = 0)
    {
        // The file has to be there before the scene starts. The last argument of start makes the
        // scene prefer this copy over the resource; a text that is out of format would be passed
        // over and the resource played instead.
        writeData(GameDataManager::puzzleFileName(pack, index), text);
        PuzzleGameScene* puzzle = start(pack, index, false, false, false, true);
        settle(puzzle);
        return puzzle;
    }
};

TEST_F(PuzzleGameSceneTest, TheStarsAndTheLimitFollowTheCountedMoves)
{
    PuzzleGameScene* puzzle = startBoard("5,5,5,5\n5,5,5,5\n5,5,5,5\n0,1,2,3\nm3,4\nm2,6\n");
    ASSERT_NE(puzzle, nullptr);
    // With m3,4 and m2,6 the label names the limit of the next star to lose: 4 up to the fourth
    // move, 6 for the fifth and sixth, and nothing from the seventh on, when one star is left.
    EXPECT_EQ(puzzle->getStarLimitLabel()->getString(), "4");
    const struct {
        int moves;
        bool secondStar, thirdStar, limitShown;
        const char* limit;
    } cases[] = {
        {4, true, true, true, "4"},
        {5, true, false, true, "6"},
        {6, true, false, true, "6"},
        {7, false, false, false, nullptr},
    };
    // Carried over from case to case, so the cases must stand in rising order of moves: the second
    // adds one move to the four of the first.
    int counted = 0;
    for (const auto& c : cases) {
        while (counted < c.moves) {
            puzzle->countMove(true, false);
            ++counted;
        }
        // With false as its first argument the call adds no move, as the label check below shows,
        // yet the stars and the limit must still stand as they did.
        puzzle->countMove(false, false);
        SCOPED_TRACE(c.moves);
        EXPECT_EQ(puzzle->getMovesLabel()->getString(), std::to_string(c.moves));
        EXPECT_TRUE(puzzle->getStarFill(0)->isVisible());
        EXPECT_EQ(puzzle->getStarFill(1)->isVisible(), c.secondStar);
        EXPECT_EQ(puzzle->getStarFill(2)->isVisible(), c.thirdStar);
        EXPECT_EQ(puzzle->getStarLimitLabel()->isVisible(), c.limitShown);
        if (c.limit != nullptr) {
            EXPECT_EQ(puzzle->getStarLimitLabel()->getString(), c.limit);
        }
        // The outlines stay visible when a star is lost; it is the fill that goes.
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(puzzle->getStarOutline(i)->isVisible());
    }
}

TEST_F(PuzzleGameSceneTest, WithoutLimitsTheFirstCountedMoveLeavesOneStarAndLinesOfEmptyTilesCountNothing)
{
    // Without m lines both limits are 0, so the label starts at "0" and the first counted move is
    // already past both.
    PuzzleGameScene* puzzle = startBoard("5,5,5,5\n5,5,5,5\n1,5,5,5\n0,0,5,0\n");
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->getTwoStarMoves(), 0);
    EXPECT_EQ(puzzle->getStarLimitLabel()->getString(), "0");
    EXPECT_TRUE(puzzle->getStarLimitLabel()->isVisible());

    // Row 3 is the top line of the text and holds only empty cells, so sliding it leaves the count
    // at 0.
    slide(puzzle, true, 3, 1);
    settle(puzzle);
    EXPECT_EQ(puzzle->getNetMoveCount(), 0);
    EXPECT_EQ(puzzle->getMovesLabel()->getString(), "0");

    // Column 0 holds two tiles, so this slide counts. It makes no run, and the board stays in play
    // with one star.
    slide(puzzle, false, 0, 1);
    settle(puzzle);
    EXPECT_EQ(puzzle->getNetMoveCount(), 1);
    EXPECT_FALSE(puzzle->getStarLimitLabel()->isVisible());
    EXPECT_FALSE(puzzle->getStarFill(1)->isVisible());
    EXPECT_FALSE(puzzle->getStarFill(2)->isVisible());
    EXPECT_EQ(PuzzleGameScene::starsFor(1, 0, 0), 1);
}

TEST_F(PuzzleGameSceneTest, ASolveStoresABetterResultOpensTheNextPuzzleAndShowsTheResults)
{
    // The limits are 1 and 3 moves, so a solve without detours earns three stars and one after two
    // detours, on move 3, earns two. The third case solves in 3 moves against a stored 9 with the
    // same two stars, and the stored record stays: more stars replace a result, fewer moves alone
    // do not. The next puzzle after 0-8 is 1-0, and after 1-8 it is 1-0 again, whose status 2 must
    // not fall back to 1.
    const struct {
        int pack, index;
        PuzzleRecord stored;
        PuzzleRecord nextStored;
        int detours;  // counted moves before the solving one
        PuzzleRecord expected;
        int nextPack, nextIndex;
        int nextStatus;
    } cases[] = {
        {0, 2, {}, {}, 0, {2, 0, 1, 0, 3}, 0, 3, 1},
        {0, 8, {}, {}, 2, {2, 0, 3, 0, 2}, 1, 0, 1},
        {1, 8, {2, 0, 9, 0, 2}, {2, 0, 4, 0, 1}, 2, {2, 0, 9, 0, 2}, 1, 0, 2},
        {1, 4, {2, 0, 7, 0, 1}, {}, 0, {2, 0, 1, 0, 3}, 1, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pack << "-" << c.index);
        auto* data = GameDataManager::getInstance();
        data->setPuzzleResult(c.pack, c.index, c.stored.status, c.stored.moves, c.stored.seconds, c.stored.stars);
        // The next puzzle's record is set as well, so that what an earlier case left there cannot
        // pass for the opening under test.
        data->setPuzzleResult(c.nextPack, c.nextIndex, c.nextStored.status, c.nextStored.moves, 0,
            c.nextStored.stars);
        PuzzleGameScene* puzzle = startBoard(kPuzzleOneMove, c.pack, c.index);
        ASSERT_NE(puzzle, nullptr);
        EXPECT_EQ(slot()["lastPuzzlePack"], c.pack);
        for (int detour = 0; detour < c.detours; ++detour) {
            // The first detour moves column 0 one cell on and the second moves it back. Both count
            // as moves, but the board is as it was, so the solving slide still works; the detours
            // must therefore come in pairs.
            slide(puzzle, false, 0, detour == 0 ? 1 : -1);
            settle(puzzle);
        }
        // The slide wraps round: 0,0,_,0 becomes 0,0,0,_ as the last tile enters at column 0.
        slide(puzzle, true, 0, 1);
        settle(puzzle);
        EXPECT_EQ(presentTiles(puzzle), 0);
        const PuzzleRecord now = puzzleRecordOf(c.pack, c.index);
        EXPECT_EQ(now.status, c.expected.status);
        EXPECT_EQ(now.moves, c.expected.moves);
        EXPECT_EQ(now.seconds, 0);
        EXPECT_EQ(now.stars, c.expected.stars);
        EXPECT_EQ(puzzleRecordOf(c.nextPack, c.nextIndex).status, c.nextStatus);
        EXPECT_EQ(slot()["lastPuzzlePack"], c.nextPack);
        EXPECT_EQ(slot()["lastPuzzleIndex"], c.nextIndex);
        auto* card = puzzleTopPopUp<PuzzleCompletedPopUp>(puzzle);
        ASSERT_NE(card, nullptr);
        // The card shows the moves of this solve, even when the stored record keeps an older
        // count.
        EXPECT_EQ(card->getMovesLabel()->getString(), std::to_string(c.detours + 1));
        const std::vector<PopUp*>& stack = puzzle->getPopUpManager()->getPopUps();
        // The menu lies below and is modal, the card lies on top and is not, so closing the card
        // leaves the player on the menu.
        ASSERT_EQ(stack.size(), 2u);
        EXPECT_NE(dynamic_cast<PuzzleMenuPopUp*>(stack[0]), nullptr);
        EXPECT_TRUE(stack[0]->isModalPopUp());
        EXPECT_FALSE(card->isModalPopUp());
    }
}

// A board emptied while a pop-up is open is neither stuck nor lost: it completes, once, when
// the pop-ups have gone.
TEST_F(PuzzleGameSceneTest, ABoardEmptiedUnderAPopUpCompletesOnceThePopUpsClose)
{
    PuzzleGameScene* puzzle = startBoard(kPuzzleOneMove);
    ASSERT_NE(puzzle, nullptr);
    slide(puzzle, true, 0, 1);
    // Stepping frame by frame stops at the first frame without tiles, before the scene has
    // completed the puzzle; settling here would let the completion run before the pop-up is open.
    // The bound of 200 ends the loop if the run never clears.
    for (int i = 0; i < 200 && presentTiles(puzzle) > 0; ++i)
        frame();
    ASSERT_EQ(presentTiles(puzzle), 0);
    auto* notice = new InfoPopUp();
    ASSERT_TRUE(notice->init(SkinType::tilvan1, "a", "b", "c", [] {}));
    notice->autorelease();
    puzzle->getPopUpManager()->pushPopUp(notice, 0);
    // Called by hand to bring the scene to the point where it judges the board while the pop-up is
    // still open. Status 0 after forty frames shows that the completion waits.
    puzzle->onFillNewTilesComplete();
    EXPECT_FALSE(puzzle->checkGameOver());
    frames(40);
    EXPECT_EQ(puzzleRecordOf(0, 0).status, 0);
    EXPECT_FALSE(puzzle->isGameOverShown());

    puzzle->getPopUpManager()->popPopUp();
    frames(120);
    EXPECT_EQ(puzzleRecordOf(0, 0).status, 2);
    // Counts through the whole stack and not just its top, so a second card lying under the first
    // would be found.
    int cards = 0;
    for (PopUp* shown : puzzle->getPopUpManager()->getPopUps())
        cards += dynamic_cast<PuzzleCompletedPopUp*>(shown) != nullptr ? 1 : 0;
    EXPECT_EQ(cards, 1);
    EXPECT_FALSE(puzzle->isGameOverShown());
}

TEST_F(PuzzleGameSceneTest, TheStuckTestWantsTilesThatCanStillMakeARun)
{
    // An empty board is not stuck, one or two tiles are, and three tiles are not even when their
    // types differ. With ":-1" on all three tiles the board is stuck, but one tile without it is
    // enough to go on, and three tiles marked ":0h" may go on too.
    const struct {
        const char* row0;
        bool stuck;
    } cases[] = {
        {"5,5,5,5", false},
        {"0,5,5,5", true},
        {"0,5,5,1", true},
        {"0,5,1,2", false},
        {"0:-1,1:-1,2:-1,5", true},
        {"0:-1,1,2:-1,5", false},
        {"0:0h,1:0h,2:0h,5", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row0);
        PuzzleGameScene* puzzle = startBoard(std::string("5,5,5,5\n5,5,5,5\n5,5,5,5\n") + c.row0 + "\n");
        ASSERT_NE(puzzle, nullptr);
        EXPECT_EQ(puzzle->checkGameOver(), c.stuck);
    }
}

TEST_F(PuzzleGameSceneTest, AStuckBoardShadesUnderAFingerOnTheGridAndATapThereRestarts)
{
    // Two tiles can never make a run of three, so the first slide that settles brings up the
    // game-over state. Puzzle 5 is used so that the restart can be told from a start at the
    // default index 0.
    PuzzleGameScene* puzzle = startBoard("5,5,5,5\n5,5,5,5\n5,5,5,5\n0,1,5,5\nm3,1\nm2,2\n", 0, 5);
    ASSERT_NE(puzzle, nullptr);
    slide(puzzle, true, 0, 1);
    settle(puzzle);
    ASSERT_TRUE(puzzle->isGameOverShown());

    const Rect grid = puzzle->getGridRect();
    const Vec2 inside = grid.origin + Vec2(grid.size.width / 2, grid.size.height / 2);
    // Forty units above the top edge of the grid, at the same x, so that only the height takes the
    // finger off it.
    const Vec2 outside = grid.origin + Vec2(grid.size.width / 2, grid.size.height + 40.0f);
    Touch touch;
    put(touch, inside);
    touch.setTouchInfo(1, touch.getLocationInView().x, touch.getLocationInView().y);
    EXPECT_TRUE(puzzle->sceneTouchBegan(&touch, nullptr));
    frame();
    // The shade is at about nine tenths of 255 with the finger on the grid and about three
    // quarters once it has left.
    EXPECT_EQ(puzzle->getGameOverShade()->getOpacity(), 229);
    put(touch, outside);
    puzzle->sceneTouchMoved(&touch, nullptr);
    frame();
    EXPECT_EQ(puzzle->getGameOverShade()->getOpacity(), 191);
    // A release outside the grid gives the restart up: after a turn the same scene is still
    // running.
    puzzle->sceneTouchEnded(&touch, nullptr);
    turn();
    EXPECT_EQ(running(), puzzle);

    Touch tap;
    put(tap, inside);
    tap.setTouchInfo(2, tap.getLocationInView().x, tap.getLocationInView().y);
    EXPECT_TRUE(puzzle->sceneTouchBegan(&tap, nullptr));
    puzzle->sceneTouchEnded(&tap, nullptr);
    // The scene is replaced in the director's turn, not within the touch call, so the running
    // scene is read after it.
    turn();
    PuzzleGameScene* again = running();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, puzzle);
    EXPECT_EQ(again->getPuzzleIndex(), 5);
}

// After a download the mode reopens on an empty board: the modal menu with the pack pager
// over it, on the last pack played, which the explore selector then opens on too.
TEST_F(PuzzleGameSceneTest, ThePackSelectionFormOpensTheMenuAndThePagerAtOnce)
{
    // The two slots start on different packs, so the test can see that the last pack played wins
    // and that the explore selection, set to 0, is moved to 1.
    slot()["lastPuzzlePack"] = 1;
    slot()["selectedExplorePack"] = 0;
    PuzzleGameScene* puzzle = start(0, 0, true, false, false, true);
    ASSERT_NE(puzzle, nullptr);
    EXPECT_TRUE(puzzle->isPuzzleLoaded());
    EXPECT_EQ(slot()["lastPuzzlePack"], 1);
    // The title counts from one, so pack 0, puzzle 0 reads "1-1", while the pager's page names
    // count from zero.
    EXPECT_EQ(puzzle->getTitleLabel()->getString(), "1-1");
    const std::vector<PopUp*>& stack = puzzle->getPopUpManager()->getPopUps();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_NE(dynamic_cast<PuzzleMenuPopUp*>(stack[0]), nullptr);
    EXPECT_TRUE(stack[0]->isModalPopUp());
    auto* selector = dynamic_cast<VenturePackSelectPopUp*>(stack[1]);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getCurrentPage()->getName(), "PuzzlePack 1");
    EXPECT_EQ(slot()["selectedExplorePack"], 1);
    frames(60);
    // Sixty frames would be time enough for tiles to appear. None do, and no puzzle file has been
    // read, though the scene calls itself loaded.
    EXPECT_EQ(presentTiles(puzzle), 0);
    EXPECT_TRUE(puzzle->getPuzzleFile().empty());
    puzzle->getPopUpManager()->pushPackSelect(false);
    auto* explore = dynamic_cast<VenturePackSelectPopUp*>(puzzle->getPopUpManager()->getTopPopUp());
    ASSERT_NE(explore, nullptr);
    EXPECT_EQ(explore->getCurrentPage()->getName(), "PuzzlePack 1");

    // The corner opens the same menu, which a back gesture may close.
    PuzzleGameScene* playing = start(0, 0);
    settle(playing);
    playing->cornerPressed();
    auto* menu = puzzleTopPopUp<PuzzleMenuPopUp>(playing);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isModalPopUp());
    EXPECT_EQ(playing->getTitleLabel()->getString(), "1-1");
}

TEST_F(PuzzleGameSceneTest, TheIntroShowsOncePerSlot)
{
    // Clears the slot's mark that the intro has been seen; without that the first start would have
    // nothing to show.
    seeIntro(false);
    PuzzleGameScene* puzzle = start(0, 0);
    frames(150);
    ASSERT_NE(puzzleTopPopUp<InfoPopUp>(puzzle), nullptr);
    EXPECT_TRUE((*GameDataManager::getInstance()->getPlayerStats())["seenIntroToPuzzleMode"].get<bool>());
    // A new scene on the same slot finds the mark set by the first, so after the same 150 frames
    // no pop-up is open.
    puzzle = start(0, 1);
    frames(150);
    EXPECT_FALSE(puzzle->getPopUpManager()->hasPopUps());
}

TEST_F(PuzzleGameSceneTest, TheFileComesFromTheTestFileTheDownloadsOrTheResources)
{
    const std::string valid = "5,5,5,5\n5,5,5,5\n5,5,5,5\n1,1,5,1\nm3,1\nm2,2\n";
    // The downloaded copy is read when its version is above 0 or when it is preferred, and
    // otherwise the resource. The test flag puts the test file before both, but when that file is
    // missing the resource is read and not the download. A copy that is too long, or has a cell
    // number or a limit out of format, falls back to the resource even though it is preferred.
    const struct {
        const char* name;
        std::string downloaded;  // the text of pz-0-3.tilvan in the data directory, if any
        std::string test;        // the text of puzzleTest.tilvan, if any
        int version;
        bool testFlag, prefer;
        const char* from;  // the end of the path read, or "" for none
    } cases[] = {
        {"resource", valid, "", 0, false, false, "puzzle/pz-0-3.tilvan"},
        {"newer version", valid, "", 1, false, false, "data/pz-0-3.tilvan"},
        {"preferred", valid, "", 0, false, true, "data/pz-0-3.tilvan"},
        {"preferred but missing", "", "", 0, false, true, "puzzle/pz-0-3.tilvan"},
        {"oversized", valid + std::string(4200, ' '), "", 1, false, true, "puzzle/pz-0-3.tilvan"},
        {"number outside", "5,5,5,5\n5,5,5,5\n5,5,5,5\n1:x,1,5,1\n", "", 1, false, true, "puzzle/pz-0-3.tilvan"},
        {"limit outside", "5,5,5,5\n5,5,5,5\n5,5,5,5\n1,1,5,1\nm3,z\n", "", 0, false, true, "puzzle/pz-0-3.tilvan"},
        {"test file", valid, valid, 0, true, false, "data/puzzleTest.tilvan"},
        {"test file missing", valid, "", 0, true, false, "puzzle/pz-0-3.tilvan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the two file names, so both files are removed first; a case with an
        // empty text then really has no file.
        std::filesystem::remove(dir / "data/pz-0-3.tilvan");
        std::filesystem::remove(dir / "data/puzzleTest.tilvan");
        if (!c.downloaded.empty())
            writeData("pz-0-3.tilvan", c.downloaded);
        if (!c.test.empty())
            writeData("puzzleTest.tilvan", c.test);
        slot()["lastPuzzleVersion"] = c.version;
        PuzzleGameScene* puzzle = start(0, 3, false, c.testFlag, false, c.prefer);
        ASSERT_NE(puzzle, nullptr);
        frame();
        const std::string read = puzzle->getPuzzleFile();
        // The length is compared first, since the subtraction after it would wrap for a path
        // shorter than the expected ending, and an empty path is possible.
        EXPECT_TRUE(read.size() >= std::string(c.from).size() &&
                    read.compare(read.size() - std::string(c.from).size(), std::string::npos, c.from) == 0)
            << read;
        if (std::string(c.from).rfind("data/", 0) == 0) {
            // Type 1 in the corner cell and a three-star limit of 1 come from the text written
            // above, so the content was taken from that file and not just its path.
            EXPECT_EQ(puzzle->getPuzzleCells()[0][0].type, 1);
            EXPECT_EQ(puzzle->getThreeStarMoves(), 1);
        }
    }
    // A puzzle index outside the pack reads nothing: the board stays empty.
    PuzzleGameScene* outside = start(0, 9);
    frame();
    EXPECT_TRUE(outside->getPuzzleFile().empty());
    // Indices run from 0 to 8 in a pack, so 9 names no puzzle and the cells keep their default
    // state.
    EXPECT_EQ(outside->getPuzzleCells(), BoardCellGrid{});
}

// Every authored puzzle, replayed from the solution kept beside its source, ends on an empty
// board within its three-star limit.
TEST_F(PuzzleGameSceneTest, EveryAuthoredSolutionSolvesItsPuzzle)
{
    std::ifstream solutions(std::string(TILVAN_SOURCE_DIR) + "/resources-src/puzzles/solutions.txt");
    ASSERT_TRUE(solutions.good());
    int replayed = 0;
    for (std::string line; std::getline(solutions, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        int pack = -1, index = -1;
        // Two converted numbers are required, so a line that does not name a pack and a puzzle
        // fails here rather than starting puzzle -1.
        ASSERT_EQ(std::sscanf(line.c_str(), "pz-%d-%d.tilvan:", &pack, &index), 2) << line;
        SCOPED_TRACE(line);
        PuzzleGameScene* puzzle = start(pack, index);
        settle(puzzle);
        ASSERT_GT(presentTiles(puzzle), 0);
        EXPECT_FALSE(puzzle->checkGameOver());
        std::istringstream moves(line.substr(line.find(':') + 1));
        for (std::string move; moves >> move;) {
            // A move is a letter, one digit for the line and a signed shift: "r01" slides row 0
            // one cell on, "c2-1" slides column 2 one cell back.
            slide(puzzle, move[0] == 'r', move[1] - '0', std::stoi(move.substr(2)));
            settle(puzzle);
        }
        EXPECT_EQ(presentTiles(puzzle), 0);
        EXPECT_GE(puzzle->getThreeStarMoves(), 1);
        EXPECT_LE(puzzle->getNetMoveCount(), puzzle->getThreeStarMoves());
        // The two limits must differ, or no count of moves would earn exactly two stars.
        EXPECT_LT(puzzle->getThreeStarMoves(), puzzle->getTwoStarMoves());
        EXPECT_EQ(puzzleRecordOf(pack, index).stars, 3);
        ++replayed;
    }
    // Two packs of nine puzzles; a solutions file that lacks a line would otherwise pass
    // unnoticed.
    EXPECT_EQ(replayed, 18);
}

} // namespace
} // namespace engine::test

namespace engine::test {
namespace {

// The placed puzzle drawn: the mode's colour around the grid, the moves in white above it, a
// tile in its cell.
TEST_F(PuzzleGameSceneTest, ThePlacedPuzzleIsDrawnInTheModesColour)
{
    PuzzleGameScene* puzzle = start(0, 0);
    settle(puzzle);
    const Frame frame = draw({director->getRunningScene()});
    const Color3B mode = getSkinTileColor(SkinType::tilvan1, TileType::circle);
    // A pixel near the bottom left corner lies outside the grid and shows the background. The
    // margin of 8 per channel allows for small differences in drawing.
    const Pixel corner = frame.fromBottom(4, 4);
    EXPECT_NEAR(corner[0], mode.r, 8);
    EXPECT_NEAR(corner[1], mode.g, 8);
    EXPECT_NEAR(corner[2], mode.b, 8);
    const Vec2 moves = puzzle->getMovesLabel()->getPosition();
    bool white = false;
    // One point could fall in a gap between the strokes of a digit, so the scan covers 41 pixels
    // across the label's position and stops at the first white one.
    for (int dx = -20; dx <= 20 && !white; ++dx) {
        const Pixel p = frame.fromBottom(static_cast<int>(moves.x) + dx, static_cast<int>(moves.y));
        white = p[0] > 240 && p[1] > 240 && p[2] > 240;
    }
    EXPECT_TRUE(white);
}

// The puzzle scene keeps its pop-ups' backdrop opaque in the mode's colour. Its corner menu
// closed with the back button gives the board back: the white moves count shows again.
TEST_F(PuzzleGameSceneTest, TheCornerMenuClosedByItsBackButtonGivesTheBoardBack)
{
    PuzzleGameScene* puzzle = start(0, 0);
    settle(puzzle);
    // Draws a new frame on each call, so the same check serves before the menu opens, while it
    // covers the board and after it has closed.
    auto movesShowWhite = [&] {
        const Frame frame = draw({director->getRunningScene()});
        const Vec2 moves = puzzle->getMovesLabel()->getPosition();
        for (int dx = -20; dx <= 20; ++dx) {
            const Pixel p = frame.fromBottom(static_cast<int>(moves.x) + dx, static_cast<int>(moves.y));
            if (p[0] > 240 && p[1] > 240 && p[2] > 240)
                return true;
        }
        return false;
    };
    ASSERT_TRUE(movesShowWhite());
    puzzle->cornerPressed();
    frames(60);
    ASSERT_TRUE(puzzle->getPopUpManager()->hasPopUps());
    EXPECT_FALSE(movesShowWhite()) << "the menu's backdrop covers the board";

    // The button's position is given in its parent's coordinates, so it is the parent that turns
    // it into a point in the world.
    const Vec2 back = puzzle->getPopUpManager()->getBackButton()->getParent()->localToWorld(
        puzzle->getPopUpManager()->getBackButton()->getPosition());
    Touch finger;
    // The same touch object begins and ends at one place, which makes it a tap. It goes through
    // the event dispatcher and not straight to the button, so the test also covers that the touch
    // reaches the button while the menu is open.
    for (const EventTouch::EventCode code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::ENDED}) {
        put(finger, back);
        EventTouch event;
        event.setEventCode(code);
        event.addTouch(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    frames(60);
    EXPECT_FALSE(puzzle->getPopUpManager()->hasPopUps());
    EXPECT_TRUE(movesShowWhite());
}

} // namespace
} // namespace engine::test
