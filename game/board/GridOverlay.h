#pragma once

#include <list>

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

class ArtifactTile;
struct ClearTile;

namespace engine {
class ClippingNode;
class DrawNode;
}

// Darkens the grid except through holes over chosen cells, so the tutorials and the modes can
// point at them. Several users may want it shown at once: it stays up until the last lets go.
class GridOverlay : public engine::Node {
public:
    // The darkening square covers the grid and the inset around it.
    static GridOverlay* create(const engine::Vec2& origin, float size, float inset);
    using engine::Node::init;

    bool init(const engine::Vec2& origin, float size, float inset);

    void clear();
    // Only the rows and columns of the cells are read; cells without a tile get no hole.
    void drawCells(const std::list<ClearTile>& cells, ArtifactTile*** grid, bool clearFirst, float holeSize);

    void retainShown();
    // A release without a holder keeps it hidden and leaves the count below zero, so a stray
    // release is never mistaken for a holder later.
    void releaseShown();
    bool isHidden() const { return holders <= 0; }
    int getHolders() const { return holders; }

    engine::ClippingNode* getClipper() const { return clipper; }
    engine::DrawNode* getStencil() const { return stencil; }

private:
    int holders = 0;
    engine::Vec2 origin;
    float size = 0.0f;
    float inset = 0.0f;
    engine::ClippingNode* clipper = nullptr;
    engine::DrawNode* stencil = nullptr;
};
