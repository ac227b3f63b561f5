/*
 * Takes touches for a UI control, tracks which control has the focus, and works out size and
 * position from the parent. A touch is claimed in onTouchBegan after the ancestor, rectangle and
 * clipping checks; each phase then goes up the chain of parent widgets before the control's own
 * callback runs. The highlight set while the finger moves decides at the end between a release,
 * which also fires the click, and a cancel. A size change runs from setContentSize through
 * onSizeChanged into updateSizeAndPosition on the children, and so down the tree. Absolute values
 * and their fractions of the parent are kept side by side, and the size or position type says
 * which of the two drives the other.
 */
#include "engine/ui/Widget.h"

#include <new>

#include "engine/base/Rect.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventFocus.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutParameter.h"

namespace engine::ui {

// Holds no reference to the widget, so the destructor has to clear it. It is one pointer for the
// whole program, set when a widget gains focus in onFocusChange.
Widget* Widget::s_focusedWidget = nullptr;

namespace {

// A fraction per axis; an axis whose whole is not above 0 gives 0.
Vec2 fractionOf(const Vec2& part, const Size& whole)
{
    // A part of 50 in a whole of 200 gives 0.25. The test on each axis avoids a division by zero
    // when the parent has no size yet, and one empty axis does not spoil the other.
    return {whole.width > 0.0f ? part.x / whole.width : 0.0f,
            whole.height > 0.0f ? part.y / whole.height : 0.0f};
}

} // namespace

Widget* Widget::create()
{
    auto* widget = new (std::nothrow) Widget();
    // With nothrow a failed allocation gives null, and the && then keeps init from being called on
    // it.
    return autoreleaseIfInitialised(widget, widget != nullptr && widget->init());
}

Widget::Widget() = default;

Widget::~Widget()
{
    // The listener's lambdas capture this, so it must leave the dispatcher before the widget's
    // memory goes.
    setTouchEnabled(false);
    if (s_focusedWidget == this) {
        s_focusedWidget = nullptr;
    }
    // Gives back the one reference that setLayoutParameter took for each entry.
    for (auto& entry : _layoutParameters) {
        entry.second->release();
    }
    _layoutParameters.clear();
}

bool Widget::init()
{
    if (!ProtectedNode::init()) {
        return false;
    }
    // Renderers are created before the first state hook, so a subclass can dress them in
    // onStateNormal. Both are virtual and run here during init, not in the constructor, where a
    // subclass's override would not be reached.
    createRenderers();
    _bright = true;
    _brightStyle = BrightStyle::NORMAL;
    onStateNormal();
    // The default handler does the focus bookkeeping. A handler put in its place through
    // setFocusChangedHandler has to call onFocusChange itself if this widget's handler is to
    // update _focused and s_focusedWidget.
    _focusChangedHandler = [this](Widget* losing, Widget* gaining) { onFocusChange(losing, gaining); };
    _nextFocusProvider = nullptr;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreSize(true);
    return true;
}

std::string Widget::getDescription() const
{
    return "Widget";
}

Widget* Widget::getWidgetParent() const
{
    // Null both without a parent and when the parent is a plain node, so a plain node in between
    // ends every walk from widget to widget.
    return dynamic_cast<Widget*>(_parent);
}

// Enabled state and look.

void Widget::setEnabled(bool enabled)
{
    _enabled = enabled;
    _bright = enabled;
    if (enabled) {
        _brightStyle = BrightStyle::NORMAL;
        onStateNormal();
    } else {
        onStateDisabled();
    }
}

void Widget::setHighlighted(bool highlight)
{
    // Callers such as onTouchMoved repeat the same value on each move; only a change gets past
    // here to the look hooks.
    if (highlight == _highlight) {
        return;
    }
    _highlight = highlight;
    // A widget that is not bright keeps its disabled look, yet _highlight has already been
    // updated, because onTouchEnded decides by that flag and not by the look.
    if (!_bright) {
        onStateDisabled();
    } else if (highlight) {
        if (_brightStyle != BrightStyle::HIGHLIGHT) {
            _brightStyle = BrightStyle::HIGHLIGHT;
            onStatePressed();
        }
    } else if (_brightStyle != BrightStyle::NORMAL) {
        _brightStyle = BrightStyle::NORMAL;
        onStateNormal();
    }
}

// Touch.

void Widget::setTouchEnabled(bool enabled)
{
    // Besides saving work, this keeps a second enable from overwriting the retained listener and a
    // second disable from using a null one.
    if (enabled == _touchEnabled) {
        return;
    }
    _touchEnabled = enabled;
    if (enabled) {
        _touchListener = EventListenerTouchOneByOne::create();
        // This reference belongs to the widget and is paired with the release in the disabling
        // branch.
        _touchListener->retain();
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
        _touchListener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
        _touchListener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
        _touchListener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
        if (_eventDispatcher != nullptr) {
            _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
        }
    } else {
        if (_eventDispatcher != nullptr) {
            _eventDispatcher->removeEventListener(_touchListener);
        }
        _touchListener->release();
        _touchListener = nullptr;
    }
}

bool Widget::isSwallowTouches() const
{
    return _touchListener != nullptr && _touchListener->isSwallowTouches();
}

bool Widget::ancestorsAllowTouch() const
{
    if (!_visible || !_enabled) {
        return false;
    }
    // Visibility counts for every node above, but the enabled flag only for those that are
    // widgets. Plain nodes are stepped over, not treated as the end of the chain.
    for (const Node* node = _parent; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
        auto* widget = dynamic_cast<const Widget*>(node);
        if (widget != nullptr && !widget->isEnabled()) {
            return false;
        }
    }
    return true;
}

namespace {

const Layout* nearestClippingLayout(const Node* from)
{
    // Starts at the parent, so a clipping layout is not returned as its own clip. The loop in
    // passesClippingCheck relies on this to move upwards and come to an end.
    for (const Node* node = from->getParent(); node != nullptr; node = node->getParent()) {
        auto* layout = dynamic_cast<const Layout*>(node);
        if (layout != nullptr && layout->isClippingEnabled()) {
            return layout;
        }
    }
    return nullptr;
}

} // namespace

bool Widget::passesClippingCheck(const Vec2& point) const
{
    const Widget* level = this;
    // Climbs from one clipping layout to the next and demands that the point lie in each. With a
    // list inside a scrolling panel, a point inside the list but scrolled out of the panel is
    // refused at the second step.
    for (const Layout* clip = nearestClippingLayout(level); clip != nullptr; clip = nearestClippingLayout(level)) {
        const Camera* camera = Camera::getVisitingCamera();
        if (camera == nullptr) {
            // Outside a camera's pass the camera remembered by the widget at the current level is
            // used, which after the first step is the layout's and not this widget's.
            camera = level->_hittedByCamera;
        }
        if (!clip->hitTest(point, camera, nullptr)) {
            return false;
        }
        level = clip;
    }
    return true;
}

bool Widget::hitTest(const Vec2& point, const Camera* camera, Vec3* hitPoint) const
{
    // The rectangle is in the widget's own space, starting at 0, 0; the world transform handed
    // over with it accounts for position, scale and rotation.
    const Rect bounds(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return Node::hitTestScreenPoint(point, camera, getTransformFromWorld(), bounds, hitPoint);
}

bool Widget::onTouchBegan(Touch* touch, Event*)
{
    // Cleared first, so a refused touch does not leave the hit of an earlier one behind.
    _hitted = false;
    if (ancestorsAllowTouch()) {
        _touchBeganPosition = touch->getLocation();
        const Camera* camera = Camera::getVisitingCamera();
        if (hitTest(_touchBeganPosition, camera, nullptr) && passesClippingCheck(_touchBeganPosition)) {
            // Kept for the whole touch: onTouchMoved tests against this camera, and
            // passTouchToParent lends it to the widgets above.
            _hittedByCamera = camera;
            _hitted = true;
        }
    }
    if (!_hitted) {
        return false;
    }
    // The order is highlight, then the widgets above, then the widget's own callback, so a
    // callback already sees the pressed state.
    setHighlighted(true);
    propagateTouchEvent(TouchEventType::BEGAN, touch);
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*)
{
    // Sliding off the widget drops the highlight and sliding back restores it. Only the rectangle
    // is tested here, not the clipping layouts.
    setHighlighted(hitTest(touch->getLocation(), _hittedByCamera, nullptr));
    propagateTouchEvent(TouchEventType::MOVED, touch);
    moveEvent();
}

void Widget::onTouchEnded(Touch* touch, Event*)
{
    propagateTouchEvent(TouchEventType::ENDED, touch);
    // Read after the parents have seen the touch and before the highlight is cleared. A container
    // that calls setHighlighted(false) on the sender while handling ENDED therefore turns the
    // release into a cancel, and no click fires.
    const bool highlighted = _highlight;
    setHighlighted(false);
    if (highlighted) {
        fireReleaseEvent();
    } else {
        fireCancelEvent();
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*)
{
    // A cancelled touch ends in the cancel callback whatever the highlight says.
    propagateTouchEvent(TouchEventType::CANCELED, touch);
    setHighlighted(false);
    fireCancelEvent();
}

void Widget::propagateTouchEvent(TouchEventType type, Touch* touch)
{
    passTouchToParent(type, this, touch);
}

void Widget::passTouchToParent(TouchEventType type, Widget* sender, Touch* touch)
{
    Widget* parent = getWidgetParent();
    if (!_propagateTouchEvents || parent == nullptr) {
        return;
    }
    // The parent has not been hit itself, so it borrows the child's camera for the length of this
    // call. The parent's interceptChildTouch climbs further from inside the call, so each level
    // lends the camera on before it is taken back.
    parent->_hittedByCamera = _hittedByCamera;
    parent->interceptChildTouch(type, sender, touch);
    parent->_hittedByCamera = nullptr;
}

// The touched widget stays the sender all the way up, so a scrolling container or a list
// several levels above still sees which widget the touch is on.
void Widget::interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch)
{
    passTouchToParent(type, sender, touch);
}

void Widget::pushDownEvent()
{
    // The callback may remove this widget from its parent. The extra reference keeps the widget,
    // and the std::function being run, alive until the callback returns; the other callback
    // methods do the same.
    retain();
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::BEGAN);
    }
    release();
}

