#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/visual/Timer.h"

class ArtifactTile;

// Where a sweep's trail lands and how it curls, measured when its wait ends.
struct SweepGeometry {
    bool alongRows = true;
    // Cells between the tile's line and the line it is measured from.
    int distance = 0;
    engine::Vec2 trailPoint;
    engine::Color3B colour;
    // The tile's line lies below (or left of) the reference line.
    bool before = false;
    bool alternate = false;
    float thickness = 0.0f;
};

// The reward of a run carried to another tile: a wait, a band growing from the run towards
// the tile, a trail at the tile, then a move for it.
struct TileSweep {
    ArtifactTile* tile = nullptr;
    Timer wait;
    Timer band;
    Timer trail;
    bool alongRows = true;
    int row = 0;
    int column = 0;
    int runRow = 0;
    int runColumn = 0;
    int runLength = 0;
    bool noTrail = false;
    SweepGeometry geometry;
};

// The scale a sweep's frames are drawn at on tiles of that edge: a frame is 261 pixels high.
float sweepScale(float tileSize);

// The geometry of a sweep on a board of `rows` rows, for a tile whose lower-left corner is at
// `tilePosition`; the colour is left for the caller.
SweepGeometry measureSweep(const TileSweep& sweep, const engine::Vec2& tilePosition, int rows, float tileSize,
    float unit);
