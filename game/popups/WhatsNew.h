#pragma once

#include <cstdint>

// The feature pages of the what's-new pop-up, one per game feature a rank brings. The pop-up
// class names this type as WhatsNewPopUp::WhatsNew; it lives on its own so the rank tables can
// list pages without the pop-up's dependencies. Creators pass the values as numbers, so they
// are fixed.
enum class WhatsNew : std::int32_t {
    fourthTile = 1,
    xMoves = 2,
    levelUpTwoMoves = 3,
    splitTile = 4,
    splitVertical = 5,
    splitHorizontal = 6,
    connectedTiles = 7,
    mysteryTiles = 8,
    powers = 9,
    superPowers = 10,
    powerAdd = 11,
    powerDestroy = 12,
    powerHSwap = 13,
    powerVSwap = 14,
    fourInARow = 15,
    threeTypes = 16,
    fourTypes = 17,
    threeMoves = 18,
};
