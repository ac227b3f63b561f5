#pragma once

#include <vector>

#include "engine/base/Vec2.h"

// The layout rules of a classic level's displays, kept free of nodes: the row of fill rects and
// the line a cleared run sends up to its goal.
class ClassicLevelGeometry {
public:
    // From level 11 on only the last five clears light rects.
    static constexpr int kMaxShownRects = 5;
    // The side of each rect once the row breaks into two or more rows.
    static constexpr float kSmallRectScale = 0.4716981f;

    struct RectRows {
        // Rects per row, first row first.
        std::vector<int> counts;
        bool twoRows = false;
    };
    static int rectCount(int level);
    // Eight or more rects break into rows of at most seven; the rects left over go one each
    // to the last rows.
    static RectRows rectRows(int level);

    // The middle of a run of `length` cells starting at the cell, in scene space.
    static engine::Vec2 runMiddle(const engine::Vec2& gridOrigin, float tileSize, int row, int column, int length,
        bool alongRow);
    // A line of width w covers 160 widths a second, measured along both legs of its path.
    static float lineSeconds(const engine::Vec2& from, const engine::Vec2& to, float width);
};
