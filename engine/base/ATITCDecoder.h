#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

enum class AtcFormat : int { AtcRgb = 1, AtcExplicitAlpha = 3, AtcInterpolatedAlpha = 5 };

// One level into width x height words, alpha in the highest byte, top row first. Only whole
// 4 x 4 blocks are decoded. False, with nothing written, for an unknown format or input
// shorter than the blocks.
bool decodeAtitc(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                 std::uint32_t width, std::uint32_t height, AtcFormat format);

// One block (8 bytes for AtcRgb, 16 for the others) into a 4 x 4 square of a stride-pixel grid.
void decodeAtitcBlock(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                      AtcFormat format);

}  // namespace engine
