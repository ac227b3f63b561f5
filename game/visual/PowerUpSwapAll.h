#pragma once

#include "engine/scene/Node.h"

class PowerUp;

namespace engine {
class Sprite;
}

// The marker a swap-all leaves on the cell of its first pick: the swap box with one arrow,
// which the board turns towards the cell being aimed at next. It remembers the slot the pick
// came from and the cell.
class PowerUpSwapAll : public engine::Node {
public:
    PowerUpSwapAll();
    ~PowerUpSwapAll() override;

    using engine::Node::init;
    bool init(PowerUp* powerUp, int row, int column, float x, float y);

    engine::Sprite* icon = nullptr;
    PowerUp* powerUp = nullptr;
    int row = -1;
    int column = -1;
};
