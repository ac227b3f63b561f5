/*
 * Works out how many rects a level shows, how they break into rows, and where a cleared run's line
 * starts and how long it travels. rectRows takes its total from rectCount; the other functions use
 * their arguments alone.
 */
#include "game/modes/classic/ClassicLevelGeometry.h"

#include <cmath>

int ClassicLevelGeometry::rectCount(int level)
{
    return level > 10 ? kMaxShownRects : level;
}

ClassicLevelGeometry::RectRows ClassicLevelGeometry::rectRows(int level)
{
    RectRows layout;
    const int n = rectCount(level);
    if (n <= 0)
        return layout;
    int rows = 1;
    if (n >= 8) {
        layout.twoRows = true;
        rows = (n - 1) / 7 + 1;
    }
    const int each = n / rows;
    layout.counts.assign(static_cast<std::size_t>(rows), each);
    // Nine rects in two rows give 4 each with one over, so the counts end as 4 and 5.
    const int leftOver = n - each * rows;
    for (int i = 0; i < leftOver; ++i)
        ++layout.counts[static_cast<std::size_t>(rows - 1 - i)];
    return layout;
}

engine::Vec2 ClassicLevelGeometry::runMiddle(const engine::Vec2& gridOrigin, float tileSize, int row, int column,
    int length, bool alongRow)
{
    const float half = static_cast<float>(length) / 2.0f;
    const engine::Vec2 offset = alongRow ? engine::Vec2(half, 0.5f) : engine::Vec2(0.5f, half);
    return gridOrigin + engine::Vec2(column * tileSize, row * tileSize) + offset * tileSize;
}

float ClassicLevelGeometry::lineSeconds(const engine::Vec2& from, const engine::Vec2& to, float width)
{
    if (width <= 0.0f)
        return 0.0f;
    // Legs of 300 and 500 at width 10 take 800 / 1600 = 0.5 s.
    return (std::fabs(to.x - from.x) + std::fabs(to.y - from.y)) / (width * 160.0f);
}
