#pragma once

// Draw orders shared by the board and the mode scenes. The tile layers are offsets from
// `tile`, so moving the tiles moves every layer that must sit just above them.
namespace zOrder {

inline constexpr int tile = 5;
inline constexpr int tileRowColDropShadow = tile + 3;
inline constexpr int tileDropShadow = tile + 4;
inline constexpr int tileSelection = tile + 5;
inline constexpr int tilePopUnder = tile + 6;
inline constexpr int tilePop = tile + 7;
inline constexpr int rank = 1001;
inline constexpr int gamePrompt = 1100;
inline constexpr int gameBanners = 1200;
inline constexpr int snake = 1600;
inline constexpr int powerUpsTemp = 999999;

} // namespace zOrder
