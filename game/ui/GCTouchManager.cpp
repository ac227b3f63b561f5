#include "game/ui/GCTouchManager.h"

#include <utility>

#include "engine/content/DrawNode.h"
#include "engine/core/Controller.h"
#include "engine/core/Event.h"
#include "engine/core/Touch.h"
#include "game/ui/ControllerManager.h"

using engine::Vec2;

bool GCTouchManager::controllerActive = false;
int GCTouchManager::fakeTouchCount = 0;

namespace {

constexpr int kBegan = 0;
constexpr int kMoved = 1;
constexpr int kEnded = 2;
constexpr int kCancelled = 3;

} // namespace

GCTouchManager* GCTouchManager::create(bool showMarker)
{
    auto* manager = new GCTouchManager(showMarker);
    manager->init();
    manager->autorelease();
    return manager;
}

GCTouchManager::GCTouchManager(bool showMarker)
    : showMarker(showMarker),
      channel(FakeTouchChannel::Handlers{
          [this](engine::Controller* controller, int key, engine::Event* event) { onKeyDown(controller, key, event); },
          [this](engine::Controller* controller, int key, engine::Event* event) { onKeyUp(controller, key, event); },
          [this](engine::Controller* controller, int key, engine::Event* event) { onAxisEvent(controller, key, event); },
          [this] { onRealTouchBegan(); }})
{
    marker = engine::DrawNode::create(2.0f);
    addChild(marker);
    scheduleUpdate();
}

GCTouchManager::~GCTouchManager()
{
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
    channel.setKeysEnabled(false);
    active = false;
    marker->clear();
    channel.dropQueued();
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
    channel.runOrQueue([this, position, row] { beginFakeTouch(position, row); }, queue);
}

void GCTouchManager::onFakeTouchEnded()
{
    const Vec2 position = focusPosition;
    channel.runOrQueue([this, position] { endFakeTouch(position); }, false);
}

void GCTouchManager::beginFakeTouch(Vec2 position, int row)
{
    cancelFakeTouch();
    if (currentTouch == nullptr) {
        currentTouch = new engine::Touch();
        currentTouch->setFakeTouch(true);
        ++fakeTouchCount;
    }
    const Vec2 window = FakeTouchChannel::windowPoint(this, position);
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
    const Vec2 window = FakeTouchChannel::windowPoint(this, position);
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
    const Vec2 window = FakeTouchChannel::windowPoint(this, position);
    currentTouch->setTouchInfo(0, window.x, window.y, 0.0f, 0.0f);
    sendFakeTouchEvent(currentTouch, kMoved);
}

void GCTouchManager::sendFakeTouchEvent(engine::Touch* touch, int code)
{
    lastEventCode = code;
    FakeTouchChannel::send(touch, code);
}

void GCTouchManager::update(float)
{
    channel.runQueued();
    retire();
    if (activationPending) {
        channel.setKeysEnabled(active);
        activationPending = false;
    }
}

void GCTouchManager::retire()
{
    for (engine::Touch* touch : retiredTouches)
        touch->release();
    retiredTouches.clear();
}

void GCTouchManager::press(FocusDirection direction, engine::Event* event)
{
    bool enabled = rightEnabled;
    const std::function<void()>* hook = &onPressRight;
    if (direction == FocusDirection::up)
        enabled = upEnabled, hook = &onPressUp;
    else if (direction == FocusDirection::down)
        enabled = downEnabled, hook = &onPressDown;
    else if (direction == FocusDirection::left)
        enabled = leftEnabled, hook = &onPressLeft;
    if (!enabled)
        return;
    if (*hook)
        (*hook)();
    const Vec2 before = focusPosition;
    const FocusTarget target =
        findFocusTarget(rows, FocusTarget{focusPosition, focusRow}, focusScoreFor(direction), true);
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
    controllerActive = true;
    ControllerManager::instance().updateControllerType(controller);
    if (onAnyKey)
        onAnyKey();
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
    if (isTouchInProgress()) {
        if (onSiriRemoteSelect && ControllerManager::instance().isSiriRemote())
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
    controllerActive = false;
    cancelFakeTouch();
}
