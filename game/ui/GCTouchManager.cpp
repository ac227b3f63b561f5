#include "game/ui/GCTouchManager.h"

#include <utility>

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

using engine::Vec2;

bool GCTouchManager::controllerActive = false;
int GCTouchManager::fakeTouchCount = 0;

namespace {

constexpr int kBegan = 0;
constexpr int kMoved = 1;
constexpr int kEnded = 2;
constexpr int kCancelled = 3;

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

} // namespace

GCTouchManager* GCTouchManager::create(bool showMarker)
{
    auto* manager = new GCTouchManager(showMarker);
    manager->init();
    manager->autorelease();
    return manager;
}

GCTouchManager::GCTouchManager(bool showMarker) : showMarker(showMarker)
{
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
    controllerListener->onKeyUp = [this](engine::Controller* controller, int key, engine::Event* event) {
        onKeyUp(controller, key, event);
    };
    controllerListener->onAxisEvent = [this](engine::Controller* controller, int key, engine::Event* event) {
        onAxisEvent(controller, key, event);
    };
    firstDispatcher()->addEventListenerWithFixedPriority(controllerListener, 20);

    scheduleUpdate();
}

GCTouchManager::~GCTouchManager()
{
    // A removal during a dispatch is only noted; the callbacks must not reach a manager
    // that has gone.
    controllerListener->onConnected = nullptr;
    controllerListener->onKeyDown = nullptr;
    controllerListener->onKeyUp = nullptr;
    controllerListener->onAxisEvent = nullptr;
    touchListener->onTouchBegan = nullptr;
    firstDispatcher()->removeEventListener(controllerListener);
    firstDispatcher()->removeEventListener(touchListener);
    controllerListener->release();
    touchListener->release();
    retire();
    if (currentTouch != nullptr)
        currentTouch->release();
}

bool GCTouchManager::isControllerActive()
{
    return controllerActive;
}

bool GCTouchManager::isTouchInProgress() const
{
    return currentTouch != nullptr && (lastEventCode == kBegan || lastEventCode == kMoved);
}

void GCTouchManager::addTouchPoint(int row, float x, float y)
{
    if (row < 0)
        return;
    if (!hasFocus) {
        focusPosition = Vec2(x, y);
        focusRow = row;
    }
    if (rows.size() < static_cast<std::size_t>(row) + 1)
        rows.resize(static_cast<std::size_t>(row) + 1);
    rows[static_cast<std::size_t>(row)].emplace_back(x, y);
}

void GCTouchManager::setActive(bool on)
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
    if (!active || rows.empty())
        return;
    runOrQueue([this, position, row] { beginFakeTouch(position, row); }, queue);
}

void GCTouchManager::onFakeTouchEnded()
{
    const Vec2 position = focusPosition;
    runOrQueue([this, position] { endFakeTouch(position); }, false);
}

void GCTouchManager::beginFakeTouch(Vec2 position, int row)
{
    cancelFakeTouch();
    if (currentTouch == nullptr) {
        currentTouch = new engine::Touch();
        currentTouch->setFakeTouch(true);
        ++fakeTouchCount;
    }
    const Vec2 window = windowPoint(position);
    currentTouch->setTouchInfo(fakeTouchCount, window.x, window.y, 0.0f, 0.0f);
    if (showMarker) {
        marker->clear();
        marker->drawSolidCircle(position, 50.0f, 0.0f, 20, markerColor);
    }
    focusPosition = position;
    focusRow = row;
    hasFocus = true;
    sendFakeTouchEvent(currentTouch, kBegan);
}

