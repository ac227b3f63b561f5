#pragma once

#include "game/visual/SkinTilvan.h"

// A dark board with pale tiles.
class SkinTilvan2 : public SkinTilvan {
public:
    Highlight getHighlight() const override;
    Shadow getShadow() const override;

protected:
    SkinType paletteSkin() const override { return SkinType::tilvan2; }
};
