/*
 * Builds a small marker node that records a slot and a cell and carries a box picture.
 */
#include "game/visual/PowerUpSwapAll.h"

#include "game/board/PowerUp.h"

PowerUpSwapAll::PowerUpSwapAll() = default;

PowerUpSwapAll::~PowerUpSwapAll() = default;

bool PowerUpSwapAll::init(PowerUp* slot, int cellRow, int cellColumn, float x, float y)
{
    if (!engine::Node::init())
        return false;
    powerUp = slot;
    row = cellRow;
    column = cellColumn;
    engine::Node* box = PowerUp::createBoxIcon(PowerUpType::swapAll, "pu-swap-arrow.png", &icon, nullptr, 90.0f);
    // Without a box the marker still initialises and keeps its slot and cell.
    if (box != nullptr) {
        box->setPosition(0.0f, 0.0f);
        addChild(box);
    }
    setScale(0.4f);
    setPosition(x, y);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return true;
}
