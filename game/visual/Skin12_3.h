#pragma once

#include "game/visual/Skin12.h"

// A figura skin in palette 3 of the family.
class Skin12_3 : public Skin12 {
protected:
    SkinType paletteSkin() const override { return SkinType::figura3; }
};
