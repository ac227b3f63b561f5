#pragma once

// One undoable step: a line move (kind 0) or a shape change made by a power-up (kind 1).
// Saved runs carry these fields in this order.
struct MoveRecord {
    int kind = 0;
    // The MoveDirection of a line move; -1 for a shape change.
    int axis = 0;
    int row = 0;
    int column = 0;
    // Signed cells the line moved.
    int shift = 0;
    int previousType = 15;
    int newType = 15;
    // The power-up box a shape change came from, by position (0 left, 1 middle, 2 right), so the
    // record outlives a rebuild of the boxes; -1 none.
    int powerUpSlot = -1;
    int cellRow = 0;
    int cellColumn = 0;

    bool operator==(const MoveRecord&) const = default;
};