void Widget::moveEvent()
{
    retain();
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::MOVED);
    }
    release();
}

void Widget::fireReleaseEvent()
{
    retain();
    // Focus moves before the callbacks, then ENDED is reported, then the click. With the default
    // handler both callbacks find this widget already focused.
    if (_focusEnabled && s_focusedWidget != this) {
        dispatchFocusEvent(s_focusedWidget, this);
    }
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::ENDED);
    }
    if (_clickEventCallback) {
        _clickEventCallback(this);
    }
    release();
}

void Widget::fireCancelEvent()
{
    retain();
    if (_touchEventCallback) {
        _touchEventCallback(this, TouchEventType::CANCELED);
    }
    release();
}

// Focus.

void Widget::dispatchFocusEvent(Widget* losing, Widget* gaining)
{
    // A caller may name a widget that does not have the focus; the one that really has it is used
    // instead, which may be null. The comparison below comes after this correction, so asking for
    // the widget that is already focused does nothing.
    if (losing != nullptr && !losing->isFocused()) {
        losing = s_focusedWidget;
    }
    if (gaining == losing) {
        return;
    }
    // Both handlers get the same pair. With the default handler the second call merely repeats the
    // same assignments, and the event goes out last, so its listeners see the finished state.
    if (gaining != nullptr && gaining->_focusChangedHandler) {
        gaining->_focusChangedHandler(losing, gaining);
    }
    if (losing != nullptr && losing->_focusChangedHandler) {
        losing->_focusChangedHandler(losing, gaining);
    }
    EventFocus event(losing, gaining);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void Widget::onFocusChange(Widget* losing, Widget* gaining)
{
    if (losing != nullptr) {
        losing->_focused = false;
    }
    if (gaining != nullptr) {
        gaining->_focused = true;
        s_focusedWidget = gaining;
    }
}

Widget* Widget::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // The provider has the first say; a null answer falls through to the normal search instead of
    // ending it.
    if (_nextFocusProvider) {
        Widget* next = _nextFocusProvider(direction);
        if (next != nullptr) {
            dispatchFocusEvent(this, next);
            return next;
        }
    }
    // An unfocused widget hands back a current that is not a layout, so the search goes on only
    // from the focused widget or for a layout.
    if (!_focused && dynamic_cast<Layout*>(current) == nullptr) {
        return current;
    }
    auto* layoutParent = dynamic_cast<Layout*>(_parent);
    if (layoutParent != nullptr) {
        return layoutParent->findNextFocusedWidget(direction, current);
    }
    if (dynamic_cast<Layout*>(current) != nullptr) {
        return current->findNextFocusedWidget(direction, current);
    }
    return current;
}

