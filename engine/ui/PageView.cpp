/*
 * Implements a paged list view: it sizes each page to the view, keeps track of the page at the
 * centre, and decides on release whether to snap or turn. The base list supplies layout and
 * scrolling. Moves, presses and layouts refresh _currentPageIndex from the item at the centre, and
 * a release uses that index to pick its target. The optional dot indicator is null while switched
 * off, so code that touches it checks first, and it must have its dots before one can be marked.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <new>

#include "engine/base/ObjectFactory.h"

namespace engine::ui {

namespace {

Ref* createPageViewObject()
{
    return PageView::create();
}

// Constructed during static initialisation, so the type is registered under this name without an
// explicit call.
const ObjectFactory::TypeRecord kPageViewType("PageView", &createPageViewObject);

// Compared with the length of the release velocity after masking by direction; exactly 500 already
// counts as a flick.
constexpr float kFlickSpeed = 500.0f;
// Above the pages and any scroll bar.
constexpr int kIndicatorZ = 10000;

} // namespace

// The null test comes before init in the condition, so a failed allocation yields null instead of
// a call through a null pointer.
PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    return autoreleaseIfInitialised(view, view != nullptr && view->init());
}

std::string PageView::getDescription() const
{
    return "PageView";
}

bool PageView::init()
{
    if (!ListView::init()) {
        return false;
    }
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

// Each switch to horizontal or vertical overwrites the indicator position, including one set by
// the user; other directions leave it as it was.
void PageView::setDirection(Direction direction)
{
    ListView::setDirection(direction);
    if (direction == Direction::HORIZONTAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    } else if (direction == Direction::VERTICAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    }
    if (_indicator != nullptr) {
        _indicator->setDirection(direction);
        placeIndicator();
    }
}

// The caller must make sure _indicator is not null. In a 400 by 300 view the fraction (0.5, 0.1)
// puts the dots at (200, 30).
void PageView::placeIndicator()
{
    const Size& size = getContentSize();
    _indicator->setPosition(Vec2(size.width * _indicatorPositionAsAnchorPoint.x,
                                 size.height * _indicatorPositionAsAnchorPoint.y));
}

void PageView::remedyLayoutParameter(Widget* item)
{
    item->setContentSize(getContentSize());
    ListView::remedyLayoutParameter(item);
}

// The list's own step leaves a page added after the first layout unsized and unplaced until
// something else asks for a layout, so every change of pages asks for one.
void PageView::onItemListChanged()
{
    ListView::onItemListChanged();
    if (_indicator != nullptr) {
        _indicator->reset(static_cast<long>(_items.size()));
    }
}

void PageView::onSizeChanged()
{
    ListView::onSizeChanged();
    if (_indicator != nullptr) {
        placeIndicator();
    }
}

void PageView::doLayout()
{
    if (!_refreshViewDirty) {
        return;
    }
    // The pages must have their places before the centre one is looked up. Without an indicator
    // this step leaves _currentPageIndex alone.
    ListView::doLayout();
    if (_indicator != nullptr) {
        _currentPageIndex = centreItemIndex();
        _indicator->indicate(_currentPageIndex);
    }
    _refreshViewDirty = false;
}

// Gives -1 when no item is at the centre, an index the indicator ignores.
long PageView::centreItemIndex() const
{
    Widget* centre = getCenterItemInCurrentView();
    return centre != nullptr ? getIndex(centre) : -1;
}

// Refreshing the index on every move lets the marked dot change during a drag, not just once
// scrolling ends.
void PageView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    ScrollView::moveInnerContainer(delta, canStartBounceBack);
    _currentPageIndex = centreItemIndex();
    if (_indicator != nullptr) {
        _indicator->indicate(_currentPageIndex);
    }
}

void PageView::handlePress(Touch* touch)
{
    ScrollView::handlePress(touch);
    if (!_isTouchBegin) {
        _currentPageIndex = centreItemIndex();
        _previousPageIndex = _currentPageIndex;
        _isTouchBegin = true;
    }
}

void PageView::handleRelease(Touch* touch)
{
    ScrollView::handleRelease(touch);
    // Also protects the clamp below, whose upper bound would be -1, under its lower bound, with no
    // pages.
    if (_items.empty()) {
        return;
    }
    const Vec2 velocity = maskByDirection(computeTouchMoveVelocity());
    if (velocity.length() < kFlickSpeed) {
        startMagneticScroll();
        return;
    }
    Widget* current = getItem(_currentPageIndex);
    if (current != nullptr) {
        const Vec2 centre = Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f);
        const Vec2 pagePoint(current->getLeftBoundary() + current->getContentSize().width * 0.5f,
                             current->getBottomBoundary() + current->getContentSize().height * 0.5f);
        // The move the container still needs to centre the current page. With a 400 wide view,
        // page 1 centred at 600 and the container at -300, it is 200 - 600 + 300 = -100. A flick
        // at -800 has the same sign, so it merely finishes centring page 1. At -450 the result is
        // 50, the signs differ, and the same flick turns to page 2.
        const Vec2 back = maskByDirection(centre - pagePoint - getInnerContainerPosition());
        if (velocity.x * back.x > 0.0f || velocity.y * back.y > 0.0f) {
            startMagneticScroll();
            return;
        }
    }
    // Leftward or upward motion advances, anything else goes back. The clamp keeps a flick past
    // either end on the first or last page.
    long index = _currentPageIndex + ((velocity.y > 0.0f || velocity.x < 0.0f) ? 1 : -1);
    index = std::clamp(index, 0L, static_cast<long>(_items.size()) - 1);
    _currentPageIndex = index;
    // Brings the page positions up to date before scrolling. The scroll uses the local index
    // because doLayout can reassign _currentPageIndex.
    if (_refreshViewDirty) {
        forceDoLayout();
    }
    scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

// Indicator.

void PageView::setIndicatorEnabled(bool enabled)
{
    // Asking for the present state does nothing, so enabling twice keeps the existing indicator
    // and its look.
    if (enabled == (_indicator != nullptr)) {
        return;
    }
    if (!enabled) {
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageViewIndicator::create();
    if (_indicator == nullptr) {
        return;
    }
    _indicator->setDirection(getDirection());
    addProtectedChild(_indicator, kIndicatorZ);
    placeIndicator();
    // Dots come before marking, since indicate ignores an index without a dot: with three pages,
    // reset(3) makes the dots and indicate(1) then hides the middle one under the marker.
    _indicator->reset(static_cast<long>(_items.size()));
    // A layout still to come marks the page again once the pages have their places.
    _currentPageIndex = centreItemIndex();
    _indicator->indicate(_currentPageIndex);
}

// The fraction is stored even while the indicator is off and is used when it is next switched on,
// unless setDirection replaces it first.
void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint)
{
    _indicatorPositionAsAnchorPoint = positionAsAnchorPoint;
    if (_indicator != nullptr) {
        placeIndicator();
    }
}

// This setter and those below pass the value straight on and keep no copy in the view, so call
// them after enabling the indicator.
void PageView::setIndicatorSpaceBetweenIndexNodes(float space)
{
    if (_indicator != nullptr) {
        _indicator->setSpaceBetweenIndexNodes(space);
    }
}

void PageView::setIndicatorIndexNodesScale(float scale)
{
    if (_indicator != nullptr) {
        _indicator->setIndexNodesScale(scale);
    }
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color)
{
    if (_indicator != nullptr) {
        _indicator->setIndexNodesColor(color);
    }
}

void PageView::setIndicatorIndexNodesOpacity(uint8_t opacity)
{
    if (_indicator != nullptr) {
        _indicator->setIndexNodesOpacity(opacity);
    }
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color)
{
    if (_indicator != nullptr) {
        _indicator->setSelectedIndexColor(color);
    }
}

void PageView::setIndicatorSelectedIndexOpacity(uint8_t opacity)
{
    if (_indicator != nullptr) {
        _indicator->setSelectedIndexOpacity(opacity);
    }
}

void PageView::setIndicatorIndexNodesTexture(const std::string& file, PageViewIndicator::TextureType type)
{
    if (_indicator != nullptr) {
        _indicator->setIndexNodesTexture(file, type);
    }
}

Widget* PageView::createEmptyClone()
{
    return PageView::create();
}

void PageView::copySubclassProperties(Widget* model)
{
    auto* other = dynamic_cast<PageView*>(model);
    // A model of another type copies nothing, not even the list's own properties.
    if (other == nullptr) {
        return;
    }
    ListView::copySubclassProperties(model);
    _eventCallback = other->_eventCallback;
    _currentPageIndex = other->_currentPageIndex;
    _previousPageIndex = other->_previousPageIndex;
    _autoScrollStopEpsilon = other->_autoScrollStopEpsilon;
    // Copied after the base step, so that a direction change made there cannot replace it with a
    // default.
    _indicatorPositionAsAnchorPoint = other->_indicatorPositionAsAnchorPoint;
    _isTouchBegin = other->_isTouchBegin;
    setIndicatorEnabled(other->_indicator != nullptr);
    if (_indicator != nullptr) {
        // Only the look is taken over; the number of dots still follows this view's own items.
        _indicator->copyLookFrom(other->_indicator);
        // Needed when the indicator was already on, because setIndicatorEnabled then returns
        // before placing it.
        placeIndicator();
    }
}

} // namespace engine::ui
