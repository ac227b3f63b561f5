/*
 * Lets a controller play the board by sending synthetic touches. A direction key looks for a
 * target point; then either a new touch is pressed there or, while a tile is held, the current
 * touch glides to it. Button A grabs and drops, with the mode deciding which. The focus, the
 * current touch and the two timers are shared by all these paths, and update sends queued touches
 * before it advances the glide and the key repeat. A real touch cancels the synthetic one.
 */
#include "game/ui/GCGridTouchManager.h"

#include <algorithm>

#include "engine/core/Controller.h"
#include "engine/core/Event.h"
#include "engine/core/Touch.h"
#include "game/visual/Easing.h"

using engine::Vec2;

// Both are static, so all managers share one flag and one touch number.
bool GCGridTouchManager::controllerActive = false;
int GCGridTouchManager::fakeTouchCount = 0;

namespace {

constexpr float kGlideSeconds = 0.1f;
constexpr float kFirstRepeatSeconds = 0.325f;
constexpr float kFastestRepeatSeconds = 0.15f;

// Modes the board switches to while a power-up is dragged.
constexpr int kModeGrab = 0;
// Here direction keys always press anew instead of gliding, left and right do not wrap, and A
// glides to the next point below.
constexpr int kModeDropBelow = 2;
// Here A ends the touch as soon as it goes down, its release does nothing, and up and down stay
// within the focus row.
constexpr int kModeNoGrab = 3;

} // namespace

// The manager is autoreleased, so the caller must add it to a parent or retain it.
GCGridTouchManager* GCGridTouchManager::create(bool showMarker)
{
    auto* manager = new GCGridTouchManager(showMarker);
    manager->init();
    manager->autorelease();
    return manager;
}

// No axis handler is given: left stick moves arrive as key codes, which focusDirectionForKey
// knows.
GCGridTouchManager::GCGridTouchManager(bool showMarker)
    : ControllerFocusNode(
          showMarker,
          FakeTouchChannel::Handlers{
              [this](engine::Controller* controller, int key, engine::Event* event) { onKeyDown(controller, key, event); },
              [this](engine::Controller*, int key, engine::Event*) { onKeyUp(key); }, nullptr,
              [this] { onRealTouchBegan(); }})
{
    dragTimer.setDuration(kGlideSeconds);
    dragTimer.finish();
    repeatTimer.setDuration(kFirstRepeatSeconds);
    repeatTimer.finish();
}

bool GCGridTouchManager::isControllerActive()
{
    return controllerActive;
}

// --- targets and focus ---

void GCGridTouchManager::addTouchPoint(int row, float x, float y)
{
    if (!addRowPoint(row, x, y))
        return;
    // A new row's bounds start at the point that made it.
    rowMaxX.resize(rows.size(), x);
    rowMinX.resize(rows.size(), x);
    rowMaxY.resize(rows.size(), y);
    rowMinY.resize(rows.size(), y);
    const auto index = static_cast<std::size_t>(row);
    // Points at x 40, 10 and 90 leave the row with a minimum of 10 and a maximum of 90; wrapAround
    // uses these as the edges.
    rowMaxX[index] = std::max(rowMaxX[index], x);
    rowMinX[index] = std::min(rowMinX[index], x);
    rowMaxY[index] = std::max(rowMaxY[index], y);
    rowMinY[index] = std::min(rowMinY[index], y);
}

void GCGridTouchManager::clearRow(int row)
{
    // The row itself stays, so the numbers of the rows after it remain valid.
    if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
        rows[static_cast<std::size_t>(row)].clear();
}

void GCGridTouchManager::selectRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    // An empty row still becomes the focus row, but the focus point stays where it was.
    focusRow = row;
    const std::vector<Vec2>& points = rows[static_cast<std::size_t>(row)];
    if (!points.empty())
        focusPosition = points.front();
}

void GCGridTouchManager::setLastTouched(int row, float x, float y)
{
    if (row < 0)
        return;
    focusPosition = Vec2(x, y);
    focusRow = row;
    // Skipped rows get the same point: with one entry stored, a touch in row 3 fills rows 1 to 3,
    // so setFocusFromLastTouched finds a value for each.
    while (lastTouched.size() < static_cast<std::size_t>(row) + 1)
        lastTouched.emplace_back(x, y);
    lastTouched[static_cast<std::size_t>(row)] = Vec2(x, y);
    hasFocus = true;
}

