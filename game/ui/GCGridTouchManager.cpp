#include "game/ui/GCGridTouchManager.h"

#include <algorithm>

#include "engine/content/DrawNode.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerController.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/FocusSearch.h"
#include "game/visual/Easing.h"

using engine::Vec2;

bool GCGridTouchManager::controllerActive = false;
int GCGridTouchManager::fakeTouchCount = 0;

namespace {

constexpr int kBegan = 0;
constexpr int kMoved = 1;
constexpr int kEnded = 2;
constexpr int kCancelled = 3;

constexpr float kGlideSeconds = 0.1f;
constexpr float kFirstRepeatSeconds = 0.325f;
constexpr float kFastestRepeatSeconds = 0.15f;

// Modes the board switches to while a power-up is dragged.
constexpr int kModeGrab = 0;
constexpr int kModeDropBelow = 2;
constexpr int kModeNoGrab = 3;

// Codes the navigation accepts as up, down, left and right besides the pad's own; the
// controller layer never sends them.
constexpr int kAltUp = 1019;
constexpr int kAltDown = 1020;
constexpr int kAltLeft = 1021;
constexpr int kAltRight = 1022;

engine::EventDispatcher* firstDispatcher()
{
    return engine::Director::getInstance()->getEventDispatcher();
}

engine::EventDispatcher* secondDispatcher()
{
    return engine::Director::getInstance()->getSecondEventDispatcher();
}

bool isSiriRemote()
{
    return ControllerManager::instance().isSiriRemote();
}

} // namespace

GCGridTouchManager* GCGridTouchManager::create(bool showMarker)
{
    auto* manager = new GCGridTouchManager(showMarker);
    manager->init();
    manager->autorelease();
    return manager;
}

GCGridTouchManager::GCGridTouchManager(bool showMarker) : showMarker(showMarker)
{
    dragTimer.setDuration(kGlideSeconds);
    dragTimer.finish();
    repeatTimer.setDuration(kFirstRepeatSeconds);
    repeatTimer.finish();

    marker = engine::DrawNode::create(2.0f);
    addChild(marker);

    // Held by the manager too: whoever empties the dispatcher must not free them under it.
    touchListener = engine::EventListenerTouchOneByOne::create();
    touchListener->retain();
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) { return onRealTouchBegan(touch); };
    firstDispatcher()->addEventListenerWithFixedPriority(touchListener, 1);

    controllerListener = engine::EventListenerController::create();
    controllerListener->retain();
    controllerListener->onConnected = [](engine::Controller* controller, engine::Event*) {
        ControllerManager::instance().detectControllerType(controller);
    };
    controllerListener->onKeyDown = [this](engine::Controller* controller, int key, engine::Event* event) {
        onKeyDown(controller, key, event);
    };
    controllerListener->onKeyUp = [this](engine::Controller*, int key, engine::Event*) { onKeyUp(key); };
    firstDispatcher()->addEventListenerWithFixedPriority(controllerListener, 20);

    scheduleUpdate();
}

GCGridTouchManager::~GCGridTouchManager()
{
    // A removal during a dispatch is only noted; the callbacks must not reach a manager
    // that has gone.
    controllerListener->onConnected = nullptr;
    controllerListener->onKeyDown = nullptr;
    controllerListener->onKeyUp = nullptr;
    touchListener->onTouchBegan = nullptr;
    firstDispatcher()->removeEventListener(controllerListener);
    firstDispatcher()->removeEventListener(touchListener);
    controllerListener->release();
    touchListener->release();
    if (currentTouch != nullptr)
        currentTouch->release();
}

bool GCGridTouchManager::isControllerActive()
{
    return controllerActive;
}

bool GCGridTouchManager::isTouchInProgress() const
{
    return currentTouch != nullptr && (lastEventCode == kBegan || lastEventCode == kMoved);
}

// --- targets and focus ---

