#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

enum class S3tcFormat : int { Dxt1 = 1, Dxt3 = 3, Dxt5 = 5 };

// One level into width x height words (red in the lowest byte, alpha in the highest), top row
// first. Only whole 4 x 4 blocks are decoded. False, with nothing written, for an unknown
// format or input shorter than the blocks.
bool decodeS3tc(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                std::uint32_t width, std::uint32_t height, S3tcFormat format);

// One block (8 bytes for Dxt1, 16 for the others) into a 4 x 4 square of a stride-pixel grid.
void decodeS3tcBlock(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                     S3tcFormat format);

}  // namespace engine