void GCGridTouchManager::setLastTouchedPosition(float x, float y)
{
    setLastTouched(focusRow, x, y);
}

void GCGridTouchManager::setFocusFromLastTouched(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= lastTouched.size())
        return;
    focusPosition = lastTouched[static_cast<std::size_t>(row)];
    focusRow = row;
}

void GCGridTouchManager::setClosestLastTouched(Vec2 position, int row)
{
    // The focus is moved first because the search measures from it. Points of the given row win
    // over closer ones elsewhere, and without a candidate the focus stays at the position passed
    // in.
    focusPosition = position;
    focusRow = row;
    const FocusTarget best = findBestTarget(focusScoreDistance, true);
    focusPosition = best.point;
    focusRow = best.row;
}

FocusTarget GCGridTouchManager::findBestTarget(FocusScore score, bool searchOtherRows) const
{
    return findFocusTarget(rows, FocusTarget{focusPosition, focusRow}, score, searchOtherRows);
}

// --- fake touches ---

void GCGridTouchManager::doTouchBegan(bool queue, const std::string& name, bool cancelOld)
{
    onFakeTouchBegan(focusPosition, focusRow, queue, name, cancelOld);
}

void GCGridTouchManager::onFakeTouchBegan(Vec2 position, int row, bool queue, const std::string&, bool cancelOld)
{
    if (!acceptsFakeTouches())
        return;
    // Position and row are captured by value, since the action may run in a later update when the
    // focus has moved on. With queue set it waits even if nothing is being dispatched.
    channel.runOrQueue([this, position, row, cancelOld] { beginFakeTouch(position, row, cancelOld); }, queue);
}

void GCGridTouchManager::beginFakeTouch(Vec2 position, int row, bool cancelOld)
{
    // An unmarked cancel: the old touch goes, with or without its cancel event.
    cancelFakeTouch(false, cancelOld);
    ensureCurrentTouch(fakeTouchCount);
    pointTouchAt(currentTouch, fakeTouchCount, position);
    sendFakeTouchEvent(currentTouch, FakeTouchChannel::began);
    // The mark passes to this one touch and is then cleared, so only the first touch after a
    // marked cancel carries it. Both change after the began event has gone out.
    beganAfterCancel = cancelMark;
    cancelMark = false;
    drawMarker(position);
    // The focus follows only now, so listeners of the began event still see the old one.
    setLastTouched(row, position.x, position.y);
}

void GCGridTouchManager::endFakeTouch(Vec2 position)
{
    if (currentTouch == nullptr)
        return;
    engine::Touch* touch = currentTouch;
    // Cleared before the event goes out, so a listener that calls back cannot end the same touch
    // twice. The local pointer keeps the reference until the release below.
    currentTouch = nullptr;
    pointTouchAt(touch, fakeTouchCount, position);
    sendFakeTouchEvent(touch, FakeTouchChannel::ended);
    touch->release();
}

void GCGridTouchManager::onFakeTouchEnded()
{
    grabArmed = true;
    holding = false;
    const Vec2 position = focusPosition;
    // If a dispatch is under way, this and the new press are both queued; the queue keeps their
    // order, so the old touch ends before the next begins.
    channel.runOrQueue([this, position] { endFakeTouch(position); }, false);
    // The focused tile stays touched: the end is followed by a new press on the same point.
    onFakeTouchBegan(focusPosition, 0, false, std::string(), true);
    if (onRelease)
        onRelease();
}

void GCGridTouchManager::cancelFakeTouch(bool mark, bool dispatch)
{
    if (isTouchInProgress()) {
        // Taken out first, so a listener that calls back during the cancel finds no touch.
        engine::Touch* touch = currentTouch;
        currentTouch = nullptr;
        if (dispatch) {
            touch->setTouchInfo(fakeTouchCount, 0.0f, 0.0f, 0.0f, 0.0f);
            sendFakeTouchEvent(touch, FakeTouchChannel::cancelled);
        }
        touch->release();
        // A mark already set survives a later unmarked cancel.
        cancelMark = cancelMark || mark;
    }
    // Done even without a touch, so a cancel also stops a held key from repeating.
    repeatTimer.finish();
    dragTimer.finish();
}

