// A finger on a board: a touch put where the board's point is, and a line dragged by whole
// cells through the board's own touch handlers, as a player drags it.
#pragma once

#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "game/board/ArtifactTile.h"

namespace engine::test {

inline void putTouch(Touch& touch, const Vec2& at)
{
    const Vec2 view = Director::getInstance()->convertToUI(at);
    touch.setTouchInfo(1, view.x, view.y);
}

// Grabs the line by its first tile that is not empty and lets go `shift` cells along. The board
// tells its tile size and grid rectangle.
template <typename Board> void slideLine(Board* board, bool row, int line, int shift)
{
    int grabRow = row ? line : 0;
    int grabColumn = row ? 0 : line;
    for (int k = 0; k < 4; ++k) {
        const ArtifactTile* tile = row ? board->getTile(line, k) : board->getTile(k, line);
        if (tile != nullptr && tile->getTypeOnSide(0) != TileType::empty) {
            (row ? grabColumn : grabRow) = k;
            break;
        }
    }
    ArtifactTile* tile = board->getTile(grabRow, grabColumn);
    const float size = board->getTileSize();
    const Vec2 start = board->getGridRect().origin + Vec2((grabColumn + 0.5f) * size, (grabRow + 0.5f) * size);
    Touch touch;
    putTouch(touch, start);
    board->tileTouchBegan(tile, &touch);
    const Vec2 offset = row ? Vec2(static_cast<float>(shift), 0) : Vec2(0, static_cast<float>(shift));
    putTouch(touch, start + offset * (0.5f * size));
    board->tileTouchMoved(tile, &touch);
    putTouch(touch, start + offset * size);
    board->tileTouchMoved(tile, &touch);
    board->tileTouchEnded(tile, &touch);
}

} // namespace engine::test
