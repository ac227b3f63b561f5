#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/ui/LayoutParameterProtocol.h"

namespace engine {
class Camera;
class Event;
class EventListenerTouchOneByOne;
class Touch;
} // namespace engine

namespace engine::ui {

class LayoutComponent;
class LayoutParameter;

// The base of every UI control. It decides whether a touch is its own (its rectangle, the
// enabled and visible state of everything above it, the clipping layouts it sits in), passes
// every phase of a touch up to the widgets above so a scrolling container can take it over,
// keeps one focused widget for the whole program, and sizes and places itself either in
// absolute terms or as fractions of its parent. It draws nothing itself.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };
    enum class SizeType { ABSOLUTE = 0, PERCENT = 1 };
    using PositionType = SizeType;
    enum class FocusDirection { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };

    using TouchEventCallback = std::function<void(Ref*, TouchEventType)>;
    using ClickCallback = std::function<void(Ref*)>;
    using WidgetEventCallback = std::function<void(Ref*, int)>;
    using FocusChangedHandler = std::function<void(Widget*, Widget*)>;
    using NextFocusProvider = std::function<Widget*(FocusDirection)>;

    // Autoreleased, or null when init fails.
    static Widget* create();

    ~Widget() override;

    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;

    virtual void setEnabled(bool enabled);
    virtual void setTouchEnabled(bool enabled);
    virtual void setEventCallback(const WidgetEventCallback& callback) { _eventCallback = callback; }
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    virtual void setSizePercent(const Vec2& percent);
    virtual const Size& getLayoutSize() { return _contentSize; }
    virtual bool hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    LayoutParameter* getLayoutParameter() const override;
    virtual void setIgnoreSize(bool ignore);
    virtual Node* getRendererNode() { return this; }
    virtual Size getRendererSize() const { return _contentSize; }
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    virtual void interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch);
    virtual void onSizeChanged();
    virtual void createRenderers() {}
    virtual void onStateNormal() {}
    virtual void onStatePressed() {}
    virtual void onStateDisabled() {}
    virtual void fireReleaseEvent();
    virtual void fireCancelEvent();
    virtual void updateRenderers() {}
    virtual Widget* createEmptyClone();
    virtual void copySubclassProperties(Widget*) {}
    virtual void cloneChildrenFrom(Widget* model);

    // A new widget of this kind with the same properties and widget children; autoreleased.
    Widget* clone();
    void copyProperties(Widget* model);
    void updateSizeAndPosition(const Size& parentSize);
    // Null is ignored; otherwise it replaces the parameter of its kind, which becomes current.
    void setLayoutParameter(LayoutParameter* parameter);

    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    bool isEnabled() const { return _enabled; }
    bool isBright() const { return _bright; }
    BrightStyle getBrightStyle() const { return _brightStyle; }
    bool isTouchEnabled() const { return _touchEnabled; }
    bool isIgnoreContentAdaptWithSize() const { return _ignoreSize; }
    bool isHighlighted() const { return _highlight; }
    void setHighlighted(bool highlight);
    bool isSwallowTouches() const;
    bool isPropagateTouchEvents() const { return _propagateTouchEvents; }
    void setPropagateTouchEvents(bool propagate) { _propagateTouchEvents = propagate; }
    bool hasHit() const { return _hitted; }
    const Camera* getHitCamera() const { return _hittedByCamera; }
    const Vec2& getTouchBeganPosition() const { return _touchBeganPosition; }

    const Size& getCustomSize() const { return _customSize; }
    const Vec2& getSizePercent() const { return _sizePercent; }
    SizeType getSizeType() const { return _sizeType; }
    void setSizeType(SizeType type) { _sizeType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setPositionType(PositionType type) { _positionType = type; }
    const Vec2& getPositionPercent() const { return _positionPercent; }
    void setPositionPercent(const Vec2& percent) { _positionPercent = percent; }
    // Makes the content size follow a new natural size of the renderer while size is ignored.
    void updateContentSizeWithRendererSize(const Size& size);

    bool isFocusEnabled() const { return _focusEnabled; }
    void setFocusEnabled(bool enabled) { _focusEnabled = enabled; }
    bool isFocused() const { return _focused; }
    static Widget* getFocusedWidget() { return s_focusedWidget; }
    void dispatchFocusEvent(Widget* losing, Widget* gaining);
    void onFocusChange(Widget* losing, Widget* gaining);
    void setFocusChangedHandler(FocusChangedHandler handler) { _focusChangedHandler = std::move(handler); }
    void setNextFocusProvider(NextFocusProvider provider) { _nextFocusProvider = std::move(provider); }

    void addTouchEventListener(const TouchEventCallback& callback) { _touchEventCallback = callback; }
    void addClickEventListener(const ClickCallback& callback) { _clickEventCallback = callback; }

    bool isLayoutComponentEnabled() const { return _usingLayoutComponent; }
    void setLayoutComponentEnabled(bool enabled) { _usingLayoutComponent = enabled; }
    // The widget's layout component, added when it has none yet.
    LayoutComponent* getOrCreateLayoutComponent();

    // The parent node when it is a widget.
    Widget* getWidgetParent() const;

protected:
    Widget();

    void propagateTouchEvent(TouchEventType type, Touch* touch);
    void passTouchToParent(TouchEventType type, Widget* sender, Touch* touch);
    void pushDownEvent();
    void moveEvent();
    // The parent's content size, or the zero size when there is no parent.
    Size parentContentSize() const;
    // Every widget ancestor enabled and every ancestor node visible.
    bool ancestorsAllowTouch() const;
    bool passesClippingCheck(const Vec2& point) const;

    FocusChangedHandler _focusChangedHandler;
    NextFocusProvider _nextFocusProvider;
    bool _usingLayoutComponent = false;
    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _highlight = false;
    bool _ignoreSize = false;
    bool _propagateTouchEvents = true;
    BrightStyle _brightStyle = BrightStyle::NONE;
    SizeType _sizeType = SizeType::ABSOLUTE;
    PositionType _positionType = PositionType::ABSOLUTE;
    Size _customSize;
    Vec2 _sizePercent;
    Vec2 _positionPercent;
    bool _hitted = false;
    const Camera* _hittedByCamera = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
    Vec2 _touchBeganPosition;
    bool _flippedX = false;
    bool _flippedY = false;
    std::map<int, LayoutParameter*> _layoutParameters;
    int _layoutParameterType = 0;
    bool _focused = false;
    bool _focusEnabled = true;
    TouchEventCallback _touchEventCallback;
    ClickCallback _clickEventCallback;
    WidgetEventCallback _eventCallback;

    static Widget* s_focusedWidget;
};

} // namespace engine::ui
