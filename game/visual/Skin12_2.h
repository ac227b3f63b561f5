#pragma once

#include "game/visual/Skin12.h"

// A figura skin in palette 2 of the family.
class Skin12_2 : public Skin12 {
protected:
    SkinType paletteSkin() const override { return SkinType::figura2; }
};
