/*
 * Replaces the base skin's highlight with white at half opacity.
 */
#include "game/visual/SkinTilvan4.h"

SkinTilvan::Highlight SkinTilvan4::getHighlight() const
{
    return {engine::Color3B(255, 255, 255), 0.5f};
}
