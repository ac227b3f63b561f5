#pragma once

#include "game/visual/SkinTilvan.h"

// Slate board; the cross keeps a faint glyph of the board colour.
class SkinTilvan5 : public SkinTilvan {
public:
    Highlight getHighlight() const override;
    Shadow getShadow() const override;

protected:
    SkinType paletteSkin() const override { return SkinType::tilvan5; }
    float fixedScaleFactor() const override { return 1.05f; }
};
