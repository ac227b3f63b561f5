/*
 * Shows a clipped window onto a larger inner container and moves that container under touch,
 * inertia, bounce and direct commands. Touches arrive at the view itself or through
 * interceptChildTouch, and both routes share handlePress, handleMove and handleRelease. Drags and
 * timed scrolls meet in moveInnerContainer and setInnerContainerPosition, which mark the cached
 * overshoot stale and report events. Inertia, bounce back and the scrollTo calls share one set of
 * auto-scroll fields, so starting one replaces another, and update advances it. Children added to
 * the view go into the container, while the scroll bars belong to the view.
 */
#include "engine/ui/ScrollView.h"

#include "engine/ui/ScrollViewBar.h"

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <new>

#include "engine/base/ObjectFactory.h"

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "engine/platform/Device.h"
#include "engine/platform/GLView.h"

namespace engine::ui {

namespace {

Ref* createScrollViewObject()
{
    return ScrollView::create();
}

const ObjectFactory::TypeRecord kScrollViewType("ScrollView", &createScrollViewObject);

} // namespace

namespace {

constexpr float kZeroTolerance = 0.0001f;
constexpr float kBounceBackDuration = 1.0f;
// Serves twice while a scroll brakes past an edge: time is divided by it and runs 20 times as
// fast, and distance is multiplied by it and shrinks to a twentieth.
constexpr float kBrakingFactor = 0.05f;
constexpr float kInertiaMoveFactor = 0.85f;
constexpr float kResistanceSpan = 0.3f;
constexpr float kVelocityCapInViewSizes = 5.0f;
constexpr float kInertiaSpeedDivisor = 5.0f;
constexpr size_t kTouchSamples = 5;

// Overshoot carries rounding error, so tests for being out of bounds use this tolerance.
// exactlyZero is for deltas, where the slightest movement counts.
bool nearlyZero(const Vec2& v)
{
    return std::fabs(v.x) <= kZeroTolerance && std::fabs(v.y) <= kZeroTolerance;
}

bool exactlyZero(const Vec2& v)
{
    return v.x == 0.0f && v.y == 0.0f;
}

// Stiffer the further out: no resistance at the edge, full at the span.
float resistance(float outAmount, float span)
{
    if (span == 0.0f) {
        return 1.0f;
    }
    // The result multiplies the drag: with a span of 90, 45 out gives 0.5, and 90 or more gives 0.
    return 1.0f - std::min(std::fabs(outAmount / span), 1.0f);
}

} // namespace

ScrollView* ScrollView::create()
{
    auto* view = new (std::nothrow) ScrollView();
    return autoreleaseIfInitialised(view, view != nullptr && view->init());
}

ScrollView::ScrollView()
{
    setTouchEnabled(true);
    _propagateTouchEvents = false;
}

ScrollView::~ScrollView() = default;

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

bool ScrollView::init()
{
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) {
        createScrollBars();
    }
    return true;
}

// The container goes in as a protected child because the public addChild overloads here forward
// into the container itself. Its z of 1 puts it under the scroll bars, which are added at 2.
void ScrollView::createRenderers()
{
    Layout::createRenderers();
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setPropagatesColor(true);
    _innerContainer->setPropagatesOpacity(true);
    addProtectedChild(_innerContainer, 1, 1);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::onExit()
{
    Layout::onExit();
    stopOverallScroll();
}

void ScrollView::update(float dt)
{
    if (_autoScrolling) {
        processAutoScrolling(dt);
    }
}

// Keeps the container at least as large as the view and puts its top edge at the view's top: a
// view 300 high over a container 800 high gives y = -500. The sum takes the container's anchor to
// be its bottom-left corner. The null test covers a resize before createRenderers has made the
// container.
void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    if (_innerContainer == nullptr) {
        return;
    }
    const Size view = getContentSize();
    _topBoundary = view.height;
    _rightBoundary = view.width;
    const Size inner = _innerContainer->getContentSize();
    _innerContainer->setContentSize(Size(std::max(inner.width, view.width), std::max(inner.height, view.height)));
    setInnerContainerPosition(Vec2(0.0f, view.height - _innerContainer->getContentSize().height));
    scrollBarsScrolled(getOutOfBoundaryAmount(Vec2()));
}

