/*
 * Checks the guided steps of the tutorial: how the board grows, which tiles get locked, which
 * prompts show, how the progress bar fills and when a step gives way to the next. Most tests take
 * a settled board from ready, then either drag a line or set the counters and hand the scene's
 * clear and refill handlers a made-up run. The handlers queue refills and rewrites for later
 * frames, so a test either reads the queues at once or runs frames until they are empty. Prompt
 * age and the clear and match counters are shared state that decides what a handler does, which is
 * why tests write them right before a call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/PoolManager.h"
#include "engine/content/Label.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/GLView.h"
#include "engine/ui/RichElementText.h"
#include "engine/ui/RichText.h"
#include "game/app/AudioManager.h"
#include "game/board/TileRewrite.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/LevelClearedEffect.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"

namespace engine::test {
namespace {

class TutorialGuidedTest : public TutorialTest {
protected:
    // A tutorial at the step with its opening drop over and its first scripted changes made.
    TutorialProbe* ready(int step)
    {
        // All four parts are needed: both queues may also be empty before the step has begun, and
        // only lastBegunStep tells that moment from the settled one. A timeout is recorded as a
        // failure but the tutorial is still returned.
        TutorialProbe* tutorial = make(step);
        EXPECT_TRUE(runUntil(tutorial, [&] {
            return tutorial->boardReady && tutorial->_refillQueue.empty() && tutorial->_tileRewrites.empty() &&
                   tutorial->lastBegunStep == step;
        }));
        // Another 0.47 s or so, to let what the last change set going play on before the test
        // acts.
        frames(tutorial, 30);
        return tutorial;
    }

    static std::vector<LevelClearedEffect*> banners(TutorialProbe* tutorial)
    {
        // Picks the section banners out of all the effects, in the order of the list, so back() is
        // the one added last.
        std::vector<LevelClearedEffect*> found;
        for (TileEffectNode* node : tutorial->_effectNodes)
            if (auto* banner = dynamic_cast<LevelClearedEffect*>(node))
                found.push_back(banner);
        return found;
    }

    // A whole tile of the type in the cell, with moves to spare.
    static void placeType(TutorialProbe* tutorial, int row, int column, int type)
    {
        // The tile that stood in the cell is replaced, so a pointer taken to it earlier must be
        // fetched again with getTile.
        tutorial->placeTile(ArtifactTile::create(SkinType::tilvan1, static_cast<TileType>(type), TileType::none, -1,
                                1, Size(tutorial->_tileSize, tutorial->_tileSize), 3, MoveDirection::none, 5, 5),
            row, column, false);
    }

    // A fresh whole tile in the cell with moves to spare.
    static void freeCell(TutorialProbe* tutorial, int row, int column)
    {
        // Used mostly to replace tiles whose number is below 1, which the scene treats as locked.
        placeType(tutorial, row, column, static_cast<int>(TileType::circle));
    }

    // The kinds of the queued rewrites, then drops them so the next call starts afresh.
    static std::vector<int> takeRewrites(TutorialProbe* tutorial)
    {
        // The kinds come in queue order. As the rewrites are dropped before any frame runs, they
        // are not carried out and the board stays as it was.
        std::vector<int> kinds;
        for (const auto& rewrite : tutorial->_tileRewrites)
            kinds.push_back(rewrite->blockKind);
        tutorial->_tileRewrites.clear();
        return kinds;
    }

    static std::vector<std::vector<ClearTile>> fakeRun(TutorialProbe* tutorial)
    {
        // One run of a single tile, shorter than a match on the board. The handler gets it
        // directly, so no board has to be arranged, and the tile is fetched afresh on each call
        // because the cell may have been given a new one.
        return {{ClearTile{tutorial->getTile(0, 0), 0, 0, 0}}};
    }

    // A frame as the game's main loop runs it: the scheduler, then the autorelease pool drained,
    // so the tiles the board has let go of take no more touches.
    static void playFrame(TutorialProbe* tutorial)
    {
        frameWithActions(tutorial);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    template <typename Condition> static bool playUntil(TutorialProbe* tutorial, Condition condition)
    {
        // Unlike runUntil this drains the autorelease pool after each frame, so a pointer to a
        // tile that the board has let go of is dead afterwards.
        for (int frame = 0; frame < 2000 && !condition(); ++frame)
            playFrame(tutorial);
        return condition();
    }

    // A finger as the window reports it: pressed on the cell's centre, drawn by whole cells
    // (right, up) over a few frames and lifted.
    static void swipe(TutorialProbe* tutorial, int row, int column, Vec2 cells)
    {
        GLView* view = Director::getInstance()->getOpenGLView();
        // Goes the opposite way to the view's own input conversion: the y axis is flipped, then
        // the point is scaled and moved by the viewport's corner. With a scale of 2 and a corner
        // at x 10, a ui x of 100 becomes 210.
        auto framePoint = [view](const Vec2& at) {
            const Vec2 ui = Director::getInstance()->convertToUI(at);
            const Rect& port = view->getViewPortRect();
            return Vec2(ui.x * view->getScaleX() + port.origin.x, ui.y * view->getScaleY() + port.origin.y);
        };
        const Vec2 start = tutorial->_gridRect.origin +
                           Vec2((column + 0.5f) * tutorial->_tileSize, (row + 0.5f) * tutorial->_tileSize);
        // The number itself does not matter, but it must be the same in all three calls, since it
        // ties them into one touch.
        const intptr_t finger = 7;
        Vec2 at = framePoint(start);
        view->handleTouchesBegin(1, &finger, &at.x, &at.y);
        // The finger is at a quarter, a half, three quarters and the whole of the way, with a
        // frame before each move, so the scene sees a drag and not one jump.
        for (int step = 1; step <= 4; ++step) {
            playFrame(tutorial);
            at = framePoint(start + cells * (tutorial->_tileSize * static_cast<float>(step) / 4.0f));
            view->handleTouchesMove(1, &finger, &at.x, &at.y);
        }
        view->handleTouchesEnd(1, &finger, &at.x, &at.y);
    }

    // The slide of one line, dragged from one of its cells by whole cells (right, up), after which
    // three equal shapes in a row or a column take the tile in; none when the board has none.
    struct Slide {
        // The cell to press; cells is the drag from there, as swipe takes it.
        int row;
        int column;
        Vec2 cells;
    };
    static std::optional<Slide> slideClearing(TutorialProbe* tutorial, const ArtifactTile* tile)
    {
        // Nothing is moved on the board: each possible slide is worked out on a copy of the types,
        // and the tile's own place is followed along.
        const BaseGameScene::TileCell cell = tutorial->getTileCell(tile);
        for (const MoveDirection axis : {MoveDirection::row, MoveDirection::column})
            for (int line = 0; line < 4; ++line) {
                // A line that holds a tile locked against this direction cannot be slid, so it is
                // no candidate.
                if (!tutorial->canMoveLine(axis, line))
                    continue;
                // On four cells a shift of 0 or 4 gives the same board again, so three shifts
                // cover every outcome.
                for (int shift = 1; shift < 4; ++shift) {
                    int types[4][4];
                    int row = cell.row, column = cell.column;
                    for (int r = 0; r < 4; ++r)
                        for (int c = 0; c < 4; ++c) {
                            const bool moves = axis == MoveDirection::row ? r == line : c == line;
                            // Reads backwards, from the target cell to the one its tile comes
                            // from. The added 4 keeps the remainder from going negative: with a
                            // shift of 1, row 0 takes the tile from (0 + 4 - 1) % 4 = 3, the one
                            // that wraps round.
                            const int fromRow = moves && axis == MoveDirection::column ? (r + 4 - shift) % 4 : r;
                            const int fromColumn = moves && axis == MoveDirection::row ? (c + 4 - shift) % 4 : c;
                            types[r][c] = static_cast<int>(tutorial->getTile(fromRow, fromColumn)->getTypeOnSide(0));
                            // This target cell receives the tile being asked about, so the run is
                            // measured from here.
                            if (fromRow == cell.row && fromColumn == cell.column) {
                                row = r;
                                column = c;
                            }
                        }
                    // Counts the tile itself and its equal neighbours on both sides, stopping at
                    // the edge without wrapping. A row 0, 0, 0, 1 with the tile in column 1 gives
                    // 1 + 1 + 1 = 3.
                    auto runLength = [&](int dr, int dc) {
                        int length = 1;
                        for (const int sign : {-1, 1})
                            for (int r = row + sign * dr, c = column + sign * dc;
                                 r >= 0 && r < 4 && c >= 0 && c < 4 && types[r][c] == types[row][column];
                                 r += sign * dr, c += sign * dc)
                                ++length;
                        return length;
                    };
                    // The run has to pass through the tile itself; a match elsewhere would leave
                    // it standing.
                    if (runLength(0, 1) < 3 && runLength(1, 0) < 3)
                        continue;
                    // Three cells forward on a ring of four equals one cell back, so the shorter
                    // drag is used.
                    const float cells = shift == 3 ? -1.0f : static_cast<float>(shift);
                    // Any cell of the line could be held; the first one is taken.
                    if (axis == MoveDirection::row)
                        return Slide{line, 0, Vec2(cells, 0)};
                    return Slide{0, line, Vec2(0, cells)};
                }
            }
        return std::nullopt;
    }

    // The prompt over the board as shown: its words in the accent colour, and all its words.
    static std::pair<std::string, std::string> promptWords(TutorialProbe* tutorial)
    {
        // Accented words from several elements are joined in order, so the first string equals a
        // phrase only if nothing else has the accent colour. Elements that are not text are passed
        // over.
        std::string accented, whole;
        // Without a prompt both strings are empty.
        if (tutorial->_prompt == nullptr)
            return {};
        for (const ui::RichElement* element : tutorial->_prompt->getElements())
            if (const auto* words = dynamic_cast<const ui::RichElementText*>(element)) {
                whole += words->getText();
                if (words->getColor() == tutorial->accentColourA)
                    accented += words->getText();
            }
        return {accented, whole};
    }

    static ArtifactTile* onlyPulsingTile(TutorialProbe* tutorial)
    {
        // Null when no tile pulses. A second one is reported as a failure, and the last one found
        // is returned.
        ArtifactTile* found = nullptr;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (ArtifactTile* tile = tutorial->getTile(row, column); tile->isPulsing()) {
                    EXPECT_EQ(found, nullptr) << "a second pulsing tile at " << row << ", " << column;
                    found = tile;
                }
        return found;
    }
};

TEST_F(TutorialGuidedTest, TheSecondBoardPlaysItsMatchAndTheBoardGrowsToSeven)
{
    TutorialProbe* tutorial = ready(1);
    ASSERT_EQ(countTiles(tutorial), 6);
    // Row 0 reads 0, 0, 1, 0: one step to the right lines up three squares.
    slideRow(tutorial, 0, 0, 1.0f);
    // The counter rises first, while the clear and its refill are still going on; waiting only for
    // a quiet board could succeed before the match has even been seen.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getClearCounter() == 1; }, 200));
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    EXPECT_EQ(tutorial->getPromptCounter(), 1);
    // The match takes 3 of the 6 tiles, so a count of 7 means that 4 came in.
    EXPECT_EQ(countTiles(tutorial), 7);
    // One run out of the ten that step 1 asks for.
    EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), 0.1f);
}

TEST_F(TutorialGuidedTest, TheFirstBoardPlaysItsMatchAndLeavesEmptyCells)
{
    TutorialProbe* tutorial = ready(1);
    // A tutorial made at step 0 opens with the mascot's intro, so the board of step 0 is set up on
    // one made at step 1. The index is changed first, then the step is started and begun in the
    // order shown.
    tutorial->stepIndex = 0;
    tutorial->startStep(0);
    tutorial->beginStep(0);
    // Waits for the new board to drop in before its types are read.
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    std::vector<std::vector<int>> board = types(tutorial);
    EXPECT_EQ(board[1], (std::vector<int>{0, 1, 0, 0}));
    for (int row : {0, 2, 3})
        EXPECT_EQ(board[static_cast<std::size_t>(row)], (std::vector<int>{5, 5, 5, 5})) << row;
    // One step to the left wraps the first square round: 1, 0, 0, 0.
    slideRow(tutorial, 1, 0, -1.0f);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getClearCounter() == 1; }, 200));
    ASSERT_TRUE(runUntil(tutorial, [&] { return !tutorial->isBusy() && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    // Four tiles less the three matched leave one, and no refill takes their place.
    EXPECT_EQ(countTiles(tutorial), 1) << "a matched cell of the step board stays empty";
    EXPECT_EQ(tutorial->getStepIndex(), 0);
}

TEST_F(TutorialGuidedTest, StepOneGrowsTheBoardToSevenNineThirteenThenSixteen)
{
    // No frame runs between the clears below, so nothing leaves the refill queue and its growth
    // shows what each clear asked for.
    TutorialProbe* tutorial = ready(1);
    // The board holds 6 tiles; each counted clear asks for its target, follow-ups nothing.
    const int targets[] = {7, 9, 13, 16, 16};
    int queued = 0;
    // The made-up runs take nothing off the board, which stays at 6, so the clears have to queue
    // 1, 2, 4, 3 and then 0 tiles; 16 is the full board.
    for (int target : targets) {
        const int before = static_cast<int>(tutorial->_refillQueue.size());
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        queued += static_cast<int>(tutorial->_refillQueue.size()) - before;
        EXPECT_EQ(6 + queued, target);
    }
    const int counter = tutorial->getPromptCounter();
    const std::size_t pending = tutorial->_refillQueue.size();
    // The third argument is 1 here instead of 0, which marks a clear set off by an earlier one. It
    // must change neither the prompt nor the queue.
    tutorial->onClearRuns(fakeRun(tutorial), 0, 1, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), counter) << "a follow-up clear";
    EXPECT_EQ(tutorial->_refillQueue.size(), pending);
}

TEST_F(TutorialGuidedTest, EachSectionBannerFollowsTheGoalByHalfASecondAndNamesItsPart)
{
    // Short texts with both placeholders, so the check shows that the numbers are filled in and
    // does not hang on the real wording.
    useTexts({{"tutTutorialSectionCompleteXY", "part [x] of [y]"}, {"tutTutorialComplete", "all done"}});
    TutorialProbe* tutorial = ready(1);
    // Step 1 ends on the refill after the tenth run, whatever its prompt.
    tutorial->clearCounter = 10;
    tutorial->onFillNewTilesComplete();
    EXPECT_TRUE(tutorial->stepGoalReached);
    int waited = 0;
    // The limit ends the loop if no banner comes; the frame count then fails the check below.
    while (banners(tutorial).empty() && waited < 100) {
        frameWithActions(tutorial);
        ++waited;
    }
    EXPECT_EQ(waited, 32) << "0.5 s at 64 frames a second";
    ASSERT_EQ(banners(tutorial).size(), 1u);
    EXPECT_EQ(banners(tutorial).front()->getLabel()->getString(), "part 1 of 4");
    int shown = 0;
    while (tutorial->getStepIndex() == 1 && shown < 400) {
        frameWithActions(tutorial);
        ++shown;
    }
    EXPECT_EQ(tutorial->getStepIndex(), 2);
    EXPECT_GE(shown, 64) << "held for 1 s";
    // The upper bound leaves under 0.9 s for the banner's coming and going besides the second it
    // is held.
    EXPECT_LT(shown, 120);
    EXPECT_FALSE(tutorial->stepGoalReached);
    // The next step starts with a clean goal flag and its prompts from the beginning.
    EXPECT_EQ(tutorial->getPromptCounter(), 0);

    // Section 2: seven locked tiles cleared, nothing locked left on the board.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 2 && tutorial->_tileRewrites.empty(); }));
    frames(tutorial, 30);
    // The goal of section 2 needs more than the count: a locked tile still on the board would hold
    // it back, so each one is replaced first.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (tutorial->getTile(row, column)->getNumber() < 1)
                freeCell(tutorial, row, column);
    tutorial->_matchCounters.anyLockedTiles = 7;
    tutorial->onFillNewTilesComplete();
    ASSERT_TRUE(runUntil(tutorial, [&] { return !banners(tutorial).empty(); }, 100));
    // Takes the last banner in the list, the one added for this section.
    EXPECT_EQ(banners(tutorial).back()->getLabel()->getString(), "part 2 of 4");
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getStepIndex() == 3; }, 400));
    EXPECT_EQ(tutorial->_matchCounters.anyLockedTiles, 0) << "step 3 counts from 0";
}

// The lesson of step 3 played as a player meets it: the step's first locked tile is cleared by a
// slide, the mascot names the way its next tile is locked, and that tile, dragged by a finger,
// refuses the way the prompt calls locked and takes the way it leaves free.
TEST_F(TutorialGuidedTest, TheDirectionLessonsTileRefusesTheWayItsPromptCallsLocked)
{
    // Touches reach the scene as the window hands them on, for this test only.
    struct TouchesOn {
        // Declared before wasOn, whose initial value is read through it.
        EventDispatcher* touches = Director::getInstance()->getEventDispatcher();
        bool wasOn = touches->isEnabled();
        TouchesOn() { touches->setEnabled(true); }
        // Runs also when an ASSERT leaves the test early, so the dispatcher does not stay enabled
        // for later tests.
        ~TouchesOn() { touches->setEnabled(wasOn); }
    } touchesOn;
    TutorialProbe* tutorial = ready(3);
    // Drains the pool once before the first finger, so tiles dropped while the board was set up
    // are gone and cannot take the touch.
    playFrame(tutorial);
    ArtifactTile* first = onlyPulsingTile(tutorial);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getNumber(), 0) << "the step opens on a tile locked along one way";
    const std::optional<Slide> slide = slideClearing(tutorial, first);
    ASSERT_TRUE(slide.has_value()) << "the seeded board has a slide that clears the locked tile";
    swipe(tutorial, slide->row, slide->column, slide->cells);
    // The slide clears the first tile and the frames drain the pool, so the pointer first must not
    // be used from here on. Counter 2 marks the prompt about the newly locked tile.
    ASSERT_TRUE(playUntil(tutorial, [&] {
        return tutorial->getPromptCounter() == 2 && !tutorial->isBusy() && tutorial->_refillQueue.empty();
    }));

    // What the prompt says, in the words the English lessons use for the two ways a line moves.
    const std::map<std::string, MoveDirection> ways = {{"sideways", MoveDirection::row},
                                                       {"up and down", MoveDirection::column}};
    const auto [accented, whole] = promptWords(tutorial);
    // Needs an exact match: if the accent fell on more words than the direction, or on none,
    // nothing would be found.
    const auto locked = ways.find(accented);
    ASSERT_NE(locked, ways.end()) << "the accent names the locked way: \"" << whole << "\"";
    const MoveDirection lockedWay = locked->second;
    const MoveDirection freeWay = lockedWay == MoveDirection::row ? MoveDirection::column : MoveDirection::row;
    const std::string freeWords = lockedWay == MoveDirection::row ? "up and down" : "sideways";
    // The free way may stand anywhere in the prompt, without the accent.
    EXPECT_NE(whole.find(freeWords), std::string::npos) << "the prompt names the free way: \"" << whole << "\"";

    ArtifactTile* tile = onlyPulsingTile(tutorial);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->getNumber(), 0);
    const BaseGameScene::TileCell at = tutorial->getTileCell(tile);
    // One cell to the right for a row, one cell up for a column.
    auto cells = [](MoveDirection way) { return way == MoveDirection::row ? Vec2(1, 0) : Vec2(0, 1); };

    // Noted before either drag, so that both can be measured against it: the refused one must cost
    // no move and the accepted one exactly one.
    const int moves = tutorial->_moveCount;
    swipe(tutorial, at.row, at.column, cells(lockedWay));
    EXPECT_EQ(tutorial->getTileCell(tile).row, at.row) << "dragged the locked way";
    EXPECT_EQ(tutorial->getTileCell(tile).column, at.column) << "dragged the locked way";
    EXPECT_EQ(tutorial->_moveCount, moves);
    // The refused line may still be springing back, and the second drag needs a board at rest.
    ASSERT_TRUE(playUntil(tutorial, [&] { return !tutorial->isBusy(); }));

    swipe(tutorial, at.row, at.column, cells(freeWay));
    const BaseGameScene::TileCell moved = tutorial->getTileCell(tile);
    // Going up from the top row wraps round: row 3 becomes (3 + 1) % 4 = 0. The other coordinate
    // must not change.
    EXPECT_EQ(moved.row, freeWay == MoveDirection::column ? (at.row + 1) % 4 : at.row) << "dragged the free way";
    EXPECT_EQ(moved.column, freeWay == MoveDirection::row ? (at.column + 1) % 4 : at.column) << "dragged the free way";
    EXPECT_EQ(tutorial->_moveCount, moves + 1);
}

TEST_F(TutorialGuidedTest, StepTwoWaitsForLockedTilesToGoThenAddsThemOneThenTwoAtATime)
{
    TutorialProbe* tutorial = ready(2);
    // The step began with one immovable centre tile; while it stands nothing moves on.
    tutorial->advanceTutorialVersionB2();
    EXPECT_EQ(tutorial->getPromptCounter(), 0);
    EXPECT_TRUE(takeRewrites(tutorial).empty());
    // With the locked tiles replaced, the calls below are free to go on.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (tutorial->getTile(row, column)->getNumber() < 1)
                freeCell(tutorial, row, column);
    // The counter and the kinds are those expected after the call, not before it.
    struct Case {
        float promptAge;
        int counter;
        std::vector<int> kinds;
    };
    // The rows depend on each other, since the counter carries over. Going from 1 to 2 and from 5
    // to 6 needs a prompt about 3 s old: at 2.9 the counter stays and at 3.1 it moves. The other
    // advances happen even at age 0. Every call locks a tile, one while the counter is at 3 or
    // below and two from 4 on.
    const Case cases[] = {
        {0.0f, 1, {-1}},
        {2.9f, 1, {-1}},
        {3.1f, 2, {-1}},
        {0.0f, 3, {-1}},
        {0.0f, 4, {-1, -1}},
        {0.0f, 5, {-1, -1}},
        {2.9f, 5, {-1, -1}},
        {3.1f, 6, {-1, -1}},
        {0.0f, 6, {-1, -1}},
    };
    for (const Case& c : cases) {
        // No frames pass here, so the prompt's age is written by hand.
        tutorial->_promptAge = c.promptAge;
        tutorial->advanceTutorialVersionB2();
        EXPECT_EQ(tutorial->getPromptCounter(), c.counter) << c.counter << " at " << c.promptAge;
        // Dropping the queued locks also keeps the board free of locked tiles, without which the
        // next call would wait again.
        EXPECT_EQ(takeRewrites(tutorial), c.kinds) << c.counter;
    }
    // Seven locked tiles cleared: the goal instead of another lock.
    tutorial->_matchCounters.anyLockedTiles = 7;
    tutorial->advanceTutorialVersionB2();
    EXPECT_TRUE(tutorial->stepGoalReached);
    EXPECT_TRUE(takeRewrites(tutorial).empty());
}

TEST_F(TutorialGuidedTest, StepFourShowsEachPromptOnceAndFinishesOnce)
{
    TutorialProbe* tutorial = ready(4);
    // Starts inside the chain and so skips the wait for the board to run low on counting tiles,
    // which has a test of its own.
    tutorial->promptCounter = 1;
    const std::vector<std::string> chain = {"tut_4_tilesLimitedMoves", "tut_4_beCarefulLowNumbers",
        "tut_4_noNumbersTilesLock", "tut_4_firstLockDirection", "tut_4_planAheadMakeMatches"};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // A prompt 2 s old or younger waits.
        tutorial->_promptAge = 2.0f;
        // Exactly 2.0 is still too early, so the clear must leave the list of shown prompts as it
        // was; the same clear at 2.1 adds the next one.
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        EXPECT_EQ(tutorial->shownPrompts.size(), i) << chain[i];
        tutorial->_promptAge = 2.1f;
        tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
        EXPECT_EQ(tutorial->shownPrompts.size(), i + 1) << chain[i];
        EXPECT_TRUE(tutorial->shownPrompts.value(chain[i], false)) << chain[i];
        EXPECT_FLOAT_EQ(tutorial->_promptAge, 0.0f) << "the prompt was set anew";
    }
    // The state after the last prompt of the chain.
    EXPECT_EQ(tutorial->_startingMoveNumber, 3);
    EXPECT_EQ(tutorial->_newTileSpecialType, 0);
    // An age no prompt would set: if another prompt were shown, it would fall back to 0. That it
    // stays at 5 proves the chain has ended.
    tutorial->_promptAge = 5.0f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->shownPrompts.size(), chain.size());
    EXPECT_FLOAT_EQ(tutorial->_promptAge, 5.0f);

    // The goal: once, however many clears pass 20.
    tutorial->clearCounter = 20;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_TRUE(tutorial->shownPrompts.value("tut_4_finish", false));
    // Lowered by hand, so that a second completion would show as the flag rising again.
    tutorial->stepGoalReached = false;
    tutorial->clearCounter = 21;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_FALSE(tutorial->stepGoalReached) << "no second completion";
    // The bar stays full at 21 clears of 20 and does not run past its end.
    EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), 1.0f);
    ASSERT_TRUE(runUntil(tutorial, [&] { return !banners(tutorial).empty(); }, 100));
    EXPECT_EQ(banners(tutorial).size(), 1u);
    int held = 0;
    while (!tutorial->snakeMayLeave && held < 400) {
        frameWithActions(tutorial);
        ++held;
    }
    EXPECT_TRUE(tutorial->snakeMayLeave);
    // 2.5 s at 64 frames a second are 160 frames.
    EXPECT_GE(held, 160) << "the closing banner stays 2.5 s";
    EXPECT_EQ(tutorial->getClearCounter(), 0);
}

TEST_F(TutorialGuidedTest, TheBarCountsTowardsEachStepsGoal)
{
    struct Case {
        int step;
        // Tells which counter the step goes by: the cleared locked tiles when true, otherwise the
        // clears.
        bool lockedCount;
        int count;
        float target;
    };
    // The goals are 7 and 11 locked tiles and 20 clears. The last row sets 9 of 7, to see the fill
    // held at 1.
    const Case cases[] = {
        {2, true, 3, 3.0f / 7.0f},
        {3, true, 5, 5.0f / 11.0f},
        {4, false, 5, 5.0f / 20.0f},
        {2, true, 9, 1.0f},
    };
    for (const Case& c : cases) {
        TutorialProbe* tutorial = ready(c.step);
        // Clears away the step's own locked tiles, so the one made below is the only one left.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                if (tutorial->getTile(row, column)->getNumber() < 1)
                    freeCell(tutorial, row, column);
        // A run that clears a tile locked along one way.
        ArtifactTile* locked = tutorial->rebuildTileBlocked(tutorial->getTile(3, 3), 0);
        ASSERT_NE(locked, nullptr);
        if (c.lockedCount)
            tutorial->_matchCounters.anyLockedTiles = c.count;
        else
            tutorial->clearCounter = c.count;
        // Past the opening prompt, so the call deals with a step already under way.
        tutorial->promptCounter = 1;
        tutorial->onClearRuns({{ClearTile{locked, 3, 3, 0}}}, 0, 0, true, 0, 0);
        // The fill comes from the counter as it was set; the run handed in does not add to it, or
        // 3 of 7 would read as 4 of 7.
        EXPECT_FLOAT_EQ(tutorial->getProgressBar()->getTargetFill(), c.target) << c.step << " " << c.count;
    }
}

TEST_F(TutorialGuidedTest, StepFourBeginsItsChainOnceAtMostTwoCountingTilesRemain)
{
    TutorialProbe* tutorial = ready(4);
    // Every tile of the board counts its moves: nothing happens yet.
    tutorial->_promptAge = 2.5f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), 0);
    // Leaves only the tiles at (0, 0) and (0, 1) counting their moves, the two at which the chain
    // may begin.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (row != 0 || column > 1)
                freeCell(tutorial, row, column);
    // Written again so that both calls meet the same age and only the board differs between them.
    tutorial->_promptAge = 2.5f;
    tutorial->onClearRuns(fakeRun(tutorial), 0, 0, true, 0, 0);
    EXPECT_EQ(tutorial->getPromptCounter(), 1);
    EXPECT_EQ(tutorial->_startingMoveNumber, 2);
    EXPECT_EQ(tutorial->_newTileSpecialType, 0);
    EXPECT_TRUE(tutorial->stepRequest);
}

// The bar's fill loop is heard through the game's own sound system, as a player hears it: each
// match of the last section fills the bar with the loop, and the loop ends with the fill.
TEST_F(TutorialGuidedTest, EachFillOfTheBarEndsItsLoopAndNoneOutlastsTheSection)
{
    AudioManager* audio = AudioManager::getInstance();
    // The sound system is shared and may have been left silent, or in another mode, by what ran
    // before.
    audio->sfxEnabled = true;
    audio->setTempoMode(false);
    audio->reloadBanks("Tilvan");
    // If the loop were not in the banks, none could play and the counts below would mean nothing.
    ASSERT_TRUE(audio->hasGameEvent(FillUpBarNode::kFillLoopSound));
    TutorialProbe* tutorial = ready(4);
    // Loops already playing are subtracted, so only those of the bar are counted.
    const int loopsBefore = audio->getPlayingLoopCount();

    // Two matches in a row, since a loop left over from the first fill would show in the second.
    for (int match = 1; match <= 2; ++match) {
        SCOPED_TRACE(match);
        // A board without a run in which sliding the bottom row one cell right lines up three
        // squares in the second column.
        const int board[4][4] = {{0, 1, 2, 3}, {2, 0, 3, 1}, {3, 0, 1, 2}, {1, 2, 3, 0}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                placeType(tutorial, row, column, board[row][column]);
        // Noted anew for each match, so the second one waits for its own clear.
        const int clears = tutorial->getClearCounter();
        // The bottom row 0, 1, 2, 3 becomes 3, 0, 1, 2, so column 1 reads 0, 0, 0, 2 from the
        // bottom up.
        slideRow(tutorial, 0, 0, 1.0f);
        // The loop starts and ends within the wait, so its peak is sampled each time the condition
        // is asked, once per frame.
        int loudest = 0;
        ASSERT_TRUE(runUntil(tutorial, [&] {
            loudest = std::max(loudest, audio->getPlayingLoopCount() - loopsBefore);
            return tutorial->getClearCounter() > clears && !tutorial->isBusy() && tutorial->_refillQueue.empty() &&
                   tutorial->getProgressBar()->getShownFill() == tutorial->getProgressBar()->getTargetFill();
        }));
        frames(tutorial, 30);
        EXPECT_EQ(loudest, 1) << "one fill, one loop";
        EXPECT_EQ(audio->getPlayingLoopCount(), loopsBefore) << "the fill ended and so did its loop";
    }
    // Shows that the bar did move, so the loops heard belong to real fills.
    EXPECT_GT(tutorial->getProgressBar()->getShownFill(), 0.0f);
}

TEST_F(TutorialGuidedTest, RandomLocksTakeDistinctTilesAnEighthOfASecondApart)
{
    TutorialProbe* tutorial = ready(1);
    auto cells = [&] {
        std::vector<std::pair<int, int>> taken;
        for (const auto& rewrite : tutorial->_tileRewrites)
            taken.emplace_back(rewrite->row, rewrite->column);
        return taken;
    };
    // The counts stand in the order of the kinds 0, 1 and -1. The locks are queued in that order,
    // each an eighth of a second after the one before, whatever its kind.
    tutorial->lockRandomTiles(1, 1, 0, false);
    ASSERT_EQ(tutorial->_tileRewrites.size(), 2u);
    EXPECT_EQ(tutorial->_tileRewrites[0]->blockKind, 0);
    EXPECT_FLOAT_EQ(tutorial->_tileRewrites[0]->delay.duration, 0.125f);
    EXPECT_EQ(tutorial->_tileRewrites[1]->blockKind, 1);
    EXPECT_FLOAT_EQ(tutorial->_tileRewrites[1]->delay.duration, 0.25f);
    const auto first = cells();
    EXPECT_NE(first[0], first[1]);
    tutorial->_tileRewrites.clear();
    // Called on the same tutorial, so each call has to draw its tiles from a fresh start of the
    // seed and not carry on from the last draw.
    tutorial->lockRandomTiles(1, 1, 0, false);
    EXPECT_EQ(cells(), first) << "the same seed takes the same tiles";
    tutorial->_tileRewrites.clear();

    struct Case {
        int kind0, kind1, kindMinus1;
        std::vector<int> kinds;
    };
    // Counts below zero lock nothing and do not reduce the others, and 20 locks stop at the 16
    // tiles of the board.
    const Case cases[] = {
        {0, -3, 0, {}},
        {-1, 2, 0, {1, 1}},
        {20, 0, 0, std::vector<int>(16, 0)},
    };
    for (const Case& c : cases) {
        tutorial->lockRandomTiles(c.kind0, c.kind1, c.kindMinus1, true);
        EXPECT_EQ(takeRewrites(tutorial), c.kinds) << c.kind0 << " " << c.kind1;
    }
    // Asks for 20 tiles out of 16: kind 1 is served first with all 10, and kind -1 gets the 6 that
    // remain.
    tutorial->lockRandomTiles(0, 10, 10, false);
    const auto rewrites = cells();
    // A set drops repeated cells, so its size reaches 16 only if no tile was taken twice.
    const std::set<std::pair<int, int>> distinct(rewrites.begin(), rewrites.end());
    EXPECT_EQ(distinct.size(), 16u);
    const std::vector<int> kinds = takeRewrites(tutorial);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 10);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), -1), 6);
}

} // namespace
} // namespace engine::test
