#pragma once

#include "game/visual/Timer.h"

// A cell's tile rebuilt after a delay: frozen (mode 1), with a move number (1 or more), or
// blocked by kind (0 along columns, 1 along rows, anything else both ways).
struct TileRewrite {
    int row = 0;
    int column = 0;
    int blockKind = 0;
    int mode = 0;
    int number = 0;
    bool pulse = false;
    // The louder rewrite sound.
    bool loud = false;
    Timer delay;
    // The new tile is outlined in the grid overlay, clearing earlier outlines first when asked.
    bool lift = false;
    bool clearFirst = false;
};