// Children live in the inner container.

void ScrollView::addChild(Node* child)
{
    if (child != nullptr) {
        addChild(child, child->getZOrder(), child->getTag());
    }
}

void ScrollView::addChild(Node* child, int z)
{
    if (child != nullptr) {
        addChild(child, z, child->getTag());
    }
}

void ScrollView::addChild(Node* child, int z, int tag)
{
    if (child == nullptr) {
        return;
    }
    child->setGlobalZOrder(getGlobalZOrder());
    _innerContainer->addChild(child, z, tag);
}

void ScrollView::addChild(Node* child, int z, const std::string& name)
{
    if (child == nullptr) {
        return;
    }
    child->setGlobalZOrder(getGlobalZOrder());
    _innerContainer->addChild(child, z, name);
}

void ScrollView::removeChild(Node* child, bool cleanup)
{
    _innerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildren(true);
}

void ScrollView::removeAllChildren(bool cleanup)
{
    _innerContainer->removeAllChildren(cleanup);
}

RefVector<Node>& ScrollView::getChildren()
{
    return _innerContainer->getChildren();
}

const RefVector<Node>& ScrollView::getChildren() const
{
    return static_cast<const Layout*>(_innerContainer)->getChildren();
}

Node* ScrollView::getChildByTag(int tag) const
{
    return _innerContainer->getChildByTag(tag);
}

Node* ScrollView::getChildByName(const std::string& name) const
{
    return _innerContainer->getChildByName(name);
}

std::size_t ScrollView::getChildCount() const
{
    return _innerContainer->getChildCount();
}

void ScrollView::setLayoutType(Type type)
{
    _innerContainer->setLayoutType(type);
}

Layout::Type ScrollView::getLayoutType() const
{
    return _innerContainer->getLayoutType();
}

// The view arranges nothing itself. setLayoutType passes the type to the container, so only the
// flag needs clearing here.
void ScrollView::doLayout()
{
    _doLayoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    const Type type = _innerContainer->getLayoutType();
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

// Container geometry.

void ScrollView::setInnerContainerSize(const Size& size)
{
    const Size view = getContentSize();
    _innerContainer->setContentSize(Size(std::max(size.width, view.width), std::max(size.height, view.height)));
    const Vec2 anchor = _innerContainer->getAnchorPoint();
    const Size inner = _innerContainer->getContentSize();
    Vec2 position = _innerContainer->getPosition();
    // If the left or top edge is out of place, it is pinned back to x = 0 or to the view's top,
    // allowing for the anchor. With a view 200 high, a container 500 high and an anchor of 0, y
    // becomes -300. A resize therefore returns a scrolled container to its top left.
    if (_innerContainer->getLeftBoundary() != 0.0f) {
        position.x = anchor.x * inner.width;
        setInnerContainerPosition(position);
    }
    if (_innerContainer->getTopBoundary() != view.height) {
        position.y = view.height - (1.0f - anchor.y) * inner.height;
        setInnerContainerPosition(position);
    }
    scrollBarsScrolled(Vec2());
}

const Size& ScrollView::getInnerContainerSize() const
{
    return _innerContainer->getContentSize();
}

const Vec2& ScrollView::getInnerContainerPosition() const
{
    return _innerContainer->getPosition();
}

void ScrollView::setInnerContainerPosition(const Vec2& position)
{
    if (position == _innerContainer->getPosition()) {
        return;
    }
    _innerContainer->setPosition(position);
    // Must come before getOutOfBoundaryAmount, which would otherwise answer from the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        const Vec2 out = getOutOfBoundaryAmount(Vec2());
        // A positive y means the container's top has sunk below the view's top. These events
        // repeat with each move made while out, not once per bounce.
        if (out.y > 0.0f) {
            dispatchEvent(EventType::BOUNCE_TOP);
        }
        if (out.y < 0.0f) {
            dispatchEvent(EventType::BOUNCE_BOTTOM);
        }
        if (out.x < 0.0f) {
            dispatchEvent(EventType::BOUNCE_LEFT);
        }
    }
    dispatchEvent(EventType::CONTAINER_MOVED);
}

Vec2 ScrollView::getOutOfBoundaryAmount(const Vec2& addition)
{
    return outOfBoundaryAmountWithin(addition, _leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary);
}

