#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "engine/ui/Layout.h"

namespace engine::ui {

class ScrollViewBar;

// A clipping layout that shows a window onto a larger inner container, which the player drags,
// which keeps moving with inertia on release, and which may stretch past its edges and spring
// back. Code can scroll it to an edge, a corner or a percentage, animated or at once.
class ScrollView : public Layout {
public:
    enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
    enum class EventType {
        SCROLL_TO_TOP = 0,
        SCROLL_TO_BOTTOM = 1,
        SCROLL_TO_LEFT = 2,
        SCROLL_TO_RIGHT = 3,
        SCROLLING = 4,
        BOUNCE_TOP = 5,
        BOUNCE_BOTTOM = 6,
        BOUNCE_LEFT = 7,
        CONTAINER_MOVED = 9,
        SCROLLING_BEGAN = 10,
        SCROLLING_ENDED = 11,
        AUTOSCROLL_ENDED = 12
    };
    using ScrollViewCallback = std::function<void(Ref*, EventType)>;

    // Autoreleased, or null when init fails.
    static ScrollView* create();

    ~ScrollView() override;

    std::string getDescription() const override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onSizeChanged() override;
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;
    RefVector<Node>& getChildren() override;
    const RefVector<Node>& getChildren() const override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    std::size_t getChildCount() const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch) override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;

    virtual void setDirection(Direction direction);
    virtual Direction getDirection() const { return _direction; }
    virtual void stopScroll();
    virtual void stopAutoScroll();
    virtual void stopOverallScroll();
    virtual void scrollToBottom(float time, bool attenuated);
    virtual void scrollToTop(float time, bool attenuated);
    virtual void scrollToLeft(float time, bool attenuated);
    virtual void scrollToRight(float time, bool attenuated);
    virtual void scrollToTopLeft(float time, bool attenuated);
    virtual void scrollToTopRight(float time, bool attenuated);
    virtual void scrollToBottomLeft(float time, bool attenuated);
    virtual void scrollToBottomRight(float time, bool attenuated);
    virtual void scrollToPercentVertical(float percent, float time, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);
    virtual void addEventListener(const ScrollViewCallback& callback) { _scrollViewEventCallback = callback; }
    virtual Vec2 getOutOfBoundaryAmount(const Vec2& addition);
    virtual void moveInnerContainer(const Vec2& delta, bool canStartBounceBack);
    virtual void startInertialAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity);
    virtual void dragInnerContainer(const Vec2& delta);
    virtual void handlePress(Touch* touch);
    virtual void handleMove(Touch* touch);
    virtual void handleRelease(Touch* touch);
    virtual float getAutoScrollStopEpsilon() const;

    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;
    Layout* getInnerContainer() const { return _innerContainer; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    bool isScrolling() const { return _scrolling; }
    bool isAutoScrolling() const { return _autoScrolling; }
    void startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated);
    bool startBounceBackIfNeeded();
    Vec2 computeTouchMoveVelocity() const;
    Vec2 maskByDirection(const Vec2& vector) const;
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    ScrollViewBar* getVerticalScrollBar() const { return _verticalScrollBar; }
    ScrollViewBar* getHorizontalScrollBar() const { return _horizontalScrollBar; }

    float getChildFocusCancelOffsetInInches() const { return _childFocusCancelOffsetInInches; }

protected:
    ScrollView();

    void createRenderers() override;
    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

    // Milliseconds of a steady clock; the drag velocity is measured with it.
    virtual int64_t nowMilliseconds() const;

    enum class Destination {
        BOTTOM,
        TOP,
        LEFT,
        RIGHT,
        TOP_LEFT,
        TOP_RIGHT,
        BOTTOM_LEFT,
        BOTTOM_RIGHT,
        PERCENT_VERTICAL,
        PERCENT_HORIZONTAL,
        PERCENT_BOTH
    };
    Vec2 destinationOf(Destination which, const Vec2& percent) const;
    static bool needsBothDirections(Destination which);
    void scrollTo(Destination which, const Vec2& percent, float time, bool attenuated);
    void jumpTo(Destination which, const Vec2& percent);
    // Distance a touch travelled along the scrolling axes, in inches of the screen.
    float travelInInches(const Vec2& from, const Vec2& to) const;

    void startAutoScroll(const Vec2& deltaMove, float time, bool attenuated);
    void processAutoScrolling(float dt);
    void recordTouchMove(const Vec2& delta);
    void notifyScrolling();
    void createScrollBars();
    void removeScrollBars();
    void scrollBarsScrolled(const Vec2& outOfBoundary);
    void scrollBarsTouchEnded();
    void copyScrollBarsFrom(const ScrollView& other);
    void dispatchEvent(EventType type);
    bool isOutOfBoundary();
    // The correction back inside the given view edges, with the zero-addition cache.
    Vec2 outOfBoundaryAmountWithin(const Vec2& addition, float left, float right, float top, float bottom);

    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    float _childFocusCancelOffsetInInches = 0.04375f;
    std::deque<Vec2> _touchMoveDisplacements;
    std::deque<float> _touchMoveTimeDeltas;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;
    bool _scrolling = false;
    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;
    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;
    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;
    ScrollViewCallback _scrollViewEventCallback;
    bool _scrollBarEnabled = true;
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;
};

} // namespace engine::ui
