#pragma once

#include <map>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/board/PowerUpType.h"
#include "game/board/TileType.h"
#include "game/visual/SkinType.h"

// Colours and textures of a skin for callers without a tile in hand. The skin nodes answer
// from the same tables, so a pop-up and the board never disagree.

// Black for value 10 and for values outside the catalogue; white for kinds a skin leaves blank.
engine::Color3B getSkinTileColor(SkinType skin, TileType kind);
engine::Color3B getSkinBackgroundColor(SkinType skin);
// The ink of text, digits and icons drawn on the background.
engine::Color3B getSkinForegroundColor(SkinType skin);
engine::Color3B getSkinAltForegroundColor(SkinType skin);
// Whichever of background and foreground is darker (pressed buttons); the background on a tie.
engine::Color3B getSkinDarkerColor(SkinType skin);

// Callers that hold a super power-up (100 and up) subtract 100 before asking.
const char* getSkinCollectBoxTexture(SkinType skin, PowerUpType power);
// The frames every skin shares, by power-up.
const char* baseCollectBoxTexture(PowerUpType power);
// The autumn skin's leaf art for the four shape powers, the shared frames otherwise.
const char* leafCollectBoxTexture(PowerUpType power);

// Where the what's-new pop-up places a sample tile, as fractions of the preview tile.
engine::Vec2 getSkinPreviewOffset(SkinType skin);
float getSkinPreviewScale(SkinType skin);

// The four shape colours keyed by luminance difference to `reference`; on equal keys the
// lower kind keeps its place.
std::map<float, engine::Color3B> tileColorsByContrast(SkinType skin, const engine::Color3B& reference);
engine::Color3B mostContrastingTileColor(SkinType skin, engine::Color3B reference);
engine::Color3B secondMostContrastingTileColor(SkinType skin, engine::Color3B reference);
// By contrast ratio; ties go to the lower kind.
engine::Color3B highestContrastTileColor(SkinType skin, engine::Color3B reference);

// The board's full-lock rule and its tempo warning are switched off.
bool isFullLockEnabled();
