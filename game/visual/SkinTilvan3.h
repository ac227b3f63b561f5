#pragma once

#include "game/visual/SkinTilvan.h"

// The first skin's layout in a brighter palette.
class SkinTilvan3 : public SkinTilvan {
protected:
    SkinType paletteSkin() const override { return SkinType::tilvan3; }
};
