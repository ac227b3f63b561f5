/*
 * Works out where a sweep's trail lands beside a tile and which way round it is drawn, from the
 * tile's line, the run's line and the board's measures. The result depends on the arguments alone.
 */
#include "game/board/TileSweep.h"

#include <cstdlib>

float sweepScale(float tileSize)
{
    return tileSize / 261;
}

SweepGeometry measureSweep(const TileSweep& sweep, const engine::Vec2& tilePosition, int rows, float tileSize,
    float unit)
{
    SweepGeometry geometry;
    geometry.alongRows = sweep.alongRows;
    const int line = sweep.alongRows ? sweep.row : sweep.column;
    int reference = sweep.alongRows ? sweep.runRow : sweep.runColumn;
    // A tile on the run's own line is measured from the neighbouring line.
    if (line == reference)
        reference = reference < 1 ? reference + 1 : reference - 1;
    geometry.before = line < reference;
    geometry.distance = std::abs(line - reference);
    const bool corner = sweep.alongRows ? (sweep.column == 1 || sweep.column + 1 == rows)
                                        : (sweep.row == 0 || sweep.row == 2);
    geometry.alternate = geometry.before != corner;
    geometry.thickness = sweepScale(tileSize);
    const float t = tileSize;
    const float reach = 1.5f * unit - 2 * geometry.thickness + static_cast<float>(geometry.distance - 1) * t;
    const float x = tilePosition.x, y = tilePosition.y;
    // Since alternate is before flipped by corner, aligned is true exactly when corner is false.
    const bool aligned = geometry.before == geometry.alternate;
    if (sweep.alongRows) {
        const float trailX = x + (aligned ? t : 0);
        geometry.trailPoint = geometry.before ? engine::Vec2(trailX, y + reach + 1.5f * t)
                                              : engine::Vec2(trailX, y - reach - 0.5f * t);
    } else {
        const float trailY = y + (aligned ? unit : t - unit);
        geometry.trailPoint = geometry.before ? engine::Vec2(x + reach + 1.5f * t, trailY)
                                              : engine::Vec2(x - reach - 0.5f * t, trailY);
    }
    return geometry;
}
