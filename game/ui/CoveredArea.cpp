/*
 * Finds the upright world box of what a node tree draws by walking the tree and joining one box
 * per node. The walk carries the node-to-world transform down and multiplies in each child's own
 * transform. Boxes that count as empty drop out of every join. atScale swaps only the transform at
 * the top, so the same walk measures a size the node has yet to reach.
 */
#include "game/ui/CoveredArea.h"

#include "engine/content/DrawNode.h"
#include "engine/scene/Node.h"

bool CoveredArea::isEmpty(const engine::Rect& area)
{
    // Both sides must be zero or less: a box of 100 by 0 still counts as covering something.
    return area.size.width <= 0.0f && area.size.height <= 0.0f;
}

engine::Rect CoveredArea::unite(const engine::Rect& area, const engine::Rect& more)
{
    // An empty box still has an origin, and joining it would stretch the result to that point.
    if (isEmpty(more))
        return area;
    return isEmpty(area) ? more : area.unionWith(more);
}

// A draw node's content size says nothing of its triangles: their box is what it draws.
engine::Rect CoveredArea::own(const engine::Node* node, const engine::AffineTransform& toWorld)
{
    // Full transparency drops only this node's own box; its children are still measured, unlike
    // those of an invisible node.
    if (node->getOpacity() == 0)
        return engine::Rect();
    if (const auto* drawing = dynamic_cast<const engine::DrawNode*>(node)) {
        const int count = drawing->getTriangleCount();
        if (count == 0)
            return engine::Rect();
        const engine::V2F_C4B_T2F* vertices = const_cast<engine::DrawNode*>(drawing)->getTriangleVertices();
        // The box grows from the first vertex, not from a default rectangle, whose origin would be
        // drawn in. unite would not do here, since it drops zero-size boxes and each vertex is
        // one.
        engine::Rect drawn(vertices[0].vertices, engine::Size(0, 0));
        for (int i = 1; i < count; ++i)
            drawn = drawn.unionWith(engine::Rect(vertices[i].vertices, engine::Size(0, 0)));
        return engine::transformRect(drawn, toWorld);
    }
    const engine::Size size = node->getContentSize();
    if (size.width <= 0.0f || size.height <= 0.0f)
        return engine::Rect();
    return engine::transformRect(engine::Rect(0, 0, size.width, size.height), toWorld);
}

engine::Rect CoveredArea::of(const engine::Node* node, const engine::AffineTransform& toWorld)
{
    if (!node->isVisible())
        return engine::Rect();
    engine::Rect area = own(node, toWorld);
    // The order matters: child to parent first, then parent to world.
    for (const engine::Node* child : node->getChildren())
        area = unite(area, of(child, engine::concatAffine(child->getAffineTransformToParent(), toWorld)));
    return area;
}

engine::Rect CoveredArea::of(const engine::Node* node)
{
    return of(node, node->getAffineTransformToWorld());
}

// Upright nodes only: the ones that grow into place do not turn on the way.
engine::Rect CoveredArea::atScale(const engine::Node* node, float scaleX, float scaleY)
{
    const engine::Vec2 anchor = node->getAnchorInPoints();
    engine::Vec2 at = node->getPosition();
    if (node->isPositionByCorner())
        at += anchor;
    // The offset keeps the anchor point fixed at any scale: with anchor 50, scale 2 and position
    // 200 it is 100, and 100 + 2 * 50 is 200 again.
    const engine::AffineTransform toParent(scaleX, 0.0f, 0.0f, scaleY, at.x - scaleX * anchor.x,
                                           at.y - scaleY * anchor.y);
    const engine::Node* parent = node->getParent();
    const engine::AffineTransform parentToWorld =
        parent != nullptr ? parent->getAffineTransformToWorld() : engine::AffineTransform::IDENTITY;
    return of(node, engine::concatAffine(toParent, parentToWorld));
}
