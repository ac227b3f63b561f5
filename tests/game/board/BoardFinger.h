// One finger on a board scene: pressed on a cell's centre, moved by offsets in tiles, lifted.
// The board type is a test's probe that reaches the scene's grid rectangle and tile size.
#pragma once

#include "engine/base/Vec2.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "game/board/ArtifactTile.h"

namespace engine::test {

template <typename Board>
class BoardFinger {
public:
    BoardFinger(Board* board, int row, int column) : _board(board)
    {
        _tile = board->getTile(row, column);
        _start = board->_gridRect.origin + Vec2((column + 0.5f) * board->_tileSize, (row + 0.5f) * board->_tileSize);
        put(_start);
        board->tileTouchBegan(_tile, &_touch);
    }
    void moveBy(float tilesX, float tilesY)
    {
        put(_start + Vec2(tilesX, tilesY) * _board->_tileSize);
        _board->tileTouchMoved(_tile, &_touch);
    }
    void release() { _board->tileTouchEnded(_tile, &_touch); }

private:
    void put(const Vec2& at)
    {
        const Vec2 view = Director::getInstance()->convertToUI(at);
        _touch.setTouchInfo(1, view.x, view.y);
    }
    Board* _board;
    ArtifactTile* _tile = nullptr;
    Vec2 _start;
    Touch _touch;
};

} // namespace engine::test
