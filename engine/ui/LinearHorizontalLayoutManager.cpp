/*
 * Places widgets in a row by keeping a running left edge that each placed child pushes to the
 * right. Gravity sets only the height at which a child sits. Nodes that are not widgets, or have
 * no linear parameter, are skipped and take up no room.
 */
#include "engine/ui/LinearHorizontalLayoutManager.h"

#include <new>

#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create()
{
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager != nullptr) {
        manager->autorelease();
    }
    return manager;
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout)
{
    const Size layoutSize = layout->getLayoutContentSize();
    const RefVector<Node> children = layout->getLayoutElements();
    float left = 0.0f;
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        auto* parameter = child != nullptr ? dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) : nullptr;
        if (parameter == nullptr) {
            continue;
        }
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getBoundingBox().size;
        // Starts from the top, which also serves any gravity not handled below: layout height 100,
        // child height 20 and anchor 0.5 give y = 90.
        float y = layoutSize.height - (1.0f - anchor.y) * size.height;
        switch (parameter->getGravity()) {
        case LinearLayoutParameter::LinearGravity::BOTTOM:
            y = anchor.y * size.height;
            break;
        case LinearLayoutParameter::LinearGravity::CENTER_VERTICAL:
            y = layoutSize.height / 2.0f - (0.5f - anchor.y) * size.height;
            break;
        default:
            break;
        }
        const Margin& margin = parameter->getMargin();
        const float x = left + anchor.x * size.width + margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Read back from the child after the move, so the next one follows where it really stands.
        // A right boundary of 45 and a right margin of 5 start the next child at 50.
        left = child->getRightBoundary() + margin.right;
    }
}

} // namespace engine::ui
