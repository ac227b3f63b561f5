/*
 * Turns controller keys into synthetic touches that follow one focus point. A direction key asks
 * findFocusTarget for the next point, then slides the held touch there or begins a new one; A ends
 * the touch at the focus, and a real touch cancels it. Begins and ends pass through the channel,
 * and a begin may be queued there until update. Ended and cancelled touches are parked in
 * retiredTouches and released by update or the destructor. The controller flag and the touch
 * number are static, so instances share them.
 */
#include "game/ui/GCTouchManager.h"

#include <utility>

#include "engine/core/Controller.h"
#include "engine/core/Event.h"
#include "engine/core/Touch.h"

using engine::Vec2;

bool GCTouchManager::controllerActive = false;
int GCTouchManager::fakeTouchCount = 0;

GCTouchManager* GCTouchManager::create(bool showMarker)
{
    auto* manager = new GCTouchManager(showMarker);
    manager->init();
    manager->autorelease();
    return manager;
}

GCTouchManager::GCTouchManager(bool showMarker)
    : ControllerFocusNode(
          showMarker,
          FakeTouchChannel::Handlers{
              [this](engine::Controller* controller, int key, engine::Event* event) { onKeyDown(controller, key, event); },
              [this](engine::Controller* controller, int key, engine::Event* event) { onKeyUp(controller, key, event); },
              [this](engine::Controller* controller, int key, engine::Event* event) {
                  onAxisEvent(controller, key, event);
              },
              [this] { onRealTouchBegan(); }})
{
}

GCTouchManager::~GCTouchManager()
{
    retire();
}

bool GCTouchManager::isControllerActive()
{
    return controllerActive;
}

void GCTouchManager::addTouchPoint(int row, float x, float y)
{
    addRowPoint(row, x, y);
}

void GCTouchManager::setFocusPosition(float x, float y)
{
    focusPosition = Vec2(x, y);
    hasFocus = true;
}

void GCTouchManager::doTouchBegan(bool queue, const std::string& name)
{
    onFakeTouchBegan(focusPosition, focusRow, queue, name);
}

void GCTouchManager::onFakeTouchBegan(Vec2 position, int row, bool queue, const std::string&)
{
    // Checked when the request is made, not when it runs. Position and row are captured by value,
    // so a queued begin presses the point asked for even if the focus moves before update.
    if (!acceptsFakeTouches())
        return;
    channel.runOrQueue([this, position, row] { beginFakeTouch(position, row); }, queue);
}

void GCTouchManager::onFakeTouchEnded()
{
    // Unlike the begin, the end does not ask acceptsFakeTouches, so a touch already held can still
    // be released once new ones are refused.
    const Vec2 position = focusPosition;
    channel.runOrQueue([this, position] { endFakeTouch(position); }, false);
}

void GCTouchManager::beginFakeTouch(Vec2 position, int row)
{
    // A touch still held is cancelled first, so its target hears the cancel before another target
    // hears the began.
    cancelFakeTouch();
    ensureCurrentTouch(fakeTouchCount);
    pointTouchAt(currentTouch, fakeTouchCount, position);
    drawMarker(position);
    // The focus is stored before the event goes out, so a handler that reads it sees the new
    // point.
    focusPosition = position;
    focusRow = row;
    hasFocus = true;
    sendFakeTouchEvent(currentTouch, FakeTouchChannel::began);
}

void GCTouchManager::endFakeTouch(Vec2 position)
{
    // Nothing is held after a cancel or an earlier end, so a second release does nothing.
    if (currentTouch == nullptr)
        return;
    engine::Touch* touch = currentTouch;
    // The reference is kept until retire, past the dispatch below. Clearing currentTouch before
    // sending means a handler that starts a new press does not find the old touch there.
    retiredTouches.push_back(touch);
    currentTouch = nullptr;
    pointTouchAt(touch, fakeTouchCount, position);
    sendFakeTouchEvent(touch, FakeTouchChannel::ended);
}

