#pragma once

#include <cstdint>

// The kind of a tile face. Boards, saves and the skins all use these numbers, so they never
// change; the kinds past the cross are told apart only by how the board treats them.
enum class TileType : std::int32_t {
    square = 0,
    triangle = 1,
    circle = 2,
    hexagon = 3,
    star = 4,
    // A cell without a tile; it uses no moves.
    empty = 5,
    cross = 6,
    // Mystery tiles match each other as well as themselves; a run uncovers them.
    mystery = 7,
    mysteryAlt = 8,
    // Cleared by runs without being reported.
    silent = 9,
    silentAlt = 10,
    plain = 11,
    // Fixed kinds take no moves and runs never clear them; 13 also joins a run on either side.
    fixed = 12,
    fixedJoining = 13,
    // Cleared when its number drops below 1.
    countdown = 14,
    // No type on that side: the second type of a whole tile.
    none = 15,
};

// Mystery tiles of either kind match each other as well as themselves.
inline bool isMysteryTile(TileType type)
{
    return type == TileType::mystery || type == TileType::mysteryAlt;
}
