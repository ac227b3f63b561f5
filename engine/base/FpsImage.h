#pragma once

#include <cstddef>

namespace engine {

// The statistics font: a PNG of 999 x 54 RGBA pixels, glyphs from '.' upward in cells 12
// pixels wide and 32 high.
extern const unsigned char fpsImagePng[];
std::size_t fpsImageLength();

}  // namespace engine
