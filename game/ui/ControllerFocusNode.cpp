/*
 * Holds the state and small steps that a controller focus manager builds on: the focus rows, the
 * one synthetic touch, the marker and the switch for hearing keys. Points come in through
 * addRowPoint, key handling goes through noteKeyDown and runDirectionHook, and a touch is made by
 * ensureCurrentTouch before pointTouchAt places it. Switching on takes two steps, setActive and
 * then applyActivation, while switching off is done at once.
 */
#include "game/ui/ControllerFocusNode.h"

#include <utility>

#include "engine/content/DrawNode.h"
#include "engine/core/Event.h"
#include "engine/core/Touch.h"
#include "game/ui/ControllerManager.h"

using engine::Vec2;

ControllerFocusNode::ControllerFocusNode(bool showMarker, FakeTouchChannel::Handlers handlers)
    : showMarker(showMarker), channel(std::move(handlers))
{
    marker = engine::DrawNode::create(2.0f);
    addChild(marker);
    scheduleUpdate();
}

ControllerFocusNode::~ControllerFocusNode()
{
    // The node holds the reference that came with new in ensureCurrentTouch, so it gives it back
    // here.
    if (currentTouch != nullptr)
        currentTouch->release();
}

bool ControllerFocusNode::isSiriRemote()
{
    return ControllerManager::instance().isSiriRemote();
}

bool ControllerFocusNode::isTouchInProgress() const
{
    // Having a touch object is not enough: one whose last event was an end or a cancel counts as
    // over.
    return currentTouch != nullptr &&
           (lastEventCode == FakeTouchChannel::began || lastEventCode == FakeTouchChannel::moved);
}

void ControllerFocusNode::setActive(bool on)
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

void ControllerFocusNode::applyActivation()
{
    if (!activationPending)
        return;
    // Passes active rather than true: a switch-off that came after setActive(true) leaves the
    // request pending, and the keys must then stay off.
    channel.setKeysEnabled(active);
    activationPending = false;
}

bool ControllerFocusNode::addRowPoint(int row, float x, float y)
{
    if (row < 0)
        return false;
    if (!hasFocus) {
        focusPosition = Vec2(x, y);
        focusRow = row;
    }
    const auto index = static_cast<std::size_t>(row);
    // A point for row 3 when only row 0 exists makes four rows, with rows 1 and 2 empty, so
    // readers of rows must expect empty ones.
    if (rows.size() < index + 1)
        rows.resize(index + 1);
    rows[index].emplace_back(x, y);
    return true;
}

bool ControllerFocusNode::runDirectionHook(FocusDirection direction)
{
    bool enabled = rightEnabled;
    const std::function<void()>* hook = &onPressRight;
    if (direction == FocusDirection::up)
        enabled = upEnabled, hook = &onPressUp;
    else if (direction == FocusDirection::down)
        enabled = downEnabled, hook = &onPressDown;
    else if (direction == FocusDirection::left)
        enabled = leftEnabled, hook = &onPressLeft;
    if (enabled && *hook)
        (*hook)();
    // True also when no hook is set: the answer tells whether the direction is allowed, not
    // whether something ran.
    return enabled;
}

void ControllerFocusNode::noteKeyDown(engine::Controller* controller)
{
    ControllerManager::instance().updateControllerType(controller);
    if (onAnyKey)
        onAnyKey();
}

void ControllerFocusNode::stopKeyIfFocusMoved(engine::Event* event, Vec2 target, Vec2 before)
{
    if (event != nullptr && !isSameFocusPoint(target, before))
        event->stopPropagation();
}

void ControllerFocusNode::ensureCurrentTouch(int& madeCount)
{
    if (currentTouch != nullptr)
        return;
    currentTouch = new engine::Touch();
    currentTouch->setFakeTouch(true);
    ++madeCount;
}

void ControllerFocusNode::pointTouchAt(engine::Touch* touch, int id, Vec2 position) const
{
    const Vec2 window = FakeTouchChannel::windowPoint(this, position);
    touch->setTouchInfo(id, window.x, window.y, 0.0f, 0.0f);
}

void ControllerFocusNode::drawMarker(Vec2 position)
{
    if (!showMarker)
        return;
    // Shapes add up in a draw node, so without the clear every earlier position would keep its
    // circle.
    marker->clear();
    marker->drawSolidCircle(position, 50.0f, 0.0f, 20, markerColor);
}