void GCGridTouchManager::sendFakeTouchEvent(engine::Touch* touch, int code)
{
    FakeTouchChannel::send(touch, code);
    // Set only now: listeners that call back during the dispatch see the previous code.
    lastEventCode = code;
}

// --- per frame ---

void GCGridTouchManager::update(float dt)
{
    // Goes first so that touches put off during a dispatch are sent before the glide moves the
    // current one.
    channel.runQueued();
    stepGlide(dt);
    stepRepeat(dt);
    applyActivation();
}

void GCGridTouchManager::stepGlide(float dt)
{
    if (dragTimer.isDone())
        return;
    // The touch can end or be cancelled in mid-glide; the glide is then dropped and the focus
    // stays at its start.
    if (currentTouch == nullptr) {
        dragTimer.finish();
        return;
    }
    dragTimer.update(dt);
    // The glide starts from the focus, which moves only when a glide completes.
    const float t = easeOutQuadUnit(dragTimer.getProgress());
    const Vec2 point = focusPosition + (dragTarget - focusPosition) * t;
    pointTouchAt(currentTouch, 0, point);
    sendFakeTouchEvent(currentTouch, FakeTouchChannel::moved);
    // The last moved event has already reached the target, so the focus can now take its place
    // there.
    if (dragTimer.isDone())
        setLastTouched(dragRow, dragTarget.x, dragTarget.y);
}

void GCGridTouchManager::stepRepeat(float dt)
{
    if (repeatTimer.isDone())
        return;
    repeatTimer.update(dt);
    // On a Siri Remote the timer just runs out: one press makes one move.
    if (!repeatTimer.isDone() || isSiriRemote())
        return;
    // Read before pressKey, because press sets the duration back to the first delay. The waits run
    // 0.325, 0.1625 and then 0.15 s, where the lower limit holds them.
    const float previous = repeatTimer.duration;
    pressKey(heldKey, nullptr);
    repeatTimer.setDuration(std::max(previous * 0.5f, kFastestRepeatSeconds));
    repeatTimer.reset();
}

void GCGridTouchManager::pressKey(int key, engine::Event* event)
{
    switch (focusDirectionForKey(key)) {
    case FocusDirection::up:
        pressUp(key);
        break;
    case FocusDirection::down:
        pressDown(key);
        break;
    case FocusDirection::left:
        pressLeft(key, event);
        break;
    case FocusDirection::right:
        pressRight(key, event);
        break;
    case FocusDirection::none:
        break;
    }
}

// --- direction keys ---

void GCGridTouchManager::pressUp(int key)
{
    // Up and down pass no event on, so only left and right hand theirs to stopKeyIfFocusMoved.
    press(FocusDirection::up, key, nullptr);
}

void GCGridTouchManager::pressDown(int key)
{
    press(FocusDirection::down, key, nullptr);
}

void GCGridTouchManager::pressLeft(int key, engine::Event* event)
{
    press(FocusDirection::left, key, event);
}

void GCGridTouchManager::pressRight(int key, engine::Event* event)
{
    press(FocusDirection::right, key, event);
}

void GCGridTouchManager::press(FocusDirection direction, int key, engine::Event* event)
{
    // A hook that returns false takes the key over: no touch is sent, and heldKey and the repeat
    // timer are left alone.
    if (!runDirectionHook(direction))
        return;
    const bool vertical = direction == FocusDirection::up || direction == FocusDirection::down;
    // Copied now because onFakeTouchBegan can move the focus before the comparison below.
    const Vec2 before = focusPosition;
    // Other rows are searched only for up and down with no tile held; a held tile stays in its row
    // unless it wraps.
    FocusTarget target = findBestTarget(focusScoreFor(direction), vertical && !holding && mode != kModeNoGrab);
    // wrapAround reads row 0's bounds and the first last-touched point, so neither list may be
    // empty.
    const bool canWrap = !rows.empty() && !lastTouched.empty() && (vertical || mode != kModeDropBelow);
    if (canWrap && isSameFocusPoint(target.point, focusPosition))
        target = wrapAround(direction);
    // A held tile must keep its touch, so that touch is moved; otherwise the old one is cancelled
    // and a new one begins at the target.
    if (holding && isTouchInProgress() && mode != kModeDropBelow)
        glideTo(target);
    else
        onFakeTouchBegan(target.point, target.row, false, std::string(), true);
    stopKeyIfFocusMoved(event, target.point, before);
    // Must follow the touch: beginning one cancels the old one, which finishes this timer.
    repeatTimer.setDuration(kFirstRepeatSeconds);
    repeatTimer.reset();
    heldKey = key;
}