// Returns the correction that brings the container back: with the view's top at 300 and the
// container's at 280, y is 20; a left edge at 10 against a boundary of 0 gives x = -10. A non-zero
// addition asks about a move not yet made. Only the answer for no addition is cached, since the
// others depend on the argument.
Vec2 ScrollView::outOfBoundaryAmountWithin(const Vec2& addition, float leftEdge, float rightEdge, float topEdge,
                                           float bottomEdge)
{
    const bool plain = exactlyZero(addition);
    if (plain && !_outOfBoundaryAmountDirty) {
        return _outOfBoundaryAmount;
    }
    Vec2 out;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    if (leftEdge < left) {
        out.x = leftEdge - left;
    } else if (rightEdge > right) {
        out.x = rightEdge - right;
    }
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (topEdge > top) {
        out.y = topEdge - top;
    } else if (bottomEdge < bottom) {
        out.y = bottomEdge - bottom;
    }
    if (plain) {
        _outOfBoundaryAmount = out;
        _outOfBoundaryAmountDirty = false;
    }
    return out;
}

bool ScrollView::isOutOfBoundary()
{
    return !nearlyZero(getOutOfBoundaryAmount(Vec2()));
}

// Only VERTICAL and HORIZONTAL drop an axis; BOTH and NONE let the whole vector through.
Vec2 ScrollView::maskByDirection(const Vec2& vector) const
{
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) {
        result.x = 0.0f;
    } else if (_direction == Direction::HORIZONTAL) {
        result.y = 0.0f;
    }
    return result;
}

// canStartBounceBack is false while a finger drags the container and during a timed scroll still
// under way; a bounce started then would overwrite the scroll's fields.
void ScrollView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    setInnerContainerPosition(_innerContainer->getPosition() + maskByDirection(delta));
    scrollBarsScrolled(getOutOfBoundaryAmount(Vec2()));
    if (_bounceEnabled && canStartBounceBack) {
        startBounceBackIfNeeded();
    }
}

// Automatic scrolling.

void ScrollView::startAutoScroll(const Vec2& deltaMove, float time, bool attenuated)
{
    const Vec2 delta = maskByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = delta;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = _innerContainer->getPosition();
    _autoScrollTotalTime = time;
    _autoScrollAccumulatedTime = 0.0f;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2();

    const Vec2 current = getOutOfBoundaryAmount(Vec2());
    if (!nearlyZero(current)) {
        _autoScrollCurrentlyOutOfBoundary = true;
        const Vec2 after = getOutOfBoundaryAmount(delta);
        // Brakes from the start if the move ends still out on the same side. With y out by 20, a
        // delta of -10 ends 30 out, and 20 * 30 is positive. A bounce back moves by exactly 20,
        // ends at 0 and is not braked.
        if (current.x * after.x > 0.0f || current.y * after.y > 0.0f) {
            _autoScrollBraking = true;
            _autoScrollBrakingStartPosition = _innerContainer->getPosition();
        }
    }
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated)
{
    startAutoScroll(destination - _innerContainer->getPosition(), time, attenuated);
}

void ScrollView::startInertialAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    // A fourth root, so the time grows far slower than the speed: 80 units a second gives 80 / 5 =
    // 16 and then 2 seconds, while 16 times that speed only doubles it.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / kInertiaSpeedDivisor));
    startAutoScroll(deltaMove, time, true);
}

bool ScrollView::startBounceBackIfNeeded()
{
    if (!_bounceEnabled) {
        return false;
    }
    const Vec2 out = getOutOfBoundaryAmount(Vec2());
    if (nearlyZero(out)) {
        return false;
    }
    startAutoScroll(out, kBounceBackDuration, true);
    return true;
}

float ScrollView::getAutoScrollStopEpsilon() const
{
    return FLT_EPSILON;
}

