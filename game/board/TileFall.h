#pragma once

#include "engine/base/Vec2.h"
#include "game/visual/Timer.h"

class ArtifactTile;

// One tile falling down its column into cells emptied below it. The fall runs as soon as the
// record is made; the board staggers a batch of falls through their delays.
struct TileFall {
    TileFall() = default;
    TileFall(ArtifactTile* tile, int fromRow, int fromColumn, int toRow, int toColumn, bool belowWasClearing,
        engine::Vec2 start, float distance, float duration)
        : tile(tile), fromRow(fromRow), fromColumn(fromColumn), toRow(toRow), toColumn(toColumn),
          rowsFallen(fromRow - toRow), belowWasClearing(belowWasClearing), start(start), distance(distance)
    {
        fall.setDuration(duration);
        fall.reset();
    }

    void startDelay(float seconds)
    {
        delay.setDuration(seconds);
        delay.reset();
    }

    ArtifactTile* tile = nullptr;
    int fromRow = 0;
    int fromColumn = 0;
    int toRow = 0;
    int toColumn = 0;
    int rowsFallen = 0;
    bool belowWasClearing = false;
    engine::Vec2 start;
    float distance = 0.0f;
    Timer delay;
    Timer fall;
};
