#pragma once

#include "game/visual/SkinTilvan.h"

// The autumn set: leaves, a mushroom and an acorn, with a darker outline in the tile's own
// colour and a hatched glyph while blocked.
class SkinTilvan8 : public SkinTilvan {
public:
    Highlight getHighlight() const override;
    Shadow getShadow() const override;
    // The tile colour at three quarters, fully opaque.
    virtual Highlight getDarkTileColor() const;

    static const char* getCollectBoxTexture(PowerUpType power);

protected:
    Art artFor(TileType kind) const override;
    SkinType paletteSkin() const override { return SkinType::tilvan8; }
    float fixedScaleFactor() const override { return 1.05f; }
    Highlight outlineTint() const override { return getDarkTileColor(); }
};
