#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Vec2.h"
#include "game/ui/ControllerFocusNode.h"
#include "game/visual/Timer.h"

namespace engine {
class Controller;
class Event;
class Touch;
}

// Drives the tile board with a game controller. The focused tile always holds a synthetic
// touch; A grabs it (held on a gamepad, toggled on a Siri Remote) and direction keys then glide
// the held touch to the next tile, so the board sees a drag. A held direction repeats, and the
// focus wraps around the grid's edges. Touches go through the director's second dispatcher
// like those of the button manager; the two keep separate controller modes and touch tallies.
class GCGridTouchManager : public ControllerFocusNode {
public:
    // Constructs, initialises and autoreleases, as the board does before adding it as a child.
    static GCGridTouchManager* create(bool showMarker);

    explicit GCGridTouchManager(bool showMarker);

    void update(float dt) override;

    void addTouchPoint(int row, float x, float y);
    // The row, its bounds and its last focused point stay: bounds only ever widen.
    void clearRow(int row);
    // A row in range becomes the focus row and its first point the focus.
    void selectRow(int row);
    void setLastTouched(int row, float x, float y);
    void setLastTouchedPosition(float x, float y);
    void setFocusFromLastTouched(int row);
    // The point nearest to the position, in that row when it has one.
    void setClosestLastTouched(engine::Vec2 position, int row);
    // With cancelOld false the touch in progress vanishes without a cancel.
    void doTouchBegan(bool queue, const std::string& name, bool cancelOld);
    void onFakeTouchBegan(engine::Vec2 position, int row, bool queue, const std::string& name, bool cancelOld);
    // The release: ends the touch at the focus and presses the focus again.
    void onFakeTouchEnded();
    // A marked cancel is remembered for the next begin (`beganAfterCancel`); without dispatch
    // the touch vanishes silently. Any glide or repeat stops either way.
    void cancelFakeTouch(bool mark, bool dispatch);
    void pressUp(int key);
    void pressDown(int key);
    void pressLeft(int key, engine::Event* event);
    void pressRight(int key, engine::Event* event);
    void setHolding(bool on) { holding = on; }
    void setMode(int value) { mode = value; }
    void setOnAnyKey(std::function<void()> hook) { onAnyKey = std::move(hook); }

    // True from any controller key until any real touch, across all grid managers.
    static bool isControllerActive();

    int getFocusRow() const { return focusRow; }
    // The focus points of each focus row, in the order they were added.
    const std::vector<std::vector<engine::Vec2>>& getRows() const { return rows; }
    bool isHolding() const { return holding; }

    float step = 0.0f;
    // The board reads the focus to find the focused tile; the tutorial places it.
    using ControllerFocusNode::focusPosition;
    using ControllerFocusNode::hasFocus;
    bool beganAfterCancel = false;

    std::function<void()> onGrab;
    std::function<void()> onRelease;

private:
    FocusTarget findBestTarget(FocusScore score, bool searchOtherRows) const;
    void press(FocusDirection direction, int key, engine::Event* event);
    FocusTarget wrapAround(FocusDirection direction);
    void glideTo(FocusTarget target);
    void beginFakeTouch(engine::Vec2 position, int row, bool cancelOld);
    void endFakeTouch(engine::Vec2 position);
    void sendFakeTouchEvent(engine::Touch* touch, int code);
    void stepGlide(float dt);
    void stepRepeat(float dt);
    void pressKey(int key, engine::Event* event);
    void onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event);
    void onKeyUp(int keyCode);
    void onButtonA();
    void onRealTouchBegan();

    static bool controllerActive;
    static int fakeTouchCount;

    bool grabArmed = true;
    engine::Vec2 dragTarget;
    int dragRow = 0;
    Timer dragTimer;
    Timer repeatTimer;
    int heldKey = 1015;
    bool cancelMark = false;
    bool holding = false;
    int mode = 0;
    std::vector<float> rowMaxX;
    std::vector<float> rowMinX;
    std::vector<float> rowMaxY;
    std::vector<float> rowMinY;
    std::vector<engine::Vec2> lastTouched;
};