void ScrollView::processAutoScrolling(float dt)
{
    float brakingFactor = 1.0f;
    // There are four states: already braking; back inside, which clears the flag; just across an
    // edge, which starts braking from this position; and begun outside without braking. The last
    // is how a bounce back runs, and the flag set by startAutoScroll keeps it out of the third
    // branch.
    if (_autoScrollBraking) {
        brakingFactor = kBrakingFactor;
    } else if (!isOutOfBoundary()) {
        _autoScrollCurrentlyOutOfBoundary = false;
    } else if (!_autoScrollCurrentlyOutOfBoundary) {
        _autoScrollCurrentlyOutOfBoundary = true;
        _autoScrollBraking = true;
        _autoScrollBrakingStartPosition = _innerContainer->getPosition();
        brakingFactor = kBrakingFactor;
    }
    // While braking, a frame of 0.016 seconds counts as 0.32, so the scroll soon ends and the
    // bounce back can begin.
    _autoScrollAccumulatedTime += dt / brakingFactor;

    float percentage = _autoScrollTotalTime > 0.0f ? std::min(_autoScrollAccumulatedTime / _autoScrollTotalTime, 1.0f) : 1.0f;
    // Halfway through the time, (-0.5)^5 + 1 puts the move at about 0.97 of its way. The exponent
    // is a whole number, as pow needs for a negative base.
    if (_autoScrollAttenuate) {
        // Quintic ease-out.
        percentage = std::pow(percentage - 1.0f, 5.0f) + 1.0f;
    }
    bool reachedEnd = std::fabs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    Vec2 position = _autoScrollStartPosition + _autoScrollTargetDelta * (reachedEnd ? 1.0f : percentage);

    // While braking, an edge crossed at 100 with a computed position of 200 places the container
    // at 105. Without bounce, a step past an edge is corrected back onto it and ends the scroll
    // early.
    if (_bounceEnabled && _autoScrollBraking) {
        position = _autoScrollBrakingStartPosition + (position - _autoScrollBrakingStartPosition) * kBrakingFactor;
    } else if (!_bounceEnabled) {
        const Vec2 out = getOutOfBoundaryAmount(position - _innerContainer->getPosition());
        if (!nearlyZero(out)) {
            position = position + out;
            reachedEnd = true;
        }
    }
    if (reachedEnd) {
        // Cleared before the move below, which may start a bounce back that sets it again;
        // clearing it afterwards would cancel that bounce.
        _autoScrolling = false;
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(position - _innerContainer->getPosition(), reachedEnd);
}

void ScrollView::stopScroll()
{
    if (!_scrolling) {
        return;
    }
    scrollBarsTouchEnded();
    _scrolling = false;
    _pressed = false;
    startBounceBackIfNeeded();
    dispatchEvent(EventType::SCROLLING_ENDED);
}

void ScrollView::stopAutoScroll()
{
    if (!_autoScrolling) {
        return;
    }
    scrollBarsTouchEnded();
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0.0f;
    _autoScrollAccumulatedTime = 0.0f;
    dispatchEvent(EventType::AUTOSCROLL_ENDED);
}

// The order matters: stopScroll may start a bounce back, and stopAutoScroll then cancels it.
// Reversed, that scroll would still be pending after the call.
void ScrollView::stopOverallScroll()
{
    stopScroll();
    stopAutoScroll();
}

// Destinations, shared by the animated and the immediate families.

Vec2 ScrollView::destinationOf(Destination which, const Vec2& percent) const
{
    const Size view = getContentSize();
    const Size inner = _innerContainer->getContentSize();
    const Vec2 current = _innerContainer->getPosition();
    // Both are zero or negative while the container is at least as large as the view. For heights
    // 300 and 800, top is -500; 25 percent gives -500 + 125 = -375, and 100 percent gives 0, the
    // bottom. One-axis destinations keep the other coordinate as it is.
    const float top = view.height - inner.height;
    const float right = view.width - inner.width;
    switch (which) {
    case Destination::BOTTOM: return Vec2(current.x, 0.0f);
    case Destination::TOP: return Vec2(current.x, top);
    case Destination::LEFT: return Vec2(0.0f, current.y);
    case Destination::RIGHT: return Vec2(right, current.y);
    case Destination::TOP_LEFT: return Vec2(0.0f, top);
    case Destination::TOP_RIGHT: return Vec2(right, top);
    case Destination::BOTTOM_LEFT: return Vec2(0.0f, 0.0f);
    case Destination::BOTTOM_RIGHT: return Vec2(right, 0.0f);
    case Destination::PERCENT_VERTICAL: return Vec2(current.x, top - top * percent.y / 100.0f);
    case Destination::PERCENT_HORIZONTAL: return Vec2(right * percent.x / 100.0f, current.y);
    case Destination::PERCENT_BOTH: return Vec2(right * percent.x / 100.0f, top - top * percent.y / 100.0f);
    }
    return current;
}

bool ScrollView::needsBothDirections(Destination which)
{
    switch (which) {
    case Destination::TOP_LEFT:
    case Destination::TOP_RIGHT:
    case Destination::BOTTOM_LEFT:
    case Destination::BOTTOM_RIGHT:
    case Destination::PERCENT_BOTH:
        return true;
    default:
        return false;
    }
}

void ScrollView::scrollTo(Destination which, const Vec2& percent, float time, bool attenuated)
{
    // A corner or two-axis target is ignored unless both directions are open. One-axis targets
    // pass, and maskByDirection later drops any movement along a closed axis.
    if (needsBothDirections(which) && _direction != Direction::BOTH) {
        return;
    }
    startAutoScrollToDestination(destinationOf(which, percent), time, attenuated);
}

void ScrollView::jumpTo(Destination which, const Vec2& percent)
{
    if (needsBothDirections(which) && _direction != Direction::BOTH) {
        return;
    }
    // A running scroll would write its own position over the jump on the next update. It is
    // dropped here without AUTOSCROLL_ENDED.
    _autoScrolling = false;
    moveInnerContainer(destinationOf(which, percent) - _innerContainer->getPosition(), true);
}

void ScrollView::scrollToBottom(float time, bool attenuated) { scrollTo(Destination::BOTTOM, Vec2(), time, attenuated); }
void ScrollView::scrollToTop(float time, bool attenuated) { scrollTo(Destination::TOP, Vec2(), time, attenuated); }
void ScrollView::scrollToLeft(float time, bool attenuated) { scrollTo(Destination::LEFT, Vec2(), time, attenuated); }
void ScrollView::scrollToRight(float time, bool attenuated) { scrollTo(Destination::RIGHT, Vec2(), time, attenuated); }
void ScrollView::scrollToTopLeft(float time, bool attenuated) { scrollTo(Destination::TOP_LEFT, Vec2(), time, attenuated); }
void ScrollView::scrollToTopRight(float time, bool attenuated) { scrollTo(Destination::TOP_RIGHT, Vec2(), time, attenuated); }
void ScrollView::scrollToBottomLeft(float time, bool attenuated)
{
    scrollTo(Destination::BOTTOM_LEFT, Vec2(), time, attenuated);
}
void ScrollView::scrollToBottomRight(float time, bool attenuated)
{
    scrollTo(Destination::BOTTOM_RIGHT, Vec2(), time, attenuated);
}
// destinationOf reads percent.y for the vertical and percent.x for the horizontal, so the value
// goes in the matching half. 0 is the top or left, 100 the bottom or right.
void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    scrollTo(Destination::PERCENT_VERTICAL, Vec2(0.0f, percent), time, attenuated);
}
void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated)
{
    scrollTo(Destination::PERCENT_HORIZONTAL, Vec2(percent, 0.0f), time, attenuated);
}
void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated)
{
    scrollTo(Destination::PERCENT_BOTH, percent, time, attenuated);
}