void GCGridTouchManager::addTouchPoint(int row, float x, float y)
{
    if (row < 0)
        return;
    if (!hasFocus) {
        focusPosition = Vec2(x, y);
        focusRow = row;
    }
    const auto index = static_cast<std::size_t>(row);
    while (rows.size() < index + 1) {
        // A new row's bounds start at the point that made it.
        rows.emplace_back();
        rowMaxX.push_back(x);
        rowMinX.push_back(x);
        rowMaxY.push_back(y);
        rowMinY.push_back(y);
    }
    rows[index].emplace_back(x, y);
    rowMaxX[index] = std::max(rowMaxX[index], x);
    rowMinX[index] = std::min(rowMinX[index], x);
    rowMaxY[index] = std::max(rowMaxY[index], y);
    rowMinY[index] = std::min(rowMinY[index], y);
}

void GCGridTouchManager::clearRow(int row)
{
    if (row >= 0 && static_cast<std::size_t>(row) < rows.size())
        rows[static_cast<std::size_t>(row)].clear();
}

void GCGridTouchManager::selectRow(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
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

// --- activation ---

void GCGridTouchManager::setActive(bool on)
{
    if (on) {
        active = true;
        activationPending = true;
        return;
    }
    controllerListener->setEnabled(false);
    active = false;
    marker->clear();
    pendingActions.clear();
}

// --- fake touches ---

void GCGridTouchManager::doTouchBegan(bool queue, const std::string& name, bool cancelOld)
{
    onFakeTouchBegan(focusPosition, focusRow, queue, name, cancelOld);
}

void GCGridTouchManager::onFakeTouchBegan(Vec2 position, int row, bool queue, const std::string&, bool cancelOld)
{
    if (!active || rows.empty())
        return;
    runOrQueue([this, position, row, cancelOld] { beginFakeTouch(position, row, cancelOld); }, queue);
}

void GCGridTouchManager::beginFakeTouch(Vec2 position, int row, bool cancelOld)
{
    if (isTouchInProgress()) {
        // Taken out first, so a listener that calls back during the cancel finds no touch.
        engine::Touch* old = currentTouch;
        currentTouch = nullptr;
        if (cancelOld) {
            old->setTouchInfo(fakeTouchCount, 0.0f, 0.0f, 0.0f, 0.0f);
            sendFakeTouchEvent(old, kCancelled);
        }
        old->release();
    }
    repeatTimer.finish();
    dragTimer.finish();
    if (currentTouch == nullptr) {
        currentTouch = new engine::Touch();
        currentTouch->setFakeTouch(true);
        ++fakeTouchCount;
    }
    const Vec2 window = windowPoint(position);
    currentTouch->setTouchInfo(fakeTouchCount, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(currentTouch, kBegan);
    beganAfterCancel = cancelMark;
    cancelMark = false;
    if (showMarker) {
        marker->clear();
        marker->drawSolidCircle(position, 50.0f, 0.0f, 20, markerColor);
    }
    setLastTouched(row, position.x, position.y);
}

void GCGridTouchManager::endFakeTouch(Vec2 position)
{
    if (currentTouch == nullptr)
        return;
    engine::Touch* touch = currentTouch;
    currentTouch = nullptr;
    const Vec2 window = windowPoint(position);
    touch->setTouchInfo(fakeTouchCount, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(touch, kEnded);
    touch->release();
}

void GCGridTouchManager::onFakeTouchEnded()
{
    grabArmed = true;
    holding = false;
    const Vec2 position = focusPosition;
    runOrQueue([this, position] { endFakeTouch(position); }, false);
    // The focused tile stays touched: the end is followed by a new press on the same point.
    onFakeTouchBegan(focusPosition, 0, false, std::string(), true);
    if (onRelease)
        onRelease();
}

void GCGridTouchManager::cancelFakeTouch(bool mark, bool dispatch)
{
    if (isTouchInProgress()) {
        engine::Touch* touch = currentTouch;
        currentTouch = nullptr;
        if (dispatch) {
            touch->setTouchInfo(fakeTouchCount, 0.0f, 0.0f, 0.0f, 0.0f);
            sendFakeTouchEvent(touch, kCancelled);
        }
        touch->release();
        cancelMark = cancelMark || mark;
    }
    repeatTimer.finish();
    dragTimer.finish();
}

void GCGridTouchManager::sendFakeTouchEvent(engine::Touch* touch, int code)
{
    engine::EventTouch event;
    event.setEventCode(static_cast<engine::EventTouch::EventCode>(code));
    event.addTouch(touch);
    secondDispatcher()->dispatchEvent(&event);
    // Set only now: listeners that call back during the dispatch see the previous code.
    lastEventCode = code;
}

void GCGridTouchManager::runOrQueue(std::function<void()> action, bool force)
{
    if (force || secondDispatcher()->isDispatching()) {
        pendingActions.push_back(std::move(action));
        return;
    }
    action();
}

Vec2 GCGridTouchManager::windowPoint(Vec2 position) const
{
    const engine::Node* parent = getParent();
    const Vec2 world = parent != nullptr ? parent->localToWorld(position) : position;
    return engine::Director::getInstance()->convertToUI(world);
}

// --- per frame ---

void GCGridTouchManager::update(float dt)
{
    if (!secondDispatcher()->isDispatching()) {
        // Swapped out first: what these actions request waits for the next update.
        std::vector<std::function<void()>> actions;
        actions.swap(pendingActions);
        for (const auto& action : actions)
            action();
    }
    stepGlide(dt);
    stepRepeat(dt);
    if (activationPending) {
        controllerListener->setEnabled(active);
        activationPending = false;
    }
}

void GCGridTouchManager::stepGlide(float dt)
{
    if (dragTimer.isDone())
        return;
    if (currentTouch == nullptr) {
        dragTimer.finish();
        return;
    }
    dragTimer.update(dt);
    // The glide starts from the focus, which moves only when a glide completes.
    const float t = easeOutQuadUnit(dragTimer.getProgress());
    const Vec2 point = focusPosition + (dragTarget - focusPosition) * t;
    const Vec2 window = windowPoint(point);
    currentTouch->setTouchInfo(0, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(currentTouch, kMoved);
    if (dragTimer.isDone())
        setLastTouched(dragRow, dragTarget.x, dragTarget.y);
}

void GCGridTouchManager::stepRepeat(float dt)
{
    if (repeatTimer.isDone())
        return;
    repeatTimer.update(dt);
    if (!repeatTimer.isDone() || isSiriRemote())
        return;
    const float previous = repeatTimer.duration;
    pressAgain(heldKey);
    repeatTimer.setDuration(std::max(previous * 0.5f, kFastestRepeatSeconds));
    repeatTimer.reset();
}

void GCGridTouchManager::pressAgain(int key)
{
    switch (key) {
    case engine::Controller::DPAD_UP:
    case engine::Controller::LEFT_THUMBSTICK_UP:
    case kAltUp:
        pressUp(key);
        break;
    case engine::Controller::DPAD_DOWN:
    case engine::Controller::LEFT_THUMBSTICK_DOWN:
    case kAltDown:
        pressDown(key);
        break;
    case engine::Controller::DPAD_LEFT:
    case engine::Controller::LEFT_THUMBSTICK_LEFT:
    case kAltLeft:
        pressLeft(key, nullptr);
        break;
    case engine::Controller::DPAD_RIGHT:
    case engine::Controller::LEFT_THUMBSTICK_RIGHT:
    case kAltRight:
        pressRight(key, nullptr);
        break;
    default:
        break;
    }
}

// --- direction keys ---

void GCGridTouchManager::pressUp(int key)
{
    press(Direction::up, key, nullptr);
}

void GCGridTouchManager::pressDown(int key)
{
    press(Direction::down, key, nullptr);
}

void GCGridTouchManager::pressLeft(int key, engine::Event* event)
{
    press(Direction::left, key, event);
}

void GCGridTouchManager::pressRight(int key, engine::Event* event)
{
    press(Direction::right, key, event);
}

void GCGridTouchManager::press(Direction direction, int key, engine::Event* event)
{
    const bool vertical = direction == Direction::up || direction == Direction::down;
    bool enabled = false;
    const std::function<void()>* hook = nullptr;
    FocusScore score = nullptr;
    switch (direction) {
    case Direction::up:
        enabled = upEnabled, hook = &onPressUp, score = focusScoreUp;
        break;
    case Direction::down:
        enabled = downEnabled, hook = &onPressDown, score = focusScoreDown;
        break;
    case Direction::left:
        enabled = leftEnabled, hook = &onPressLeft, score = focusScoreLeft;
        break;
    case Direction::right:
        enabled = rightEnabled, hook = &onPressRight, score = focusScoreRight;
        break;
    }
    if (!enabled)
        return;
    if (*hook)
        (*hook)();
    const Vec2 before = focusPosition;
    FocusTarget target = findBestTarget(score, vertical && !holding && mode != kModeNoGrab);
    const bool canWrap = !rows.empty() && !lastTouched.empty() && (vertical || mode != kModeDropBelow);
    if (canWrap && isSameFocusPoint(target.point, focusPosition))
        target = wrapAround(direction);
    if (holding && isTouchInProgress() && mode != kModeDropBelow)
        glideTo(target);
    else
        onFakeTouchBegan(target.point, target.row, false, std::string(), true);
    // Later controller listeners must not act on a key that moved the focus.
    if (event != nullptr && !isSameFocusPoint(target.point, before))
        event->stopPropagation();
    repeatTimer.setDuration(kFirstRepeatSeconds);
    repeatTimer.reset();
    heldKey = key;
}

FocusTarget GCGridTouchManager::wrapAround(Direction direction)
{
    // Always row 0's bounds: the board keeps every tile in row 0. While holding, the focus is
    // put one step beyond the far edge, so the glide that follows ends on the edge tile.
    const Vec2 last = lastTouched.front();
    switch (direction) {
    case Direction::down:
        if (holding)
            setLastTouched(0, last.x, rowMaxY[0] + step);
        return FocusTarget{Vec2(last.x, rowMaxY[0]), 0};
    case Direction::up:
        if (holding)
            setLastTouched(0, last.x, rowMinY[0] - step);
        return FocusTarget{Vec2(last.x, rowMinY[0]), 0};
    case Direction::left:
        if (holding)
            focusPosition = Vec2(rowMaxX[0] + step, last.y);
        return FocusTarget{Vec2(rowMaxX[0], last.y), 0};
    case Direction::right:
        if (holding)
            focusPosition = Vec2(rowMinX[0] - step, last.y);
        return FocusTarget{Vec2(rowMinX[0], last.y), 0};
    }
    return FocusTarget{focusPosition, focusRow};
}

void GCGridTouchManager::glideTo(FocusTarget target)
{
    dragTarget = target.point;
    dragRow = target.row;
    dragTimer.reset();
}

// --- keys and real touches ---

void GCGridTouchManager::onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event)
{
    controllerActive = true;
    ControllerManager::instance().updateControllerType(controller);
    if (onAnyKey)
        onAnyKey();
    switch (keyCode) {
    case engine::Controller::DPAD_UP:
    case engine::Controller::LEFT_THUMBSTICK_UP:
    case kAltUp:
        pressUp(keyCode);
        break;
    case engine::Controller::DPAD_DOWN:
    case engine::Controller::LEFT_THUMBSTICK_DOWN:
    case kAltDown:
        pressDown(keyCode);
        break;
    case engine::Controller::DPAD_LEFT:
    case engine::Controller::LEFT_THUMBSTICK_LEFT:
    case kAltLeft:
        pressLeft(keyCode, event);
        break;
    case engine::Controller::DPAD_RIGHT:
    case engine::Controller::LEFT_THUMBSTICK_RIGHT:
    case kAltRight:
        pressRight(keyCode, event);
        break;
    case engine::Controller::BUTTON_A:
        onButtonA();
        break;
    case engine::Controller::BUTTON_B:
    case engine::Controller::PAUSE:
        if (onBack)
            onBack();
        if (isSiriRemote())
            cancelMark = false;
        break;
    default:
        break;
    }
}

void GCGridTouchManager::onButtonA()
{
    if (onPressA)
        onPressA();
    if (mode == kModeDropBelow) {
        glideTo(findBestTarget(focusScoreDown, true));
    } else if (grabArmed && mode == kModeGrab) {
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
    if (keyCode == heldKey)
        repeatTimer.finish();
}

bool GCGridTouchManager::onRealTouchBegan(engine::Touch* touch)
{
    if (touch->isFakeTouch())
        return false;
    controllerActive = false;
    cancelFakeTouch(false, true);
    // Never claimed: the real touch goes on to its target as usual.
    return false;
}
