#pragma once

#include "game/visual/SkinType.h"

class TileSkin;

// A new skin of the family's class, not yet initialised; a skin number outside the families
// gives the first family, so a damaged setting still draws a board.
TileSkin* createTileSkin(SkinType skin);
