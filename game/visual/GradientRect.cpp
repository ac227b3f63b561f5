/*
 * Fills a rectangle by writing two triangles straight into the inherited draw node's vertex
 * buffer. The bottom corners take one colour and the top corners the other, so the blend comes
 * from interpolation across each triangle. The colours and the content size are stored before
 * drawing, because the drawing step reads them back from the node.
 */
#include "game/visual/GradientRect.h"

#include <algorithm>
#include <iterator>

#include "engine/base/Color4B.h"

GradientRect::~GradientRect() = default;

bool GradientRect::init()
{
    return engine::DrawNode::init();
}

bool GradientRect::init(const engine::Size& size, engine::Color4B bottom, engine::Color4B top)
{
    if (!init())
        return false;
    bottomColor = engine::Color4F(bottom);
    topColor = engine::Color4F(top);
    setContentSize(size);
    drawGradient();
    return true;
}

void GradientRect::drawGradient()
{
    const engine::Size& size = getContentSize();
    const engine::Vec2& anchor = getAnchorPoint();
    // Shifts the corners so that the anchor point falls on the local (0, 0): a 200 by 100 size
    // with anchor (0.5, 0.5) runs from (-100, -50) to (100, 50).
    const engine::Vec2 origin(-anchor.x * size.width, -anchor.y * size.height);
    const engine::Vec2 bottomLeft = origin;
    const engine::Vec2 bottomRight(origin.x + size.width, origin.y);
    const engine::Vec2 topRight(origin.x + size.width, origin.y + size.height);
    const engine::Vec2 topLeft(origin.x, origin.y + size.height);
    const engine::Color4B bottom(bottomColor);
    const engine::Color4B top(topColor);
    const engine::Tex2F none(0.0f, 0.0f);
    const engine::V2F_C4B_T2F vertices[6] = {
        {bottomLeft, bottom, none}, {bottomRight, bottom, none}, {topRight, top, none},
        {bottomLeft, bottom, none}, {topRight, top, none},       {topLeft, top, none},
    };
    ensureTriangleCapacity(6);
    // Writes after the vertices already counted, in the room asked for just above; the commit then
    // adds these six.
    std::copy(std::begin(vertices), std::end(vertices), getTriangleVertices() + getTriangleCount());
    commitTriangles(6);
}
