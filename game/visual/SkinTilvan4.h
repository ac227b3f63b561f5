#pragma once

#include "game/visual/SkinTilvan.h"

// Soft pastel tiles; pressing them brightens them only slightly.
class SkinTilvan4 : public SkinTilvan {
public:
    Highlight getHighlight() const override;

protected:
    SkinType paletteSkin() const override { return SkinType::tilvan4; }
    float fixedScaleFactor() const override { return 1.05f; }
};
