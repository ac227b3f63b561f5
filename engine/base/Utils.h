// Small free functions the engine calls from many places.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EngineLanguage.h"

namespace engine {
class Sprite;
}

namespace engine::utils {

// Smallest power of two not below n; 0 and negative n give 0. Defined up to 2^30.
int32_t nextPowerOfTwo(int32_t n);

// Reads a leading number as atof does, with at most 7 digits after the point and at most
// 255 characters considered; null or unreadable text gives 0.0. Independent of the locale.
double parseDouble(const char* text);

// Wall-clock time in milliseconds since the epoch.
int64_t currentTimeMillis();

// Matches the first two letters of a language code ("pt-BR" counts as "pt").
EngineLanguage languageFromCode(const char* code);

// A sprite of the image the base64 text encodes, sampled without smoothing; null when the
// text or the image cannot be decoded. Main thread only.
Sprite* makeSpriteFromBase64(const char* base64);
// As makeSpriteFromBase64, but the texture is kept in the director's texture cache under
// `key`: later calls with that key decode nothing and show the first image.
Sprite* makeCachedSpriteFromBase64(const char* base64, const char* key);

// Whitespace-separated base-10 integers up to the first thing that is not one.
std::vector<int32_t> parseIntList(const std::string& text);

}  // namespace engine::utils
