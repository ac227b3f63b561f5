/*
 * Positions the widgets of a layout against the parent's edges or against a named sibling.
 * doLayout collects the widgets and clears their placed flags, then sweeps over them repeatedly,
 * so that a widget waiting for its sibling gets another try once that sibling has its place. For
 * each widget, placeByAlign writes _finalPosition, applyMargin shifts it, and the result becomes
 * the widget's position. Both steps share that member, so they must run in this order for one
 * widget at a time.
 */
#include "engine/ui/RelativeLayoutManager.h"

#include <new>

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

namespace {

using Align = RelativeLayoutParameter::RelativeAlign;

// Null when the widget has no layout parameter or one of another kind; doLayout then leaves its
// position untouched.
RelativeLayoutParameter* relativeParameterOf(Widget* widget)
{
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

// Alignments 10 to 21 need a sibling, lower ones just the parent. These numbers and the switches
// below depend on the enumerator values, so renumbering the enum means changing them together.
bool alignsToSibling(int align)
{
    return align >= 10 && align <= 21;
}

} // namespace

// There is no init step, so null can only mean that the allocation failed.
RelativeLayoutManager* RelativeLayoutManager::create()
{
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout)
{
    collectWidgets(layout);
    // One pass per widget is enough for the longest chain in the worst order. If C follows B and B
    // follows A, listed as C, B, A, the passes place A, then B, then C. Widgets that refer to each
    // other, or to themselves, are never placed; the bound ends the loop and they keep their old
    // positions.
    const size_t passes = _widgets.size();
    for (size_t pass = 0; pass < passes; ++pass) {
        for (Widget* widget : _widgets) {
            RelativeLayoutParameter* parameter = relativeParameterOf(widget);
            if (parameter == nullptr || parameter->isPlaced()) {
                continue;
            }
            if (!placeByAlign(layout, widget, parameter)) {
                continue;
            }
            applyMargin(parameter);
            widget->setPosition(_finalPosition);
            // Set after the position, because a placed flag tells dependants that this widget's
            // boundaries can be read. Those boundaries include its margin.
            parameter->setPlaced(true);
        }
    }
    _widgets.clear();
}

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout)
{
    _widgets.clear();
    for (Node* node : layout->getLayoutElements()) {
        auto* widget = dynamic_cast<Widget*>(node);
        if (widget == nullptr) {
            continue;
        }
        // Flags left from an earlier layout would make doLayout skip the widget and let dependants
        // use outdated boundaries.
        if (RelativeLayoutParameter* parameter = relativeParameterOf(widget)) {
            parameter->setPlaced(false);
        }
        _widgets.pushBack(widget);
    }
}

// The first match in layout order wins when names repeat. An empty name or no match gives null.
Widget* RelativeLayoutManager::findRelativeWidget(RelativeLayoutParameter* parameter)
{
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) {
        return nullptr;
    }
    for (Widget* widget : _widgets) {
        RelativeLayoutParameter* other = relativeParameterOf(widget);
        if (other != nullptr && other->getRelativeName() == name) {
            return widget;
        }
    }
    return nullptr;
}

