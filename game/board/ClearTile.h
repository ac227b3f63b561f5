#pragma once

class ArtifactTile;

// One cell of a run, or one emptied cell waiting for its refill. The direction is that of the
// run that cleared it (0 along a row, 1 along a column), or of the last line move.
struct ClearTile {
    ArtifactTile* tile = nullptr;
    int row = 0;
    int column = 0;
    int direction = 0;
};