void ScrollView::jumpToBottom() { jumpTo(Destination::BOTTOM, Vec2()); }
void ScrollView::jumpToTop() { jumpTo(Destination::TOP, Vec2()); }
void ScrollView::jumpToLeft() { jumpTo(Destination::LEFT, Vec2()); }
void ScrollView::jumpToRight() { jumpTo(Destination::RIGHT, Vec2()); }
void ScrollView::jumpToTopLeft() { jumpTo(Destination::TOP_LEFT, Vec2()); }
void ScrollView::jumpToTopRight() { jumpTo(Destination::TOP_RIGHT, Vec2()); }
void ScrollView::jumpToBottomLeft() { jumpTo(Destination::BOTTOM_LEFT, Vec2()); }
void ScrollView::jumpToBottomRight() { jumpTo(Destination::BOTTOM_RIGHT, Vec2()); }
void ScrollView::jumpToPercentVertical(float percent) { jumpTo(Destination::PERCENT_VERTICAL, Vec2(0.0f, percent)); }
void ScrollView::jumpToPercentHorizontal(float percent) { jumpTo(Destination::PERCENT_HORIZONTAL, Vec2(percent, 0.0f)); }
void ScrollView::jumpToPercentBothDirection(const Vec2& percent) { jumpTo(Destination::PERCENT_BOTH, percent); }

