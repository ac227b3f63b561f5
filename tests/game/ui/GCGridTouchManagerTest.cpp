/*
 * Drives a GCGridTouchManager through keys, timed updates and direct calls, and checks the exact
 * sequence of fake touches and hook calls that results. SetUp builds the board and leaves one
 * touch in progress on the bottom-left tile. From there a test acts, calls update where the grid
 * glides or repeats with time, and reads the log with take, which also empties it. An expectation
 * therefore covers what happened since the previous take, and the order of its lines is part of
 * the check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/PoolManager.h"
#include "engine/core/Controller.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/GCTouchManager.h"
#include "tests/game/ui/ControllerFixture.h"

namespace tilvan::test {
namespace {

using engine::Controller;
using engine::Vec2;

// Spacing and grid step share this value, so one step beyond an edge tile at 300 is 400, a point
// where no tile is registered.
constexpr float kTile = 100.0f;

// A 4 x 4 board of tiles 100 apart, all in row 0 as the board registers them, with the focused
// bottom-left tile touched.
class GCGridTouchManagerTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        grid = GCGridTouchManager::create(false);
        grid->step = kTile;
        parent->addChild(grid);
        registerBoard(kTile);
        grid->setLastTouchedPosition(0, 0);
        grid->doTouchBegan(false, "", true);
        // This take also empties the log, and the hooks are installed only after it, so a test
        // starts with nothing logged and a touch already in progress.
        EXPECT_EQ(take(), Lines{began(0, 0)});
        grid->onGrab = [this] { log.push_back("grab"); };
        grid->onRelease = [this] { log.push_back("release"); };
    }

    // Points are (column * spacing, row * spacing), top line first: at spacing 100 the first
    // registered is (0, 300) and the last (300, 0).
    void registerBoard(float spacing)
    {
        for (int row = 3; row >= 0; --row)
            for (int column = 0; column < 4; ++column)
                grid->addTouchPoint(0, column * spacing, row * spacing);
    }

    std::string began(float x, float y) const { return "began " + at(x, y); }
    std::string ended(float x, float y) const { return "ended " + at(x, y); }
    std::string moved(float x, float y) const { return "moved " + at(x, y); }
    // A cancel is logged with 0,0 wherever the touch was, so no point is passed in.
    static std::string cancelled() { return "cancelled 0,0"; }

    // Counts the presses (begins) that stepping the grid for the given time makes.
    int pressesDuring(float seconds)
    {
        grid->update(seconds);
        // The result holds everything logged since the last take, so a press made by a key down
        // just before the call is counted along with those of the update.
        const Lines sent = take();
        // A match at position 0 is a prefix test, so the cancel that goes with a repeated press
        // does not count as a press.
        return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                              [](const std::string& line) { return line.rfind("began", 0) == 0; }));
    }

    GCGridTouchManager* grid = nullptr;
};

TEST_F(GCGridTouchManagerTest, DirectionsWithNothingThatWayWrapToTheOppositeEdge)
{
    // The focus starts at (0, 0) with nothing below it, so down lands on the top tile of the same
    // column, (0, 300). Left and right then wrap along that top line.
    tap(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 300)}));
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(300, 300)}));
    tap(Controller::DPAD_RIGHT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 300)}));
    tap(Controller::DPAD_UP);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 0)}));
    // A neighbour exists this way, so this is a plain step from 0 to 100.
    tap(Controller::DPAD_RIGHT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(100, 0)}));

    // While a power-up drops, left and right stop at the edges and press the focus again.
    grid->setMode(2);
    // The first left goes from (100, 0) to (0, 0). The second finds nothing further left and
    // presses (0, 0) again instead of wrapping to (300, 0). Down still wraps in this mode.
    tap(Controller::DPAD_LEFT);
    tap(Controller::DPAD_LEFT);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 0), cancelled(), began(0, 0)}));
    tap(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 300)}));
}

TEST_F(GCGridTouchManagerTest, AHeldTileGlidesAcrossTheWrapFromOneStepBeyondTheEdge)
{
    keyDown(Controller::BUTTON_A);
    EXPECT_EQ(take(), Lines{"grab"});
    ASSERT_TRUE(grid->isHolding());
    keyDown(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), Lines{});
    // The wrapped target is (0, 300), but the focus is put one step of 100 above it, so the held
    // tile comes in from outside the board.
    EXPECT_EQ(grid->focusPosition, Vec2(0, 400));
    // After 0.05 s the tile has covered 75 of the 100 units. The second update runs past the end
    // of the glide and lands exactly on 300 without overshooting.
    grid->update(0.05f);
    grid->update(0.06f);
    EXPECT_EQ(take(), (Lines{moved(0, 325), moved(0, 300)}));
    // Moves carry id 0 rather than the number of the touch they belong to.
    EXPECT_EQ(ids.back(), 0);
    EXPECT_EQ(grid->focusPosition, Vec2(0, 300));
    keyUp(Controller::DPAD_DOWN);

    // Letting A go drops the tile where it is and keeps the focused tile touched.
    keyUp(Controller::BUTTON_A);
    // The end has to come before the new begin, and the release hook runs after both, when the
    // tile is touched again.
    EXPECT_EQ(take(), (Lines{ended(0, 300), began(0, 300), "release"}));
    EXPECT_FALSE(grid->isHolding());
}

TEST_F(GCGridTouchManagerTest, TwoPressesDuringOneGlideMoveOneTile)
{
    // Holding is set directly, without a press of A, so no grab line gets into the log.
    grid->setHolding(true);
    keyDown(Controller::DPAD_RIGHT);
    grid->update(0.05f);
    keyUp(Controller::DPAD_RIGHT);
    // This press comes 0.05 s into the glide from 0 to 100. If it were added to the first one, the
    // focus would end on 200.
    keyDown(Controller::DPAD_RIGHT);
    grid->update(0.2f);
    const Lines sent = take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), moved(100, 0));
    EXPECT_EQ(grid->focusPosition, Vec2(100, 0));
}

TEST_F(GCGridTouchManagerTest, AHeldDirectionRepeatsFasterOnAGamepadAndNeverOnASiriRemote)
{
    keyDown(Controller::DPAD_DOWN);
    // With no time passing, the one press counted is the one for the key down itself.
    EXPECT_EQ(pressesDuring(0.0f), 1);
    // The steps come in pairs that bracket a repeat: none after the first time, one after 0.01 s
    // more. The first repeat thus falls between 0.324 and 0.334 s after the press, the second 0.16
    // to 0.17 s later, and the next two after gaps of about 0.149 to 0.159 s.
    const std::pair<float, int> steps[] = {{0.324f, 0}, {0.01f, 1},  {0.16f, 0},  {0.01f, 1},
                                           {0.149f, 0}, {0.01f, 1},  {0.149f, 0}, {0.01f, 1}};
    for (const auto& [seconds, presses] : steps)
        EXPECT_EQ(pressesDuring(seconds), presses) << seconds;
    keyUp(Controller::DPAD_DOWN);
    EXPECT_EQ(pressesDuring(1.0f), 0);

    Controller* remote = connect("siriFirstGen");
    keyDown(Controller::DPAD_DOWN, remote);
    EXPECT_EQ(pressesDuring(0.0f), 1);
    // Ten updates of 0.2 s hold the key for two seconds, far beyond the first repeat of a gamepad.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(pressesDuring(0.2f), 0);
}

TEST_F(GCGridTouchManagerTest, AGrabsAndReleasesByModeAndController)
{
    keyDown(Controller::BUTTON_A);
    EXPECT_EQ(take(), Lines{"grab"});
    keyUp(Controller::BUTTON_A);
    EXPECT_EQ(take(), (Lines{ended(0, 0), began(0, 0), "release"}));

    // In mode 3 the key down itself releases, with no grab before it, and the key up adds nothing.
    grid->setMode(3);
    keyDown(Controller::BUTTON_A);
    EXPECT_EQ(take(), (Lines{ended(0, 0), began(0, 0), "release"}));
    keyUp(Controller::BUTTON_A);
    EXPECT_EQ(take(), Lines{});

    // A Siri Remote grabs with one click and drops with the next.
    grid->setMode(0);
    Controller* remote = connect("siriSecondGen");
    tap(Controller::BUTTON_A, remote);
    EXPECT_EQ(take(), Lines{"grab"});
    tap(Controller::BUTTON_A, remote);
    EXPECT_EQ(take(), (Lines{ended(0, 0), began(0, 0), "release"}));

    // In mode 2 A glides the held touch to the tile below.
    grid->setMode(2);
    // This moves the focus without sending a touch, so the only line logged below is the move. One
    // update of 0.2 s is long enough to finish the glide from 200 to 100.
    grid->setLastTouchedPosition(200, 200);
    tap(Controller::BUTTON_A);
    grid->update(0.2f);
    EXPECT_EQ(take(), Lines{moved(200, 100)});
    EXPECT_EQ(grid->focusPosition, Vec2(200, 100));
}

TEST_F(GCGridTouchManagerTest, AReleaseDuringADispatchRunsItsEndThenItsBeginNextUpdate)
{
    auto* releaser = engine::EventListenerCustom::create("release", [this](engine::EventCustom*) {
        // The hook runs at once, inside the dispatch, but the end and the begin are held back
        // until the next update.
        grid->onFakeTouchEnded();
    });
    second->addEventListenerWithFixedPriority(releaser, 1);
    second->dispatchCustomEvent("release");
    EXPECT_EQ(take(), Lines{"release"});
    grid->update(kStep);
    EXPECT_EQ(take(), (Lines{ended(0, 0), began(0, 0)}));
}

TEST_F(GCGridTouchManagerTest, BeginsReplaceTheOldTouchWithOrWithoutACancel)
{
    grid->setLastTouchedPosition(100, 0);
    // With the last argument false the touch on (0, 0) is replaced silently. With true, a touch
    // still in progress gets its cancel first, as the third begin below shows.
    grid->doTouchBegan(false, "", false);
    EXPECT_EQ(take(), Lines{began(100, 0)});

    // A marked cancel is remembered by the next begin only.
    grid->cancelFakeTouch(true, false);
    EXPECT_EQ(take(), Lines{});
    grid->doTouchBegan(false, "", true);
    EXPECT_TRUE(grid->beganAfterCancel);
    grid->doTouchBegan(false, "", true);
    EXPECT_FALSE(grid->beganAfterCancel);
    EXPECT_EQ(take(), (Lines{began(100, 0), cancelled(), began(100, 0)}));

    // B on a Siri Remote forgets the mark; on a gamepad it stays.
    grid->cancelFakeTouch(true, true);
    tap(Controller::BUTTON_B, connect("siriFirstGen"));
    grid->doTouchBegan(false, "", true);
    EXPECT_FALSE(grid->beganAfterCancel);
    grid->cancelFakeTouch(true, true);
    tap(Controller::BUTTON_B, pad());
    grid->doTouchBegan(false, "", true);
    EXPECT_TRUE(grid->beganAfterCancel);
}

// A target that drops the touch it is being given must not free it under the dispatch.
TEST_F(GCGridTouchManagerTest, ATouchCancelledWhileItsBeginIsDispatchedOutlivesTheDispatch)
{
    auto* dropper = engine::EventListenerTouchOneByOne::create();
    dropper->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        grid->cancelFakeTouch(false, true);
        // Returning false leaves the touch unclaimed, so the dispatch goes on to the next
        // listener.
        return false;
    };
    second->addEventListenerWithFixedPriority(dropper, 5);
    grid->setLastTouchedPosition(100, 0);
    grid->doTouchBegan(false, "", false);
    // The target after it is still handed the began, of a touch already cancelled (window
    // point 0, 0); the cancel itself went out before anyone had claimed the touch.
    EXPECT_EQ(take(), Lines{"began 0,0"});
    EXPECT_FALSE(grid->isTouchInProgress());
}

TEST_F(GCGridTouchManagerTest, ClearedRowsKeepTheirBoundsAndRowsCanBeSelected)
{
    // The new points reach only to 150, yet the first down wraps to (0, 300), the edge of the old
    // board. The second down finds the nearest real point below that, (0, 150).
    grid->clearRow(0);
    registerBoard(50.0f);
    grid->setLastTouchedPosition(0, 0);
    tap(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 300)}));
    tap(Controller::DPAD_DOWN);
    EXPECT_EQ(take(), (Lines{cancelled(), began(0, 150)}));

    grid->addTouchPoint(2, 500, 500);
    grid->selectRow(2);
    EXPECT_EQ(grid->getFocusRow(), 2);
    EXPECT_EQ(grid->focusPosition, Vec2(500, 500));
    grid->selectRow(0);
    EXPECT_EQ(grid->focusPosition, Vec2(0, 150));
    // Row 3 has no points, so the selection is ignored and row 0 stays.
    grid->selectRow(3);
    EXPECT_EQ(grid->getFocusRow(), 0);

    grid->setClosestLastTouched(Vec2(140, 140), 0);
    EXPECT_EQ(grid->focusPosition, Vec2(150, 150));
    // The focus row becomes that of the point found, 2, and not the 1 passed in.
    grid->setClosestLastTouched(Vec2(480, 480), 1);
    EXPECT_EQ(grid->focusPosition, Vec2(500, 500));
    EXPECT_EQ(grid->getFocusRow(), 2);
}

TEST_F(GCGridTouchManagerTest, ARealTouchStopsTheGlideAndTheRepeatAndOnlyTheGridLeavesControllerMode)
{
    {
        // A button manager that heard a key and went away: its controller mode is its own.
        GCTouchManager* buttons = GCTouchManager::create(false);
        parent->addChild(buttons);
        tap(Controller::BUTTON_X);
        parent->removeChild(buttons);
        // Clearing the pool lets the removed manager go before the screen is touched, so it cannot
        // react to that touch.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    ASSERT_TRUE(GCTouchManager::isControllerActive());
    grid->setHolding(true);
    keyDown(Controller::DPAD_RIGHT);
    grid->update(0.05f);
    take();
    ASSERT_TRUE(GCGridTouchManager::isControllerActive());

    touchScreen(150, 150);
    EXPECT_EQ(take(), Lines{cancelled()});
    // A full second would finish the glide and bring several repeats if either were still running.
    grid->update(1.0f);
    EXPECT_EQ(take(), Lines{});
    EXPECT_FALSE(GCGridTouchManager::isControllerActive());
    // The two classes keep separate controller modes, so the grid leaving its own does not end the
    // other.
    EXPECT_TRUE(GCTouchManager::isControllerActive());
}

} // namespace
} // namespace tilvan::test
