/*
 * Works out an owner's position and size one axis at a time, with the same functions for both
 * axes. refreshLayout packs the fields of each axis into a rule, runs it through place, which
 * picks one of three placements, writes the result to the owner and goes on to the children, whose
 * components do the same in turn. The percent setters go the other way: they size the owner at
 * once and derive its margins from where it stands. One static switch, shared by all components,
 * stops the descent.
 */
#include "engine/ui/LayoutComponent.h"

#include <algorithm>
#include <new>

#include "engine/base/RefVector.h"
#include "engine/scene/Node.h"
#include "engine/ui/PageView.h"

namespace engine::ui {

namespace {

// Both axes follow one rule; an edge is the low one (left, bottom), the high one (right,
// top) or the centre.
enum class Edge { NONE = 0, LOW = 1, HIGH = 2, CENTER = 3 };

// Settings of one axis. refreshLayout fills the fields by position, so their order here must match
// the order there.
struct AxisRule {
    Edge edge;
    float lowMargin;
    float highMargin;
    float positionPercent;
    bool usePositionPercent;
    bool stretch;
    float percent;
    bool usePercent;
};

// The position is that of the owner's anchor point, not of its low side, which lies at position -
// anchor * length.
struct Axis {
    float position;
    float length;
};

// No edge: the fractions of the parent place and size the owner, unless it stretches.
Axis placeFree(Axis axis, float anchor, float parent, const AxisRule& rule, bool percentOnly)
{
    // Stretching takes its length from the percent even when usePercent is off. With parent 200,
    // percent 0.5, anchor 0.5 and a low margin of 10, the length is 100 and the position 10 + 50 =
    // 60.
    if (rule.stretch && !percentOnly) {
        axis.length = parent * rule.percent;
        axis.position = rule.lowMargin + anchor * axis.length;
        return axis;
    }
    if (rule.usePositionPercent)
        axis.position = parent * rule.positionPercent;
    if (rule.usePercent)
        axis.length = parent * rule.percent;
    return axis;
}

Axis placeCentred(Axis axis, float anchor, float parent, const AxisRule& rule)
{
    if (rule.stretch) {
        // A parent of 200 with margins 10 and 30 leaves 160. Margins wider than the parent give
        // zero, not a negative length.
        axis.length = std::max(0.0f, parent - rule.lowMargin - rule.highMargin);
        axis.position = rule.lowMargin + anchor * axis.length;
        return axis;
    }
    if (rule.usePercent)
        axis.length = parent * rule.percent;
    // The fraction applies here whether or not usePositionPercent is set.
    axis.position = parent * rule.positionPercent;
    return axis;
}

// Kept at its margin from the low or the high edge.
Axis placeAtEdge(Axis axis, float anchor, float parent, const AxisRule& rule)
{
    // The length must be settled first, since the position depends on it. At the high edge, parent
    // 200, margin 20, length 40 and anchor 0.25 give 200 - (20 + 30) = 150, so the far side ends
    // at 180.
    if (rule.usePercent || rule.stretch)
        axis.length = parent * rule.percent;
    axis.position = rule.edge == Edge::LOW ? rule.lowMargin + anchor * axis.length
                                           : parent - (rule.highMargin + (1.0f - anchor) * axis.length);
    return axis;
}

// Percent-only leaves an axis with an edge as it is.
Axis place(Axis axis, float anchor, float parent, const AxisRule& rule, bool percentOnly)
{
    if (rule.edge == Edge::NONE)
        return placeFree(axis, anchor, parent, rule, percentOnly);
    if (percentOnly)
        return axis;
    if (rule.edge == Edge::CENTER)
        return placeCentred(axis, anchor, parent, rule);
    return placeAtEdge(axis, anchor, parent, rule);
}

// The margins that keep the owner where it stands now.
void marginsFor(Axis axis, float anchor, float parent, float& lowMargin, float& highMargin)
{
    // The inverse of placeAtEdge: position 60, length 100 and anchor 0.5 in a parent of 200 give
    // margins 10 and 90, and either one leads back to 60.
    lowMargin = axis.position - anchor * axis.length;
    highMargin = parent - (axis.position + (1.0f - anchor) * axis.length);
}

}  // namespace

const char* const LayoutComponent::COMPONENT_NAME = "__ui_layout";
bool LayoutComponent::s_childRefreshActive = true;

LayoutComponent* LayoutComponent::create()
{
    auto* component = new (std::nothrow) LayoutComponent();
    if (component != nullptr)
        component->autorelease();
    return component;
}

LayoutComponent::LayoutComponent()
{
    // refreshChildren looks components up by this name, so a renamed one would no longer be
    // reached.
    setName(COMPONENT_NAME);
}

Node* LayoutComponent::ownerParent() const
{
    return _owner != nullptr ? _owner->getParent() : nullptr;
}

void LayoutComponent::setPercentWidth(float percent)
{
    // Stored before the checks, so a later refresh can use the value even if the owner has no
    // parent yet.
    _percentWidth = percent;
    Node* parent = ownerParent();
    if (!_usePercentWidth || parent == nullptr)
        return;
    const float parentWidth = parent->getContentSize().width;
    const Size size(parentWidth * percent, _owner->getContentSize().height);
    _owner->setContentSize(size);
    const Axis axis{_owner->getPosition().x, size.width};
    marginsFor(axis, _owner->getAnchorPoint().x, parentWidth, _leftMargin, _rightMargin);
}

void LayoutComponent::setPercentHeight(float percent)
{
    _percentHeight = percent;
    Node* parent = ownerParent();
    if (!_usePercentHeight || parent == nullptr)
        return;
    const float parentHeight = parent->getContentSize().height;
    const Size size(_owner->getContentSize().width, parentHeight * percent);
    _owner->setContentSize(size);
    const Axis axis{_owner->getPosition().y, size.height};
    marginsFor(axis, _owner->getAnchorPoint().y, parentHeight, _bottomMargin, _topMargin);
}

void LayoutComponent::setPercentContentSize(const Vec2& percent)
{
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setUsingPercentContentSize(bool enabled)
{
    // Only the flags change; the owner keeps its size until a percent is set or a refresh runs.
    _usePercentWidth = enabled;
    _usePercentHeight = enabled;
}

void LayoutComponent::refreshLayout()
{
    Node* parent = ownerParent();
    if (!_active || parent == nullptr)
        return;
    const Size& parentSize = parent->getContentSize();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Vec2& position = _owner->getPosition();
    const Size& size = _owner->getContentSize();
    // The casts rely on both public enums numbering their edges as Edge does: 1 low, 2 high, 3
    // centre.
    const AxisRule horizontal{static_cast<Edge>(_horizontalEdge), _leftMargin, _rightMargin, _positionPercentX,
                              _usePositionPercentX, _stretchWidth, _percentWidth, _usePercentWidth};
    const AxisRule vertical{static_cast<Edge>(_verticalEdge), _bottomMargin, _topMargin, _positionPercentY,
                            _usePositionPercentY, _stretchHeight, _percentHeight, _usePercentHeight};
    // Both axes are computed before anything is written, because the values above are held by
    // reference and a setter could change them midway.
    const Axis x = place({position.x, size.width}, anchor.x, parentSize.width, horizontal, _percentOnly);
    const Axis y = place({position.y, size.height}, anchor.y, parentSize.height, vertical, _percentOnly);
    _owner->setPosition(Vec2(x.position, y.position));
    _owner->setContentSize(Size(x.length, y.length));
    refreshOwnerChildren();
}

// A page view lays its pages out first, so that what sits on each page meets the page's new size.
void LayoutComponent::refreshOwnerChildren()
{
    auto* pageView = dynamic_cast<PageView*>(_owner);
    if (pageView == nullptr) {
        refreshChildren(_owner);
        return;
    }
    pageView->forceDoLayout();
    // Walks a copy of the page list. The components refreshed are those on the children of each
    // page, not one on the page itself.
    for (Widget* page : std::vector<Widget*>(pageView->getItems()))
        refreshChildren(page);
}

void LayoutComponent::refreshChildren(Node* node)
{
    if (!s_childRefreshActive || node == nullptr)
        return;
    // The walk uses a copy because a refresh may change the child list; a child that has lost its
    // parent by its turn is passed over.
    for (Node* child : RefVector<Node>(node->getChildren())) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(COMPONENT_NAME));
        if (component != nullptr && child->getParent() != nullptr)
            component->refreshLayout();
    }
}

}  // namespace engine::ui