// Dragging.

void ScrollView::dragInnerContainer(const Vec2& delta)
{
    Vec2 move = delta;
    if (_bounceEnabled) {
        const Vec2 out = getOutOfBoundaryAmount(Vec2());
        // Halves the drag on an axis that is out, on top of the resistance handleMove applied: 40
        // units of finger travel, 45 out on a span of 90, become 20 and then 10.
        if (out.x != 0.0f) {
            move.x *= 0.5f;
        }
        if (out.y != 0.0f) {
            move.y *= 0.5f;
        }
    } else {
        // Trims the drag so that it stops at the edge: with the container's top at 310 over a
        // boundary of 300, a move of -20 would leave it 10 short and becomes -10.
        move = move + getOutOfBoundaryAmount(move);
    }
    // Worked out before the move, because the tests add move to the boundaries as they stand now.
    // Moving the container up brings its bottom into view, hence toBottom for a positive y.
    const bool toBottom = move.y > 0.0f && _innerContainer->getBottomBoundary() + move.y >= _bottomBoundary;
    const bool toTop = move.y < 0.0f && _innerContainer->getTopBoundary() + move.y <= _topBoundary;
    const bool toRight = move.x < 0.0f && _innerContainer->getRightBoundary() + move.x <= _rightBoundary;
    const bool toLeft = move.x > 0.0f && _innerContainer->getLeftBoundary() + move.x >= _leftBoundary;

    moveInnerContainer(move, false);
    if (!exactlyZero(move)) {
        notifyScrolling();
    }
    if (toBottom) {
        dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    }
    if (toTop) {
        dispatchEvent(EventType::SCROLL_TO_TOP);
    }
    if (toLeft) {
        dispatchEvent(EventType::SCROLL_TO_LEFT);
    }
    if (toRight) {
        dispatchEvent(EventType::SCROLL_TO_RIGHT);
    }
}

void ScrollView::notifyScrolling()
{
    // SCROLLING_BEGAN goes out once for each drag, until handleRelease or stopScroll clears the
    // flag.
    if (!_scrolling) {
        _scrolling = true;
        dispatchEvent(EventType::SCROLLING_BEGAN);
    }
    dispatchEvent(EventType::SCROLLING);
}

void ScrollView::dispatchEvent(EventType type)
{
    // A callback may remove the view from its parent. The extra reference keeps the object alive
    // for the second callback.
    retain();
    if (_scrollViewEventCallback) {
        _scrollViewEventCallback(this, type);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(type));
    }
    release();
}

// Touch samples.

int64_t ScrollView::nowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void ScrollView::recordTouchMove(const Vec2& delta)
{
    // The two queues stay paired entry by entry, and the oldest pair makes room first, so at most
    // five are held.
    while (_touchMoveDisplacements.size() >= kTouchSamples) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = nowMilliseconds();
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

Vec2 ScrollView::computeTouchMoveVelocity() const
{
    float total = 0.0f;
    for (float each : _touchMoveTimeDeltas) {
        total += each;
    }
    // A total of zero, as when the samples fall within one millisecond, cannot be divided by. A
    // total at the threshold or above means the finger was slow or resting, and the release gives
    // no throw.
    if (_touchMoveTimeDeltas.empty() || total == 0.0f || total >= _touchTotalTimeThreshold) {
        return Vec2();
    }
    Vec2 distance;
    for (const Vec2& each : _touchMoveDisplacements) {
        distance = distance + each;
    }
    Vec2 velocity(distance.x / total, distance.y / total);
    // The limit is five view sizes a second: 1500 for a width of 300. fabs keeps it from going
    // negative, which would put clamp's bounds in the wrong order.
    const float capX = std::fabs(getContentSize().width) * kVelocityCapInViewSizes;
    const float capY = std::fabs(getContentSize().height) * kVelocityCapInViewSizes;
    velocity.x = std::clamp(velocity.x, -capX, capX);
    velocity.y = std::clamp(velocity.y, -capY, capY);
    return velocity;
}

// Touches.

void ScrollView::handlePress(Touch*)
{
    // Catches a moving container: the timed scroll just stops, with no AUTOSCROLL_ENDED. Old
    // samples go, so the velocity comes from this touch alone.
    _pressed = true;
    _autoScrolling = false;
    _touchMovePreviousTimestamp = nowMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onTouchBegan();
        }
    }
}