// Flipping: the node keeps the mirrored scale, callers always see the plain one.

void Widget::setScaleX(float scaleX)
{
    // With the flip on, setting 2 stores -2, and getScaleX turns it back into 2.
    ProtectedNode::setScaleX(_flippedX ? -scaleX : scaleX);
}

float Widget::getScaleX() const
{
    const float stored = ProtectedNode::getScaleX();
    return _flippedX ? -stored : stored;
}

void Widget::setScaleY(float scaleY)
{
    ProtectedNode::setScaleY(_flippedY ? -scaleY : scaleY);
}

float Widget::getScaleY() const
{
    const float stored = ProtectedNode::getScaleY();
    return _flippedY ? -stored : stored;
}

void Widget::setScale(float scale)
{
    setScaleX(scale);
    setScaleY(scale);
    setScaleZ(scale);
}

float Widget::getScale() const
{
    return getScaleX();
}

void Widget::setScale(float scaleX, float scaleY)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Widget::setFlippedX(bool flippedX)
{
    // The plain scale must be read before the flag changes. From a stored 2, reading 2, setting
    // the flag and writing 2 stores -2. Read after the flag, it would come out as -2 and be stored
    // as 2 again, and nothing would flip.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Widget::setFlippedY(bool flippedY)
{
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

// Sizes and positions.

Size Widget::parentContentSize() const
{
    return _parent != nullptr ? _parent->getContentSize() : Size::ZERO;
}

void Widget::setContentSize(const Size& size)
{
    // Compares with the size in effect, not with _customSize, so an early return leaves
    // _customSize as it was. Callers that need a certain _customSize assign it after the call. The
    // return also stops the recursion through onSizeChanged at a widget whose size did not change.
    if (size.equals(_contentSize)) {
        return;
    }
    ProtectedNode::setContentSize(size);
    _customSize = size;
    // The request is remembered but the renderer's size wins: asking for 100 by 50 with a 30 by 10
    // renderer leaves _customSize at 100 by 50 and the content at 30 by 10. The base
    // getRendererSize returns the content size just set, so a plain widget takes the requested
    // size even so.
    if (_ignoreSize) {
        ProtectedNode::setContentSize(getRendererSize());
    }
    if (!_usingLayoutComponent && _running) {
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentContentSize());
    }
    onSizeChanged();
}

void Widget::setIgnoreSize(bool ignore)
{
    if (ignore == _ignoreSize) {
        return;
    }
    _ignoreSize = ignore;
    setContentSize(ignore ? getRendererSize() : _customSize);
}

void Widget::setSizePercent(const Vec2& percent)
{
    // The layout component then holds the fraction, and _sizePercent stays untouched.
    if (_usingLayoutComponent) {
        LayoutComponent* component = getOrCreateLayoutComponent();
        component->setUsingPercentContentSize(true);
        component->setPercentContentSize(percent);
        component->refreshLayout();
        return;
    }
    _sizePercent = percent;
    // Without a running parent there is nothing to take a fraction of, so the old size stands;
    // onEnter applies the fraction later if the size type is PERCENT. In a running parent of 400
    // by 200, a percent of 0.5, 0.25 gives 200 by 50.
    Size target = _customSize;
    if (_running && _parent != nullptr) {
        const Size parent = parentContentSize();
        target = Size(parent.width * percent.x, parent.height * percent.y);
    }
    setContentSize(_ignoreSize ? getRendererSize() : target);
    // Set again because setContentSize may have returned early or recorded the renderer's size
    // instead.
    _customSize = target;
}

LayoutComponent* Widget::getOrCreateLayoutComponent()
{
    auto* component = dynamic_cast<LayoutComponent*>(getComponent(LayoutComponent::COMPONENT_NAME));
    if (component == nullptr) {
        component = LayoutComponent::create();
        addComponent(component);
    }
    return component;
}

void Widget::updateContentSizeWithRendererSize(const Size& size)
{
    setContentSize(_ignoreSize ? size : _customSize);
}

void Widget::updateSizeAndPosition(const Size& parentSize)
{
    // In the absolute case the size is fixed and the fraction follows from it; in the percent case
    // it is the other way round. A parent growing from 400 to 800 wide leaves an absolute width of
    // 100 alone and halves its fraction from 0.25 to 0.125, while a fraction of 0.25 grows the
    // width from 100 to 200.
    if (_sizeType == SizeType::ABSOLUTE) {
        setContentSize(_ignoreSize ? getRendererSize() : _customSize);
        _sizePercent = fractionOf(Vec2(_customSize.width, _customSize.height), parentSize);
    } else {
        const Size target(parentSize.width * _sizePercent.x, parentSize.height * _sizePercent.y);
        setContentSize(_ignoreSize ? getRendererSize() : target);
        _customSize = target;
    }
    Vec2 position = _position;
    // Here both sides must be above 0 or the whole fraction becomes 0, unlike fractionOf, which
    // judges each axis alone.
    const bool parentHasArea = parentSize.width > 0.0f && parentSize.height > 0.0f;
    if (_positionType == PositionType::ABSOLUTE) {
        _positionPercent = parentHasArea ? Vec2(position.x / parentSize.width, position.y / parentSize.height)
                                         : Vec2();
    } else {
        position = Vec2(parentSize.width * _positionPercent.x, parentSize.height * _positionPercent.y);
    }
    setPosition(position);
}

void Widget::setPosition(const Vec2& position)
{
    // The fraction is tracked only while running under a widget parent; otherwise the value
    // already there is kept, and updateSizeAndPosition brings it up to date on entering.
    if (!_usingLayoutComponent && _running) {
        Widget* parent = getWidgetParent();
        if (parent != nullptr) {
            const Size size = parent->getContentSize();
            _positionPercent = size.width > 0.0f && size.height > 0.0f
                                   ? Vec2(position.x / size.width, position.y / size.height)
                                   : Vec2();
        }
    }
    ProtectedNode::setPosition(position.x, position.y);
}

void Widget::setPosition(float x, float y)
{
    setPosition(Vec2(x, y));
}

void Widget::onSizeChanged()
{
    if (_usingLayoutComponent) {
        return;
    }
    // Walks a copy of the child list, because a child's overrides may add or remove children while
    // being laid out.
    for (Node* child : RefVector<Node>(_children)) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget != nullptr) {
            widget->updateSizeAndPosition(_contentSize);
        }
    }
}

