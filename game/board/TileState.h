#pragma once

#include "game/board/MoveDirection.h"
#include "game/board/TileType.h"

#include <cstdint>
#include <map>

// What a board tile is, apart from how it looks: the rules every board scan and move asks
// about. Kept free of nodes so the rules can be checked without a window.
struct TileState {
    // Sides: 1 left, 2 right, 3 up (towards higher rows), 4 down; 0 asks for the whole tile.
    static constexpr int wholeSide = 0;

    TileType type = TileType::square;
    TileType splitType = TileType::none;
    // -1 whole; 0-3 how the two halves are laid out.
    int splitLayout = -1;
    // 1 freezes the move number.
    int specialType = 0;
    // Moves left; 0 blocked along one axis, -1 blocked on both.
    int number = 2;
    MoveDirection firstBlockedDirection = MoveDirection::none;
    // The side on which the connected partner lies, 0 none.
    int connectionDirection = 0;
    // Target of the next addMove, 0 none.
    int pendingNumber = 0;
    bool marked = false;
    bool indicatorReady = true;
    int coverCount = 1;

    TileType getTypeOnSide(int side) const;
    bool hasTypeOnSide(TileType type, int side) const;
    bool isPrimaryOnSide(int side) const;
    bool matchesOnSides(const TileState& other, int side, int otherSide) const;
    bool canMoveInDirection(MoveDirection direction) const;
    MoveDirection getBlockedDirection() const;

    // Each returns whether the move number changed, so the tile knows to tell its skins.
    bool useMove(MoveDirection direction);
    bool addMove(int cap);

    // The tile's draw order is the largest request; key 0 holds the creation order.
    void setZOrderRequest(int key, int z);
    void clearZOrderRequest(int key);
    int getZOrder() const;

private:
    bool takesNoMoves() const;
    std::map<int, int> _zRequests;
};
