#pragma once

#include "game/visual/SkinTilvan.h"

// The Halloween set: pumpkin, hat, spider, eye and ghost in place of the shapes.
class SkinTilvan7 : public SkinTilvan {
public:
    Highlight getHighlight() const override;
    Shadow getShadow() const override;

protected:
    Art artFor(TileType kind) const override;
    SkinType paletteSkin() const override { return SkinType::tilvan7; }
    float fixedScaleFactor() const override { return 1.05f; }
};
