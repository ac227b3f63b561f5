#pragma once

#include "game/visual/Skin12.h"

// A figura skin in palette 4 of the family.
class Skin12_4 : public Skin12 {
protected:
    SkinType paletteSkin() const override { return SkinType::figura4; }
};
