/*
 * Gives the cross a dark grey highlight at a tenth opacity, other tiles white at half.
 */
#include "game/visual/SkinTilvan5.h"

SkinTilvan::Highlight SkinTilvan5::getHighlight() const
{
    if (tileType == TileType::cross)
        return {engine::Color3B(85, 90, 98), 0.1f};
    return {engine::Color3B(255, 255, 255), 0.5f};
}

SkinTilvan::Shadow SkinTilvan5::getShadow() const
{
    return {engine::Color3B(51, 56, 56), 1.0f, 0.65f};
}