void Widget::onEnter()
{
    if (!_usingLayoutComponent) {
        // A size or position set before the widget joined the running scene is matched to the real
        // parent here.
        updateSizeAndPosition(parentContentSize());
    }
    ProtectedNode::onEnter();
}

void Widget::onExit()
{
    // A subclass that relies on update has to schedule it again on each enter.
    unscheduleUpdate();
    ProtectedNode::onExit();
}

void Widget::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Returning before updateRenderers means a hidden widget's pending renderer work waits until
    // it is shown; for a visible one it is done before the base class visits and draws.
    if (!_visible) {
        return;
    }
    updateRenderers();
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

float Widget::getLeftBoundary() const
{
    return getBoundingBox().origin.x;
}

float Widget::getBottomBoundary() const
{
    return getBoundingBox().origin.y;
}

float Widget::getRightBoundary() const
{
    const Rect box = getBoundingBox();
    return box.origin.x + box.size.width;
}

float Widget::getTopBoundary() const
{
    const Rect box = getBoundingBox();
    return box.origin.y + box.size.height;
}

// Layout parameters.

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (parameter == nullptr) {
        return;
    }
    // Retained before the old one is released: if the same parameter is set again, releasing first
    // could free it while it is still needed.
    parameter->retain();
    const int type = static_cast<int>(parameter->getLayoutType());
    auto found = _layoutParameters.find(type);
    if (found != _layoutParameters.end()) {
        found->second->release();
        found->second = parameter;
    } else {
        _layoutParameters.emplace(type, parameter);
    }
    // The kind set last becomes the current one; parameters of other kinds stay stored.
    _layoutParameterType = type;
}

