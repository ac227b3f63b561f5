#pragma once

#include <string>

#include "game/board/TileState.h"

// One cell of a test board: "2" a whole tile of type 2; "6/2:3" type 6 split with 2 in layout
// 3; "14#0" a countdown at 0 moves; "7^2" a mystery tile under two covers.
inline TileState parseTileToken(const std::string& token)
{
    TileState state;
    std::size_t end = 0;
    state.type = static_cast<TileType>(std::stoi(token, &end));
    std::string rest = token.substr(end);
    if (!rest.empty() && rest[0] == '/') {
        std::size_t used = 0;
        state.splitType = static_cast<TileType>(std::stoi(rest.substr(1), &used));
        rest = rest.substr(1 + used);
        state.splitLayout = std::stoi(rest.substr(1), &used);
        rest = rest.substr(1 + used);
    }
    if (!rest.empty() && rest[0] == '#')
        state.number = std::stoi(rest.substr(1));
    if (!rest.empty() && rest[0] == '^')
        state.coverCount = std::stoi(rest.substr(1));
    return state;
}
