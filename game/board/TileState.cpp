/*
 * Answers what a tile shows on each side and whether it may move, and keeps its move number. The
 * number runs down through 0, where one direction is blocked, to -1, where both are; useMove and
 * addMove step it and the direction queries read it together with firstBlockedDirection.
 */
#include "game/board/TileState.h"

#include <algorithm>

TileType TileState::getTypeOnSide(int side) const
{
    const bool left = side == 1, right = side == 2, up = side == 3, down = side == 4;
    switch (splitLayout) {
    case -1:
        return type;
    case 0:
        return (left || up) ? type : (right || down) ? splitType : TileType::none;
    case 1:
        return (left || down) ? type : (right || up) ? splitType : TileType::none;
    case 2:
        return up ? type : down ? splitType : TileType::none;
    case 3:
        return left ? type : right ? splitType : TileType::none;
    default:
        // Asking a split tile for side 0 gives none, while a whole tile answers its type for any
        // side.
        return TileType::none;
    }
}

bool TileState::hasTypeOnSide(TileType wanted, int side) const
{
    return getTypeOnSide(side) == wanted;
}

bool TileState::isPrimaryOnSide(int side) const
{
    return getTypeOnSide(side) == type;
}

bool TileState::matchesOnSides(const TileState& other, int side, int otherSide) const
{
    const TileType mine = getTypeOnSide(side);
    const TileType theirs = other.getTypeOnSide(otherSide);
    return mine == theirs || (isMysteryTile(mine) && isMysteryTile(theirs));
}

bool TileState::canMoveInDirection(MoveDirection direction) const
{
    if (number > 0)
        return true;
    return number == 0 && firstBlockedDirection != MoveDirection::none && direction != MoveDirection::none
        && direction != firstBlockedDirection;
}

MoveDirection TileState::getBlockedDirection() const
{
    return number == 0 ? firstBlockedDirection : MoveDirection::none;
}

bool TileState::takesNoMoves() const
{
    return type == TileType::fixed || type == TileType::fixedJoining || specialType == 1;
}

bool TileState::useMove(MoveDirection direction)
{
    if (takesNoMoves() || type == TileType::empty)
        return false;
    // Every use overwrites the direction, so the one that took the last move stays blocked: at
    // number 1 a use leaves 0, then only another direction passes canMoveInDirection, and using
    // that gives -1.
    if (number >= 1)
        firstBlockedDirection = direction;
    if (number < 0)
        return false;
    --number;
    indicatorReady = false;
    return true;
}

bool TileState::addMove(int cap)
{
    marked = false;
    if (takesNoMoves())
        return false;
    // The pending target is spent even when the cap then refuses the move.
    const int pending = pendingNumber;
    pendingNumber = 0;
    if (number >= cap)
        return false;
    // With cap 5, number 1 and pending 3 give 3, pending 9 gives 5, and a pending 1 is no gain, so
    // the number goes to 2.
    number = (pending != 0 && pending > number) ? std::min(pending, cap) : number + 1;
    indicatorReady = false;
    return true;
}

void TileState::setZOrderRequest(int key, int z)
{
    _zRequests[key] = z;
}

void TileState::clearZOrderRequest(int key)
{
    _zRequests.erase(key);
}

int TileState::getZOrder() const
{
    if (_zRequests.empty())
        return 0;
    return std::max_element(_zRequests.begin(), _zRequests.end(),
               [](const auto& a, const auto& b) { return a.second < b.second; })
        ->second;
}
