/*
 * Keeps an ordered list of widgets beside the children of a scroll view and lays them out in a
 * line. Changes to items, gravity, margins or padding only request a layout; doLayout then turns
 * those settings into a linear parameter for each item, sizes the inner container and has it place
 * them. Snapping compares a point of the view with the same relative point of the items and
 * scrolls until the two meet. Each entry in the list holds its own reference to its widget, which
 * has to be released whenever the entry goes.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <new>

#include "engine/base/ObjectFactory.h"
#include "engine/ui/LinearLayoutParameter.h"

namespace engine::ui {

namespace {

Ref* createListViewObject()
{
    return ListView::create();
}

// Built during static initialisation, it ties the type name to the creator function.
const ObjectFactory::TypeRecord kListViewType("ListView", &createListViewObject);

// The point of an item at a relative anchor, in its parent's coordinates. An item with left side
// 10 and width 40 has its middle at x = 30.
Vec2 itemPoint(Widget* item, const Vec2& anchor)
{
    const Size size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * anchor.x, item->getBottomBoundary() + size.height * anchor.y);
}

Vec2 scaled(const Size& size, const Vec2& ratio)
{
    return Vec2(size.width * ratio.x, size.height * ratio.y);
}

} // namespace

ListView* ListView::create()
{
    auto* view = new (std::nothrow) ListView();
    return autoreleaseIfInitialised(view, view != nullptr && view->init());
}

ListView::~ListView()
{
    for (Widget* item : _items) {
        item->release();
    }
    if (_model != nullptr) {
        _model->release();
    }
}

std::string ListView::getDescription() const
{
    return "ListView";
}

bool ListView::init()
{
    // The base must succeed first, since setDirection works on the inner container.
    if (!ScrollView::init()) {
        return false;
    }
    setDirection(Direction::VERTICAL);
    return true;
}

void ListView::setDirection(Direction direction)
{
    // Values above 3 are ignored. Those that are neither vertical nor horizontal still reach the
    // scroll view but leave the container's layout type as it was.
    if (static_cast<int>(direction) > 3) {
        return;
    }
    if (direction == Direction::VERTICAL) {
        _innerContainer->setLayoutType(Type::VERTICAL);
    } else if (direction == Direction::HORIZONTAL) {
        _innerContainer->setLayoutType(Type::HORIZONTAL);
    }
    ScrollView::setDirection(direction);
}

// Items.

void ListView::onItemListChanged()
{
    _outOfBoundaryAmountDirty = true;
    requestDoLayout();
}

void ListView::addItem(Node* child)
{
    // A node that is not a widget can be a child but never becomes an item, so item indices may
    // differ from child indices.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        widget->retain();
        _items.push_back(widget);
        onItemListChanged();
    }
}

void ListView::addChild(Node* child)
{
    if (child != nullptr) {
        // The item is recorded by the overload this call ends in, so adding it here as well would
        // list it twice.
        addChild(child, child->getZOrder(), child->getName());
    }
}

void ListView::addChild(Node* child, int z)
{
    if (child != nullptr) {
        addChild(child, z, child->getName());
    }
}

void ListView::addChild(Node* child, int z, int tag)
{
    ScrollView::addChild(child, z, tag);
    addItem(child);
}

void ListView::addChild(Node* child, int z, const std::string& name)
{
    ScrollView::addChild(child, z, name);
    addItem(child);
}

void ListView::removeChild(Node* child, bool cleanup)
{
    auto* widget = dynamic_cast<Widget*>(child);
    const long index = widget != nullptr ? getIndex(widget) : -1;
    // A widget that is not an item leaves the selection alone.
    if (index >= 0) {
        // Keeps the selection on the same widget: with item 3 selected, removing item 1 makes it
        // 2. Removing the selected item clears the selection.
        if (_curSelectedIndex > index) {
            --_curSelectedIndex;
        } else if (_curSelectedIndex == index) {
            _curSelectedIndex = -1;
        }
        _items.erase(_items.begin() + index);
        onItemListChanged();
    }
    ScrollView::removeChild(child, cleanup);
    // The list's reference is given up only now, so the widget stays alive while the scroll view
    // removes it.
    if (index >= 0) {
        widget->release();
    }
    requestDoLayout();
}

void ListView::removeAllChildren()
{
    removeAllChildren(true);
}

void ListView::removeAllChildren(bool cleanup)
{
    // The children leave the scroll view while the list still holds them; the references go
    // afterwards.
    ScrollView::removeAllChildren(cleanup);
    _curSelectedIndex = -1;
    for (Widget* item : _items) {
        item->release();
    }
    _items.clear();
    onItemListChanged();
}

Widget* ListView::getItem(long index) const
{
    if (index < 0 || index >= static_cast<long>(_items.size())) {
        return nullptr;
    }
    return _items[static_cast<size_t>(index)];
}

long ListView::getIndex(Widget* item) const
{
    auto found = std::find(_items.begin(), _items.end(), item);
    return found == _items.end() ? -1 : static_cast<long>(found - _items.begin());
}

void ListView::setGravity(Gravity gravity)
{
    if (_gravity != gravity) {
        _gravity = gravity;
        requestDoLayout();
    }
}

void ListView::setItemsMargin(float margin)
{
    if (_itemsMargin != margin) {
        _itemsMargin = margin;
        requestDoLayout();
    }
}

void ListView::setPadding(float left, float top, float right, float bottom)
{
    _leftPadding = left;
    _topPadding = top;
    _rightPadding = right;
    _bottomPadding = bottom;
    requestDoLayout();
}

// Laying out.

void ListView::remedyLayoutParameter(Widget* item)
{
    LayoutParameter* current = item->getLayoutParameter();
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(current);
    const bool supplied = parameter == nullptr;
    // An existing linear parameter is edited in place, so the gravity or margins a caller gave it
    // may be overwritten. A new one is made only when the item has none of that type.
    if (supplied) {
        parameter = LinearLayoutParameter::create();
    }
    const long index = getIndex(item);
    const long last = static_cast<long>(_items.size()) - 1;
    using LinearGravity = LinearLayoutParameter::LinearGravity;
    if (_direction == Direction::VERTICAL) {
        switch (_gravity) {
        case Gravity::LEFT: parameter->setGravity(LinearGravity::LEFT); break;
        case Gravity::RIGHT: parameter->setGravity(LinearGravity::RIGHT); break;
        case Gravity::CENTER_HORIZONTAL: parameter->setGravity(LinearGravity::CENTER_HORIZONTAL); break;
        // A gravity meant for the other axis leaves the one already in the parameter.
        default: break;
        }
        // The space between items is the top margin of each item after the first, which has the
        // top padding instead. A lone item takes this branch too, so its bottom padding shows only
        // in the container's size.
        if (index == 0) {
            parameter->setMargin(Margin(_leftPadding, _topPadding, _rightPadding, 0.0f));
        } else if (index == last) {
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, _bottomPadding));
        } else {
            parameter->setMargin(Margin(_leftPadding, _itemsMargin, _rightPadding, 0.0f));
        }
    } else if (_direction == Direction::HORIZONTAL) {
        switch (_gravity) {
        case Gravity::TOP: parameter->setGravity(LinearGravity::TOP); break;
        case Gravity::BOTTOM: parameter->setGravity(LinearGravity::BOTTOM); break;
        case Gravity::CENTER_VERTICAL: parameter->setGravity(LinearGravity::CENTER_VERTICAL); break;
        default: break;
        }
        // The same scheme turned sideways: the gap is the left margin of each item after the
        // first.
        if (index == 0) {
            parameter->setMargin(Margin(_leftPadding, _topPadding, 0.0f, _bottomPadding));
        } else if (index == last) {
            parameter->setMargin(Margin(_itemsMargin, _topPadding, _rightPadding, _bottomPadding));
        } else {
            parameter->setMargin(Margin(_itemsMargin, _topPadding, 0.0f, _bottomPadding));
        }
    }
    if (supplied) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::updateInnerContainerSize()
{
    const size_t count = _items.size();
    // The guard matters because count is unsigned and count - 1 would wrap for an empty list.
    // Three items of height 50, a gap of 10 and paddings of 5 give 150 + 20 + 10 = 180.
    const float margins = count > 0 ? static_cast<float>(count - 1) * _itemsMargin : 0.0f;
    if (_direction == Direction::VERTICAL) {
        float total = 0.0f;
        for (Widget* item : _items) {
            total += item->getContentSize().height;
        }
        const float height = count > 0 ? total + margins + _topPadding + _bottomPadding : 0.0f;
        setInnerContainerSize(Size(getContentSize().width, height));
    } else if (_direction == Direction::HORIZONTAL) {
        float total = 0.0f;
        for (Widget* item : _items) {
            total += item->getContentSize().width;
        }
        const float width = count > 0 ? total + margins + _leftPadding + _rightPadding : 0.0f;
        setInnerContainerSize(Size(width, getContentSize().height));
    }
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// Does nothing unless a layout is pending, which makes it cheap to call before each jump.
void ListView::doLayout()
{
    if (!_refreshViewDirty) {
        return;
    }
    for (size_t i = 0; i < _items.size(); ++i) {
        // The z order is always the item's index, so a z given to addChild lasts only until the
        // next layout.
        _items[i]->setZOrder(static_cast<int>(i));
        remedyLayoutParameter(_items[i]);
    }
    // The size has to be right before the container lays out, because a vertical layout stacks
    // downwards from its height.
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    // Cleared last, so the steps above cannot leave the flag set and cause another pass.
    _refreshViewDirty = false;
}

// Each jump settles the pending layout first; otherwise it would aim at the container's old size.
void ListView::jumpToBottom() { doLayout(); ScrollView::jumpToBottom(); }
void ListView::jumpToTop() { doLayout(); ScrollView::jumpToTop(); }
void ListView::jumpToLeft() { doLayout(); ScrollView::jumpToLeft(); }
void ListView::jumpToRight() { doLayout(); ScrollView::jumpToRight(); }
void ListView::jumpToTopLeft() { doLayout(); ScrollView::jumpToTopLeft(); }
void ListView::jumpToTopRight() { doLayout(); ScrollView::jumpToTopRight(); }
void ListView::jumpToBottomLeft() { doLayout(); ScrollView::jumpToBottomLeft(); }
void ListView::jumpToBottomRight() { doLayout(); ScrollView::jumpToBottomRight(); }
void ListView::jumpToPercentVertical(float percent) { doLayout(); ScrollView::jumpToPercentVertical(percent); }
void ListView::jumpToPercentHorizontal(float percent) { doLayout(); ScrollView::jumpToPercentHorizontal(percent); }
void ListView::jumpToPercentBothDirection(const Vec2& percent)
{
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// Scrolling to items and snapping.

void ListView::scrollToItem(long index, const Vec2& positionRatio, const Vec2& itemAnchor)
{
    scrollToItem(index, positionRatio, itemAnchor, _scrollTime);
}

void ListView::scrollToItem(long index, const Vec2& positionRatio, const Vec2& itemAnchor, float time)
{
    Widget* item = getItem(index);
    if (item == nullptr) {
        return;
    }
    // The container position at which the item's point meets the view's point. With the view's
    // point at y = 100 and the item's at 350, the container goes to -250.
    const Vec2 destination = scaled(getContentSize(), positionRatio) - itemPoint(item, itemAnchor);
    startAutoScrollToDestination(destination, time, true);
}

// Searches by halving, which needs the item points to run in order along the list and to be about
// evenly spaced. It returns null for an empty list.
Widget* ListView::getClosestItemToPosition(const Vec2& position, const Vec2& itemAnchor) const
{
    if (_items.empty()) {
        return nullptr;
    }
    auto distanceOf = [&](size_t index) { return itemPoint(_items[index], itemAnchor).distance(position); };
    size_t first = 0;
    size_t last = _items.size() - 1;
    float firstDistance = distanceOf(first);
    float lastDistance = distanceOf(last);
    // Replaces the farther end with the middle until two neighbours remain. For points 0, 10, 20,
    // 30, 40 and position 12, the last end moves to 20, then the first to 10, and 10 wins with
    // distance 2 against 8.
    while (last - first > 1) {
        const size_t mid = (first + last) / 2;
        const float midDistance = distanceOf(mid);
        if (firstDistance <= lastDistance) {
            last = mid;
            lastDistance = midDistance;
        } else {
            first = mid;
            firstDistance = midDistance;
        }
    }
    // A tie goes to the earlier item.
    return firstDistance <= lastDistance ? _items[first] : _items[last];
}

Widget* ListView::getCenterItemInCurrentView() const
{
    // Subtracting the container's position turns a view point into container coordinates: centre
    // 100 with the container at -250 gives 350.
    const Vec2 centre = scaled(getContentSize(), Vec2(0.5f, 0.5f)) - getInnerContainerPosition();
    return getClosestItemToPosition(centre, Vec2(0.5f, 0.5f));
}

Vec2 ListView::magneticAnchor() const
{
    switch (_magneticType) {
    case MagneticType::CENTER: return Vec2(0.5f, 0.5f);
    // Without a direction of movement, snapping to both ends uses the top left corner.
    case MagneticType::BOTH_END: return Vec2(0.0f, 1.0f);
    case MagneticType::LEFT: return Vec2(0.0f, 0.5f);
    case MagneticType::RIGHT: return Vec2(1.0f, 0.5f);
    case MagneticType::TOP: return Vec2(0.5f, 1.0f);
    case MagneticType::BOTTOM: return Vec2(0.5f, 0.0f);
    default: return Vec2();
    }
}

Vec2 ListView::inertialAnchor(const Vec2& delta) const
{
    // Only BOTH_END depends on the movement: it snaps at the side from which new content comes in,
    // so content moving right aligns at the left edge and content moving up at the bottom.
    if (_magneticType != MagneticType::BOTH_END) {
        return magneticAnchor();
    }
    if (_direction == Direction::HORIZONTAL) {
        return delta.x > 0.0f ? Vec2(0.0f, 0.5f) : Vec2(1.0f, 0.5f);
    }
    if (_direction == Direction::VERTICAL) {
        return delta.y > 0.0f ? Vec2(0.5f, 0.0f) : Vec2(0.5f, 1.0f);
    }
    return Vec2(0.0f, 1.0f);
}

void ListView::setMagneticType(MagneticType type)
{
    _magneticType = type;
    // The type also shifts the limits in getOutOfBoundaryAmount, so the stored amount has to be
    // marked stale before scrolling.
    onItemListChanged();
    startMagneticScroll();
}

void ListView::startMagneticScroll()
{
    if (_items.empty() || _magneticType == MagneticType::NONE) {
        return;
    }
    const Vec2 anchor = magneticAnchor();
    const Vec2 point = scaled(getContentSize(), anchor) - getInnerContainerPosition();
    Widget* closest = getClosestItemToPosition(point, anchor);
    // The same anchor serves view and item, so a centre snap puts the middle of the item on the
    // middle of the view.
    scrollToItem(getIndex(closest), anchor, anchor, _scrollTime);
}

void ListView::startInertialAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity)
{
    Vec2 delta = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        delta = maskByDirection(deltaMove);
        const Vec2 out = getOutOfBoundaryAmount(delta);
        // Snaps only when the movement would end inside the limits; otherwise the masked movement
        // goes to the scroll view as it is.
        if (out.x == 0.0f && out.y == 0.0f) {
            const Vec2 anchor = inertialAnchor(delta);
            const Vec2 point = scaled(getContentSize(), anchor) - getInnerContainerPosition();
            // Moving the container by delta brings point - delta under the anchor. With point 350
            // and delta 80 that is 270; if the closest item's point is 260, the movement becomes
            // 350 - 260 = 90.
            Widget* target = getClosestItemToPosition(point - delta, anchor);
            delta = point - itemPoint(target, anchor);
        }
    }
    ScrollView::startInertialAutoScroll(delta, initialVelocity);
}

Vec2 ListView::getOutOfBoundaryAmount(const Vec2& addition)
{
    // The limits are moved inwards so that the first and last items can reach the snapping point
    // instead of stopping at the edge of the view.
    const bool widened = _magneticAllowedOutOfBoundary && !_items.empty() &&
                         _magneticType != MagneticType::NONE && _magneticType != MagneticType::BOTH_END;
    if (!widened) {
        return ScrollView::getOutOfBoundaryAmount(addition);
    }
    const Size view = getContentSize();
    const Size first = _items.front()->getContentSize();
    const Size last = _items.back()->getContentSize();
    float left = _leftBoundary;
    float right = _rightBoundary;
    float top = _topBoundary;
    float bottom = _bottomBoundary;
    switch (_magneticType) {
    case MagneticType::CENTER:
        // The first item governs the left and top limits, the last one the right and bottom. A
        // view of height 200 and a last item of 40 raise the bottom limit by 80.
        left += (view.width - first.width) / 2.0f;
        top -= (view.height - first.height) / 2.0f;
        right -= (view.width - last.width) / 2.0f;
        bottom += (view.height - last.height) / 2.0f;
        break;
    case MagneticType::LEFT:
    case MagneticType::TOP:
        // Lets the last item travel all the way to the left or top edge.
        right -= view.width - last.width;
        bottom += view.height - last.height;
        break;
    default:
        // Right and bottom snapping mirror this, with the first item travelling to the far edge.
        left += view.width - first.width;
        top -= view.height - first.height;
        break;
    }
    return outOfBoundaryAmountWithin(addition, left, right, top, bottom);
}

// Touches and selection.

void ListView::handleRelease(Touch* touch)
{
    ScrollView::handleRelease(touch);
    // A scroll already under way is left to finish; snapping here would replace its target.
    if (!_autoScrolling) {
        startMagneticScroll();
    }
}

void ListView::interceptChildTouch(TouchEventType type, Widget* sender, Touch* touch)
{
    ScrollView::interceptChildTouch(type, sender, touch);
    if (!isTouchEnabled() || type == TouchEventType::MOVED) {
        return;
    }
    // The touch may have landed on a widget deep inside an item, so the walk climbs to the direct
    // child of the inner container. Finding none, or one that is not an item, clears the
    // selection.
    Widget* item = sender;
    while (item != nullptr && item->getParent() != _innerContainer) {
        item = item->getWidgetParent();
    }
    _curSelectedIndex = item != nullptr ? getIndex(item) : -1;
    // The index is updated either way, but listeners are told only if the sender is highlighted.
    if (sender->isHighlighted()) {
        selectedItemEvent(type);
    }
}

void ListView::selectedItemEvent(TouchEventType type)
{
    const EventType event =
        type == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    // Holds the list through both callbacks, since the first might release the last outside
    // reference to it.
    retain();
    if (_listViewEventCallback) {
        _listViewEventCallback(this, event);
    }
    if (_eventCallback) {
        _eventCallback(this, static_cast<int>(event));
    }
    release();
}

// Cloning.

Widget* ListView::createEmptyClone()
{
    return ListView::create();
}

void ListView::cloneChildrenFrom(Widget* model)
{
    auto* other = dynamic_cast<ListView*>(model);
    if (other == nullptr) {
        return;
    }
    for (Widget* item : other->_items) {
        Widget* copy = item->clone();
        if (copy != nullptr) {
            // The copy is not in the list yet and has no index, so these margins are provisional;
            // the next layout sets them by its real place.
            remedyLayoutParameter(copy);
            addChild(copy);
        }
    }
    requestDoLayout();
}

void ListView::copySubclassProperties(Widget* model)
{
    auto* other = dynamic_cast<ListView*>(model);
    if (other == nullptr) {
        return;
    }
    ScrollView::copySubclassProperties(model);
    if (other->_model != nullptr) {
        // The model is shared with the other list, not cloned, and this list takes its own
        // reference, which the destructor releases. If the other list has none, the current model
        // stays.
        assignRetained(_model, other->_model);
    }
    setItemsMargin(other->_itemsMargin);
    setGravity(other->_gravity);
    _listViewEventCallback = other->_listViewEventCallback;
}

} // namespace engine::ui