void GCTouchManager::endFakeTouch(Vec2 position)
{
    if (currentTouch == nullptr)
        return;
    const Vec2 window = windowPoint(position);
    engine::Touch* touch = currentTouch;
    retiredTouches.push_back(touch);
    currentTouch = nullptr;
    touch->setTouchInfo(fakeTouchCount, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(touch, kEnded);
}

void GCTouchManager::cancelFakeTouch()
{
    if (!isTouchInProgress())
        return;
    engine::Touch* touch = currentTouch;
    touch->setTouchInfo(fakeTouchCount, 0.0f, 0.0f, 0.0f, 0.0f);
    retiredTouches.push_back(touch);
    currentTouch = nullptr;
    sendFakeTouchEvent(touch, kCancelled);
}

void GCTouchManager::moveFakeTouch(int row, Vec2 position)
{
    focusPosition = position;
    focusRow = row;
    hasFocus = true;
    const Vec2 window = windowPoint(position);
    currentTouch->setTouchInfo(0, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(currentTouch, kMoved);
}

void GCTouchManager::sendFakeTouchEvent(engine::Touch* touch, int code)
{
    lastEventCode = code;
    engine::EventTouch event;
    event.setEventCode(static_cast<engine::EventTouch::EventCode>(code));
    event.addTouch(touch);
    secondDispatcher()->dispatchEvent(&event);
}

void GCTouchManager::runOrQueue(std::function<void()> action, bool force)
{
    if (force || secondDispatcher()->isDispatching()) {
        pendingActions.push_back(std::move(action));
        return;
    }
    action();
}

void GCTouchManager::update(float)
{
    if (!secondDispatcher()->isDispatching()) {
        // Swapped out first: what these actions request waits for the next update.
        std::vector<std::function<void()>> actions;
        actions.swap(pendingActions);
        for (const auto& action : actions)
            action();
    }
    retire();
    if (activationPending) {
        controllerListener->setEnabled(active);
        activationPending = false;
    }
}

void GCTouchManager::retire()
{
    for (engine::Touch* touch : retiredTouches)
        touch->release();
    retiredTouches.clear();
}

Vec2 GCTouchManager::windowPoint(Vec2 position) const
{
    const engine::Node* parent = getParent();
    const Vec2 world = parent != nullptr ? parent->localToWorld(position) : position;
    return engine::Director::getInstance()->convertToUI(world);
}

void GCTouchManager::press(bool enabled, const std::function<void()>& hook, FocusScore score, engine::Event* event)
{
    if (!enabled)
        return;
    if (hook)
        hook();
    const Vec2 before = focusPosition;
    const FocusTarget target = findFocusTarget(rows, FocusTarget{focusPosition, focusRow}, score, true);
    if (dragsHeldTouch && isTouchInProgress())
        moveFakeTouch(target.row, target.point);
    else
        onFakeTouchBegan(target.point, target.row, false, std::string());
    // Later controller listeners must not act on a key that moved the focus.
    if (event != nullptr && !isSameFocusPoint(target.point, before))
        event->stopPropagation();
}

void GCTouchManager::pressUp()
{
    press(upEnabled, onPressUp, focusScoreUp, nullptr);
}

void GCTouchManager::pressDown()
{
    press(downEnabled, onPressDown, focusScoreDown, nullptr);
}

void GCTouchManager::pressLeft(engine::Event* event)
{
    press(leftEnabled, onPressLeft, focusScoreLeft, event);
}

void GCTouchManager::pressRight(engine::Event* event)
{
    press(rightEnabled, onPressRight, focusScoreRight, event);
}

void GCTouchManager::onKeyDown(engine::Controller* controller, int keyCode, engine::Event* event)
{
    controllerActive = true;
    ControllerManager::instance().updateControllerType(controller);
    if (onAnyKey)
        onAnyKey();
    switch (keyCode) {
    case engine::Controller::BUTTON_A:
        if (onPressA)
            onPressA();
        if (isTouchInProgress()) {
            if (onSiriRemoteSelect && ControllerManager::instance().isSiriRemote())
                onSiriRemoteSelect();
        } else {
            onFakeTouchBegan(focusPosition, 0, false, std::string());
        }
        onFakeTouchEnded();
        break;
    case engine::Controller::BUTTON_B:
    case engine::Controller::PAUSE:
        if (onBack)
            onBack();
        break;
    case engine::Controller::DPAD_UP:
    case engine::Controller::LEFT_THUMBSTICK_UP:
    case kAltUp:
        pressUp();
        break;
    case engine::Controller::DPAD_DOWN:
    case engine::Controller::LEFT_THUMBSTICK_DOWN:
    case kAltDown:
        pressDown();
        break;
    case engine::Controller::DPAD_LEFT:
    case engine::Controller::LEFT_THUMBSTICK_LEFT:
    case kAltLeft:
        pressLeft(event);
        break;
    case engine::Controller::DPAD_RIGHT:
    case engine::Controller::LEFT_THUMBSTICK_RIGHT:
    case kAltRight:
        pressRight(event);
        break;
    default:
        break;
    }
}

void GCTouchManager::onKeyUp(engine::Controller*, int, engine::Event*) {}

void GCTouchManager::onAxisEvent(engine::Controller*, int, engine::Event*) {}

bool GCTouchManager::onRealTouchBegan(engine::Touch* touch)
{
    if (touch->isFakeTouch())
        return false;
    controllerActive = false;
    cancelFakeTouch();
    // Never claimed: the real touch goes on to its target as usual.
    return false;
}
