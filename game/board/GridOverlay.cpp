/*
 * Lays a dark square over the grid and cuts holes in it through an inverted clipper. create builds
 * the shade, the stencil and the clipper and leaves the node hidden; drawCells adds holes to the
 * stencil, while retainShown and releaseShown count the users who want it visible. Drawing holes
 * does not show the overlay, and hiding it does not remove them.
 */
#include "game/board/GridOverlay.h"

#include "engine/base/Color4F.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "game/board/ArtifactTile.h"
#include "game/board/ClearTile.h"

GridOverlay* GridOverlay::create(const engine::Vec2& origin, float size, float inset)
{
    auto* overlay = new GridOverlay();
    if (!overlay->init(origin, size, inset)) {
        delete overlay;
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool GridOverlay::init(const engine::Vec2& origin, float size, float inset)
{
    if (!engine::Node::init())
        return false;
    this->origin = origin;
    this->size = size;
    this->inset = inset;
    holders = 0;

    engine::DrawNode* shade = engine::DrawNode::create(2.0f);
    // size is not widened by the inset: origin 10, inset 5 and size 100 cover 5 to 105.
    const engine::Vec2 corner = origin - engine::Vec2(inset, inset);
    shade->drawSolidRect(corner, corner + engine::Vec2(size, size), engine::Color4F(0, 0, 0, 1));
    shade->setOpacity(191);

    stencil = engine::DrawNode::create(2.0f);
    clipper = engine::ClippingNode::create(stencil);
    if (clipper == nullptr)
        return false;
    clipper->setInverted(true);
    addChild(clipper);
    clipper->addChild(shade);
    setVisible(false);
    return true;
}

void GridOverlay::clear()
{
    stencil->clear();
}

void GridOverlay::drawCells(const std::list<ClearTile>& cells, ArtifactTile*** grid, bool clearFirst, float holeSize)
{
    if (clearFirst)
        clear();
    // The hole reaches one inset past holeSize at each end: inset 4 and holeSize 50 make 58, from
    // 4 before the tile's position to 54 after it.
    const float side = 2 * inset + holeSize;
    for (const ClearTile& cell : cells) {
        const ArtifactTile* tile = grid != nullptr ? grid[cell.row][cell.column] : nullptr;
        if (tile == nullptr)
            continue;
        const engine::Vec2 corner = tile->getPosition() - engine::Vec2(inset, inset);
        stencil->drawSolidRect(corner, corner + engine::Vec2(side, side), engine::Color4F(1, 1, 1, 1));
    }
}

void GridOverlay::retainShown()
{
    ++holders;
    setVisible(true);
}

void GridOverlay::releaseShown()
{
    // Tested before the count drops, so 1 means the last holder is leaving.
    if (holders <= 1)
        setVisible(false);
    --holders;
}