FocusTarget GCGridTouchManager::wrapAround(FocusDirection direction)
{
    // Always row 0's bounds: the board keeps every tile in row 0. While holding, the focus is
    // put one step beyond the far edge, so the glide that follows ends on the edge tile.
    const Vec2 last = lastTouched.front();
    switch (direction) {
    // Going down past the bottom leads to the top. With a top edge of 500 and a step of 50, a held
    // tile's focus is put at 550, and the glide runs down from there to 500.
    case FocusDirection::down:
        if (holding)
            setLastTouched(0, last.x, rowMaxY[0] + step);
        return FocusTarget{Vec2(last.x, rowMaxY[0]), 0};
    case FocusDirection::up:
        if (holding)
            setLastTouched(0, last.x, rowMinY[0] - step);
        return FocusTarget{Vec2(last.x, rowMinY[0]), 0};
    case FocusDirection::left:
        if (holding)
            focusPosition = Vec2(rowMaxX[0] + step, last.y);
        return FocusTarget{Vec2(rowMaxX[0], last.y), 0};
    case FocusDirection::right:
        if (holding)
            focusPosition = Vec2(rowMinX[0] - step, last.y);
        return FocusTarget{Vec2(rowMinX[0], last.y), 0};
    case FocusDirection::none:
        break;
    }
    return FocusTarget{focusPosition, focusRow};
}

void GCGridTouchManager::glideTo(FocusTarget target)
{
    // Nothing is sent here; stepGlide sends the moves from the next update on, over a tenth of a
    // second.
    dragTarget = target.point;
    dragRow = target.row;
    dragTimer.reset();
}

// --- keys and real touches ---

void GCGridTouchManager::onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event)
{
    // Set before any callback runs, so hooks already see the controller as active.
    controllerActive = true;
    noteKeyDown(controller);
    if (focusDirectionForKey(keyCode) != FocusDirection::none) {
        pressKey(keyCode, event);
        return;
    }
    switch (keyCode) {
    case engine::Controller::BUTTON_A:
        onButtonA();
        break;
    case engine::Controller::BUTTON_B:
    case engine::Controller::PAUSE:
        if (onBack)
            onBack();
        // On a Siri Remote, a marked cancel made inside onBack must not carry over to the next
        // touch.
        if (isSiriRemote())
            cancelMark = false;
        break;
    default:
        break;
    }
}

void GCGridTouchManager::onButtonA()
{
    // Runs before the mode is read, so the callback can switch the mode and this same press
    // follows the new one.
    if (onPressA)
        onPressA();
    if (mode == kModeDropBelow) {
        // All rows may be searched if the focus row has nothing below; without a candidate the
        // glide ends where it began.
        glideTo(findBestTarget(focusScoreDown, true));
    } else if (grabArmed && mode == kModeGrab) {
        // With the grab disarmed, the next A press takes the last branch and drops the tile, which
        // arms it again. That is how clicks on a Siri Remote toggle.
        grabArmed = false;
        holding = true;
        if (onGrab)
            onGrab();
    } else {
        onFakeTouchEnded();
    }
}

void GCGridTouchManager::onKeyUp(int keyCode)
{
    // A Siri Remote toggles the grab with clicks; a gamepad drops the tile when A goes up.
    if (keyCode == engine::Controller::BUTTON_A && !isSiriRemote() && mode != kModeDropBelow &&
        mode != kModeNoGrab)
        onFakeTouchEnded();
    // Releasing some other key leaves the repeat of the held one running.
    if (keyCode == heldKey)
        repeatTimer.finish();
}

void GCGridTouchManager::onRealTouchBegan()
{
    // The synthetic touch is cancelled with its event, so listeners let go of it, but without a
    // mark for the next one.
    controllerActive = false;
    cancelFakeTouch(false, true);
}