void ScrollView::handleMove(Touch* touch)
{
    if (!_pressed) {
        return;
    }
    const Vec2 raw = touch->getLocation() - touch->getPreviousLocation();
    const Vec2 out = getOutOfBoundaryAmount(Vec2());
    const Size span = getContentSize() * kResistanceSpan;
    // Each axis resists by its own overshoot. The reduced delta is also what gets recorded, so a
    // stretched drag yields a slower throw.
    const Vec2 delta(raw.x * resistance(out.x, span.width), raw.y * resistance(out.y, span.height));
    dragInnerContainer(delta);
    recordTouchMove(delta);
}

void ScrollView::handleRelease(Touch* touch)
{
    if (!_pressed) {
        return;
    }
    // The last sample carries the time since the final move, so a finger that rested long enough
    // before lifting pushes the total past the threshold.
    recordTouchMove(touch->getLocation() - touch->getPreviousLocation());
    _pressed = false;
    const Vec2 velocity = computeTouchMoveVelocity();
    // A velocity of 750 sends the container 637.5 units over about 3.5 seconds. With a velocity of
    // zero the scroll still starts, finishes on the next update and lets moveInnerContainer begin
    // a bounce back if the container was left out of bounds.
    startInertialAutoScroll(velocity * kInertiaMoveFactor, velocity);
    scrollBarsTouchEnded();
    if (_scrolling) {
        _scrolling = false;
        dispatchEvent(EventType::SCROLLING_ENDED);
    }
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event)
{
    const bool taken = Layout::onTouchBegan(touch, event);
    // _isInterceptTouch is set when a child has already passed this touch on through
    // interceptChildTouch, so handling it here too would count it twice.
    if (!_isInterceptTouch && _hitted) {
        handlePress(touch);
    }
    return taken;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event)
{
    Layout::onTouchMoved(touch, event);
    if (!_isInterceptTouch) {
        handleMove(touch);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event)
{
    Layout::onTouchEnded(touch, event);
    if (!_isInterceptTouch) {
        handleRelease(touch);
    }
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event)
{
    Layout::onTouchCancelled(touch, event);
    if (!_isInterceptTouch) {
        handleRelease(touch);
    }
    _isInterceptTouch = false;
}

float ScrollView::travelInInches(const Vec2& from, const Vec2& to) const
{
    // Converts the distance along the open axes to inches: 48 units at a scale of 2 on 320 dots an
    // inch make 0.3.
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    if (_direction == Direction::VERTICAL) {
        dx = 0.0f;
        dy = std::fabs(dy);
    } else if (_direction == Direction::HORIZONTAL) {
        dx = std::fabs(dx);
        dy = 0.0f;
    }
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        scaleX = view->getScaleX();
        scaleY = view->getScaleY();
    }
    const float dpi = static_cast<float>(Device::getDPI());
    // With no usable density the travel counts as 0, which does not exceed an offset of zero or
    // more, so a child keeps its touch.
    if (dpi <= 0.0f) {
        return 0.0f;
    }
    return std::hypot(dx * scaleX / dpi, dy * scaleY / dpi);
}