void GCTouchManager::cancelFakeTouch()
{
    if (!isTouchInProgress())
        return;
    engine::Touch* touch = currentTouch;
    // The cancel carries zero coordinates, so its location does not tell where the touch was.
    touch->setTouchInfo(fakeTouchCount, 0.0f, 0.0f, 0.0f, 0.0f);
    retiredTouches.push_back(touch);
    currentTouch = nullptr;
    sendFakeTouchEvent(touch, FakeTouchChannel::cancelled);
}

void GCTouchManager::moveFakeTouch(int row, Vec2 position)
{
    focusPosition = position;
    focusRow = row;
    hasFocus = true;
    pointTouchAt(currentTouch, 0, position);
    sendFakeTouchEvent(currentTouch, FakeTouchChannel::moved);
}

void GCTouchManager::sendFakeTouchEvent(engine::Touch* touch, int code)
{
    lastEventCode = code;
    FakeTouchChannel::send(touch, code);
}

void GCTouchManager::update(float)
{
    // Queued begins run first: a touch they cancel lands in retiredTouches and is released in this
    // same pass.
    channel.runQueued();
    retire();
    applyActivation();
}

void GCTouchManager::retire()
{
    for (engine::Touch* touch : retiredTouches)
        touch->release();
    retiredTouches.clear();
}

void GCTouchManager::press(FocusDirection direction, engine::Event* event)
{
    // When the hook step returns false the key ends here, with focus and touch unchanged.
    if (!runDirectionHook(direction))
        return;
    // Saved now because both branches below can overwrite focusPosition, and the last call
    // compares the target with the old point.
    const Vec2 before = focusPosition;
    const FocusTarget target =
        findFocusTarget(rows, FocusTarget{focusPosition, focusRow}, focusScoreFor(direction), true);
    if (dragsHeldTouch && isTouchInProgress())
        moveFakeTouch(target.row, target.point);
    else
        onFakeTouchBegan(target.point, target.row, false, std::string());
    stopKeyIfFocusMoved(event, target.point, before);
}

void GCTouchManager::pressUp()
{
    press(FocusDirection::up, nullptr);
}

void GCTouchManager::pressDown()
{
    press(FocusDirection::down, nullptr);
}

void GCTouchManager::pressLeft(engine::Event* event)
{
    press(FocusDirection::left, event);
}

void GCTouchManager::pressRight(engine::Event* event)
{
    press(FocusDirection::right, event);
}

void GCTouchManager::onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event)
{
    // Set before any hook or touch event runs, so the code they reach already sees controller
    // mode.
    controllerActive = true;
    noteKeyDown(controller);
    switch (focusDirectionForKey(keyCode)) {
    case FocusDirection::up:
        pressUp();
        return;
    case FocusDirection::down:
        pressDown();
        return;
    case FocusDirection::left:
        pressLeft(event);
        return;
    case FocusDirection::right:
        pressRight(event);
        return;
    case FocusDirection::none:
        break;
    }
    if (keyCode == engine::Controller::BUTTON_A)
        onButtonA();
    else if ((keyCode == engine::Controller::BUTTON_B || keyCode == engine::Controller::PAUSE) && onBack)
        onBack();
}

void GCTouchManager::onButtonA()
{
    if (onPressA)
        onPressA();
    // Tested after onPressA, since that hook may itself begin or cancel a touch.
    if (isTouchInProgress()) {
        if (onSiriRemoteSelect && isSiriRemote())
            onSiriRemoteSelect();
    } else {
        // Nothing pressed yet: a whole tap at the focus, given as row 0.
        onFakeTouchBegan(focusPosition, 0, false, std::string());
    }
    onFakeTouchEnded();
}

void GCTouchManager::onKeyUp(engine::Controller*, int, engine::Event*) {}

void GCTouchManager::onAxisEvent(engine::Controller*, int, engine::Event*) {}

void GCTouchManager::onRealTouchBegan()
{
    // Cleared before the cancel is sent, so a target handling it already reads isControllerActive
    // as false.
    controllerActive = false;
    cancelFakeTouch();
}