// Returns false only while the sibling is still unplaced, which asks doLayout to retry in a later
// pass.
bool RelativeLayoutManager::placeByAlign(LayoutProtocol* layout, Widget* widget, RelativeLayoutParameter* parameter)
{
    _finalPosition = Vec2(0.0f, 0.0f);
    const int align = static_cast<int>(parameter->getAlign());
    const Size parentSize = layout->getLayoutContentSize();
    const float W = parentSize.width;
    const float H = parentSize.height;
    const Vec2 anchor = widget->getAnchorPoint();
    const float ax = anchor.x;
    const float ay = anchor.y;
    const Size size = widget->getBoundingBox().size;
    const float w = size.width;
    const float h = size.height;

    float L = 0.0f, R = 0.0f, T = 0.0f, B = 0.0f, sw = 0.0f, sh = 0.0f;
    if (alignsToSibling(align)) {
        Widget* sibling = findRelativeWidget(parameter);
        if (sibling == nullptr) {
            // A missing sibling counts as placed at the origin, so just the margin remains: align
            // 10 with left 5 and bottom 8 ends at (5, 8).
            return true;
        }
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter != nullptr && !siblingParameter->isPlaced()) {
            return false;
        }
        L = sibling->getLeftBoundary();
        R = sibling->getRightBoundary();
        T = sibling->getTopBoundary();
        B = sibling->getBottomBoundary();
        const Size siblingSize = sibling->getBoundingBox().size;
        sw = siblingSize.width;
        sh = siblingSize.height;
    }

    // Positions are those of the anchor point, with y growing upwards, hence the anchor terms. For
    // a parent 400 wide, a widget 100 wide and ax 0.5, left, centreX and right are 50, 200 and
    // 350; with ax 0 they are 0, 150 and 300.
    const float left = ax * w;
    const float centreX = W / 2.0f - (0.5f - ax) * w;
    const float right = W - (1.0f - ax) * w;
    const float top = H - (1.0f - ay) * h;
    const float centreY = H / 2.0f - (0.5f - ay) * h;
    const float bottom = ay * h;
    switch (align) {
    case 0: case 1: _finalPosition = Vec2(left, top); break;
    case 2: _finalPosition = Vec2(centreX, top); break;
    case 3: _finalPosition = Vec2(right, top); break;
    case 4: _finalPosition = Vec2(left, centreY); break;
    case 5: _finalPosition = Vec2(centreX, centreY); break;
    case 6: _finalPosition = Vec2(right, centreY); break;
    case 7: _finalPosition = Vec2(left, bottom); break;
    case 8: _finalPosition = Vec2(centreX, bottom); break;
    case 9: _finalPosition = Vec2(right, bottom); break;
    // Cases 10 to 12 sit above the sibling, 13 to 15 to its left, 16 to 18 to its right and 19 to
    // 21 below. In case 11, with L 100, sw 80, T 200, a 40 by 20 widget and a centred anchor, the
    // result is (140, 210): centred over the sibling and touching its top.
    case 10: _finalPosition = Vec2(L + ax * w, T + ay * h); break;
    case 11: _finalPosition = Vec2(L + sw / 2.0f + ax * w - w / 2.0f, T + ay * h); break;
    case 12: _finalPosition = Vec2(R - (1.0f - ax) * w, T + ay * h); break;
    case 13: _finalPosition = Vec2(L - (1.0f - ax) * w, T - (1.0f - ay) * h); break;
    case 14: _finalPosition = Vec2(L - (1.0f - ax) * w, B + sh / 2.0f + ay * h - h / 2.0f); break;
    case 15: _finalPosition = Vec2(L - (1.0f - ax) * w, B + ay * h); break;
    case 16: _finalPosition = Vec2(R + ax * w, T - (1.0f - ay) * h); break;
    case 17: _finalPosition = Vec2(R + ax * w, B + sh / 2.0f + ay * h - h / 2.0f); break;
    case 18: _finalPosition = Vec2(R + ax * w, B + ay * h); break;
    case 19: _finalPosition = Vec2(L + ax * w, B - (1.0f - ay) * h); break;
    case 20: _finalPosition = Vec2(L + sw / 2.0f + ax * w - w / 2.0f, B - (1.0f - ay) * h); break;
    case 21: _finalPosition = Vec2(R - (1.0f - ax) * w, B - (1.0f - ay) * h); break;
    default: break;
    }
    return true;
}

// Margins push away from the edge the widget is aligned to, and a centred axis gets none. The
// widget at (140, 210) under case 11 with a bottom margin of 5 moves to (140, 215), while its left
// and right margins are ignored. Case 5 is centred both ways and falls to the default.
void RelativeLayoutManager::applyMargin(RelativeLayoutParameter* parameter)
{
    const Margin& m = parameter->getMargin();
    switch (static_cast<int>(parameter->getAlign())) {
    case 0: case 1: case 16: case 19:
        _finalPosition.x += m.left;
        _finalPosition.y -= m.top;
        break;
    case 2: case 20:
        _finalPosition.y -= m.top;
        break;
    case 3: case 13: case 21:
        _finalPosition.x -= m.right;
        _finalPosition.y -= m.top;
        break;
    case 4: case 17:
        _finalPosition.x += m.left;
        break;
    case 6: case 14:
        _finalPosition.x -= m.right;
        break;
    case 7: case 10: case 18:
        _finalPosition.x += m.left;
        _finalPosition.y += m.bottom;
        break;
    case 8: case 11:
        _finalPosition.y += m.bottom;
        break;
    case 9: case 12: case 15:
        _finalPosition.x -= m.right;
        _finalPosition.y += m.bottom;
        break;
    default:
        break;
    }
}

} // namespace engine::ui