void ScrollView::interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch)
{
    if (!isTouchEnabled()) {
        Layout::interceptChildTouch(type, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) {
        return;
    }
    const Vec2 location = touch->getLocation();
    switch (type) {
    case TouchEventType::BEGAN:
        _isInterceptTouch = true;
        _touchBeganPosition = location;
        // The press is recorded at once, before it is known whether this is a tap or a drag, and a
        // running scroll stops under the finger.
        handlePress(touch);
        break;
    case TouchEventType::MOVED:
        // Up to the offset the touch stays a tap on the child. Past it the child loses its
        // highlight and the container follows.
        if (travelInInches(sender->getTouchBeganPosition(), location) > _childFocusCancelOffsetInInches) {
            sender->setHighlighted(false);
            handleMove(touch);
        }
        break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
        handleRelease(touch);
        // A child that swallows touches keeps the end from reaching the view's own handlers, which
        // otherwise clear the flag.
        if (sender->isSwallowTouches()) {
            _isInterceptTouch = false;
        }
        break;
    }
}

// Direction and cloning.

void ScrollView::setDirection(Direction direction)
{
    _direction = direction;
    if (_scrollBarEnabled) {
        removeScrollBars();
        createScrollBars();
    }
}

// Scroll bars.

void ScrollView::setScrollBarEnabled(bool enabled)
{
    if (_scrollBarEnabled == enabled) {
        return;
    }
    if (_scrollBarEnabled) {
        removeScrollBars();
    }
    _scrollBarEnabled = enabled;
    if (_scrollBarEnabled) {
        createScrollBars();
    }
}

void ScrollView::createScrollBars()
{
    // The vertical bar is made for every direction except HORIZONTAL, NONE included, and the other
    // likewise. The null tests keep a second call from adding duplicates.
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar == nullptr) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        if (_verticalScrollBar != nullptr) {
            addProtectedChild(_verticalScrollBar, 2);
        }
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar == nullptr) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        if (_horizontalScrollBar != nullptr) {
            addProtectedChild(_horizontalScrollBar, 2);
        }
    }
}

void ScrollView::removeScrollBars()
{
    if (_verticalScrollBar != nullptr) {
        removeProtectedChild(_verticalScrollBar, true);
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar != nullptr) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::scrollBarsScrolled(const Vec2& outOfBoundary)
{
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onScrolled(outOfBoundary);
        }
    }
}

void ScrollView::scrollBarsTouchEnded()
{
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->onTouchEnded();
        }
    }
}

Widget* ScrollView::createEmptyClone()
{
    return ScrollView::create();
}

void ScrollView::copySubclassProperties(Widget* model)
{
    auto* other = dynamic_cast<ScrollView*>(model);
    if (other == nullptr) {
        return;
    }
    Layout::copySubclassProperties(model);
    setDirection(other->_direction);
    setInnerContainerPosition(other->getInnerContainerPosition());
    setInnerContainerSize(other->getInnerContainerSize());
    _topBoundary = other->_topBoundary;
    _bottomBoundary = other->_bottomBoundary;
    _leftBoundary = other->_leftBoundary;
    _rightBoundary = other->_rightBoundary;
    _childFocusCancelOffsetInInches = other->_childFocusCancelOffsetInInches;
    _inertiaScrollEnabled = other->_inertiaScrollEnabled;
    _bounceEnabled = other->_bounceEnabled;
    // Copied after the container has been placed, so those moves do not reach the model's
    // callbacks.
    _scrollViewEventCallback = other->_scrollViewEventCallback;
    _eventCallback = other->_eventCallback;
    setScrollBarEnabled(other->_scrollBarEnabled);
    if (_scrollBarEnabled) {
        copyScrollBarsFrom(*other);
    }
}

void ScrollView::copyScrollBarsFrom(const ScrollView& other)
{
    if (_direction != Direction::HORIZONTAL && _verticalScrollBar != nullptr && other._verticalScrollBar != nullptr) {
        _verticalScrollBar->setPositionFromCorner(other._verticalScrollBar->getPositionFromCorner());
    }
    if (_direction != Direction::VERTICAL && _horizontalScrollBar != nullptr && other._horizontalScrollBar != nullptr) {
        _horizontalScrollBar->setPositionFromCorner(other._horizontalScrollBar->getPositionFromCorner());
    }
    // Position is copied bar to bar, but width, colour and hiding come from one bar of the model,
    // the vertical if it has one, and go to both bars here.
    const ScrollViewBar* model =
        other._verticalScrollBar != nullptr ? other._verticalScrollBar : other._horizontalScrollBar;
    if (model == nullptr) {
        return;
    }
    for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
        if (bar != nullptr) {
            bar->setWidth(model->getWidth());
            bar->setColor(model->getColor());
            bar->setAutoHideEnabled(model->isAutoHideEnabled());
            bar->setAutoHideTime(model->getAutoHideTime());
        }
    }
}

} // namespace engine::ui
