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

const ObjectFactory::TypeRecord kPageViewType("PageView", &createPageViewObject);

constexpr float kFlickSpeed = 500.0f;

} // namespace

PageView* PageView::create()
{
    auto* view = new (std::nothrow) PageView();
    if (view == nullptr) {
        return nullptr;
    }
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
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

void PageView::remedyLayoutParameter(Widget* item)
{
    item->setContentSize(getContentSize());
    ListView::remedyLayoutParameter(item);
}

long PageView::centreItemIndex() const
{
    Widget* centre = getCenterItemInCurrentView();
    return centre != nullptr ? getIndex(centre) : -1;
}

void PageView::moveInnerContainer(const Vec2& delta, bool canStartBounceBack)
{
    ScrollView::moveInnerContainer(delta, canStartBounceBack);
    _currentPageIndex = centreItemIndex();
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
        const Vec2 back = maskByDirection(centre - pagePoint - getInnerContainerPosition());
        if (velocity.x * back.x > 0.0f || velocity.y * back.y > 0.0f) {
            startMagneticScroll();
            return;
        }
    }
    long index = _currentPageIndex + ((velocity.y > 0.0f || velocity.x < 0.0f) ? 1 : -1);
    index = std::clamp(index, 0L, static_cast<long>(_items.size()) - 1);
    _currentPageIndex = index;
    if (_refreshViewDirty) {
        forceDoLayout();
    }
    scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* PageView::createEmptyClone()
{
    return PageView::create();
}

void PageView::copySubclassProperties(Widget* model)
{
    auto* other = dynamic_cast<PageView*>(model);
    if (other == nullptr) {
        return;
    }
    ListView::copySubclassProperties(model);
    _eventCallback = other->_eventCallback;
    _currentPageIndex = other->_currentPageIndex;
    _previousPageIndex = other->_previousPageIndex;
    _autoScrollStopEpsilon = other->_autoScrollStopEpsilon;
    _isTouchBegin = other->_isTouchBegin;
}

} // namespace engine::ui
