#pragma once

#include "engine/base/Color3B.h"
#include "game/visual/Timer.h"

// A cleared run's request for a line up to a goal of the level display: a fill rect, or one of
// the rank's level circles. The mode queues it; the board's frame hands it back to the mode's
// createRectLineEffect once its timer has run out.
struct RectLineInfo {
    float goalX = 0.0f;
    float goalY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    engine::Color3B colour;
    // The goal's index among the fill rects or the level circles.
    int index = 0;
    // The cell the run starts at, and its length.
    int row = 0;
    int column = 0;
    int length = 0;
    bool alongRow = true;
    bool toRankLevel = false;
};

// A queued request and the wait before its line starts.
struct RectLineRecord {
    RectLineInfo info;
    Timer timer;
};
