/*
 * Gives every tile kind the same half-opaque white highlight and fully opaque blocked marks.
 */
#include "game/visual/SkinTilvan2.h"

SkinTilvan::Highlight SkinTilvan2::getHighlight() const
{
    return {engine::Color3B(255, 255, 255), 0.5f};
}

SkinTilvan::Shadow SkinTilvan2::getShadow() const
{
    return {engine::Color3B(51, 56, 56), 1.0f, 1.0f};
}
