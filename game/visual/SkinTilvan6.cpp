/*
 * Overrides only the shadow, the same for every tile type.
 */
#include "game/visual/SkinTilvan6.h"

SkinTilvan::Shadow SkinTilvan6::getShadow() const
{
    return {engine::Color3B(51, 56, 56), 1.0f, 0.65f};
}
