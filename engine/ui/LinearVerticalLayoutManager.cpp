/*
 * Places widgets in a column by keeping a running top edge that starts at the layout's height and
 * moves down past each placed child. Gravity sets only the horizontal position. Nodes that are not
 * widgets, or have no linear parameter, are skipped and take up no room.
 */
#include "engine/ui/LinearVerticalLayoutManager.h"

#include <new>

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    // A copy, so a child that reorders its siblings while it moves cannot invalidate the walk.
    const RefVector<Node> children = layout->getLayoutElements();
    float top = layoutSize.height;
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        auto* parameter = child != nullptr ? dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) : nullptr;
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getBoundingBox().size;
        // Starts from the left, which also serves any gravity not handled below.
        float x = anchor.x * size.width;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::RIGHT:
            x = layoutSize.width - (1.0f - anchor.x) * size.width;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_HORIZONTAL:
            x = layoutSize.width / 2.0f - (0.5f - anchor.x) * size.width;
            break;
        default:
            break;
        }
        // With top 100, height 20, anchor 0.5 and a top margin of 5, y becomes 100 - 10 - 5 = 85.
        float y = top - (1.0f - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Uses the position the child really took. In the same example a bottom margin of 3 gives
        // 85 - 10 - 3 = 72 as the next top.
        top = child->getPosition().y - anchor.y * size.height - margin.bottom;
    }
}

} // namespace engine::ui
