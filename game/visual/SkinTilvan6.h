/*
 * Declares a skin that replaces the base's shadow, palette and fixed scale factor.
 */
#pragma once

#include "game/visual/SkinTilvan.h"

// Ocean blues on white.
class SkinTilvan6 : public SkinTilvan {
public:
    Shadow getShadow() const override;

protected:
    SkinType paletteSkin() const override { return SkinType::tilvan6; }
    float fixedScaleFactor() const override { return 1.05f; }
};