LayoutParameter* Widget::getLayoutParameter() const
{
    auto found = _layoutParameters.find(_layoutParameterType);
    return found != _layoutParameters.end() ? found->second : nullptr;
}

// Cloning.

Widget* Widget::createEmptyClone()
{
    // A subclass overrides this to return its own kind; otherwise clone would yield a plain
    // Widget.
    return Widget::create();
}

Widget* Widget::clone()
{
    Widget* copy = createEmptyClone();
    if (copy != nullptr) {
        copy->copyProperties(this);
        copy->cloneChildrenFrom(this);
    }
    return copy;
}

void Widget::cloneChildrenFrom(Widget* model)
{
    for (Node* child : RefVector<Node>(model->getChildren())) {
        auto* widget = dynamic_cast<Widget*>(child);
        // Children that are not widgets are left out of the copy. For the rest, the whole subtree
        // is built before the copy is attached.
        if (widget == nullptr) {
            continue;
        }
        Widget* copy = widget->createEmptyClone();
        if (copy == nullptr) {
            continue;
        }
        copy->copyProperties(widget);
        copy->cloneChildrenFrom(widget);
        addChild(copy);
    }
}

void Widget::copyProperties(Widget* model)
{
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    // setEnabled has just made _bright follow the enabled flag, so the model's own value is put in
    // afterwards and the look chosen again from it.
    _bright = model->_bright;
    if (_bright) {
        _brightStyle = BrightStyle::NORMAL;
        onStateNormal();
    } else {
        onStateDisabled();
    }
    setTouchEnabled(model->isTouchEnabled());
    setZOrder(model->getZOrder());
    setTag(model->getTag());
    setName(model->getName());
    setIgnoreSize(model->_ignoreSize);
    setContentSize(model->_contentSize);
    // setContentSize writes _customSize, and while running _sizePercent too, so the model's values
    // go in after it. For a model of 30 by 10 content and 100 by 50 custom size, the copy would
    // otherwise remember 30 by 10.
    _customSize = model->_customSize;
    _sizeType = model->_sizeType;
    _sizePercent = model->_sizePercent;
    _positionType = model->_positionType;
    _positionPercent = model->_positionPercent;
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    // Written directly, since setFlippedX would also rewrite the scale.
    _flippedX = model->_flippedX;
    _flippedY = model->_flippedY;
    // The stored scales already carry the flips, so they are copied as stored.
    ProtectedNode::setScaleX(model->ProtectedNode::getScaleX());
    ProtectedNode::setScaleY(model->ProtectedNode::getScaleY());
    setRotation(model->getRotation());
    setRotationSkewX(model->getRotationSkewX());
    setRotationSkewY(model->getRotationSkewY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setPropagatesColor(model->propagatesColor());
    setPropagatesOpacity(model->propagatesOpacity());
    // The focus handler is not copied: the default one captures its own widget, so the copy must
    // keep the one its init made.
    _touchEventCallback = model->_touchEventCallback;
    _clickEventCallback = model->_clickEventCallback;
    _focused = model->_focused;
    _focusEnabled = model->_focusEnabled;
    _propagateTouchEvents = model->_propagateTouchEvents;
    // Runs after the common properties, so a subclass can build on the size, flips and callbacks
    // already copied.
    copySubclassProperties(model);
    for (const auto& entry : model->_layoutParameters) {
        // Each parameter is cloned, so a later change to one widget's layout does not reach the
        // other.
        setLayoutParameter(entry.second->clone());
    }
}

} // namespace engine::ui
