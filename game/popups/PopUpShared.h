#pragma once

#include "game/app/LocManager.h"

// What several pop-ups share: the font styles their labels are set in, the ring's and the
// rank bar's sounds and the right alignment of a text column.

inline constexpr LocManager::FontStyle kBold = 0;
inline constexpr LocManager::FontStyle kBoldItalic = 1;
inline constexpr LocManager::FontStyle kLightItalic = 3;

inline constexpr int kRingLoopSound = 19;
inline constexpr int kSoundRankFillLoop = 112;
inline constexpr int kSoundBeginFilled = 115;
inline constexpr int kSoundBeginNotFilled = 116;

inline constexpr int kRightAligned = 2;
