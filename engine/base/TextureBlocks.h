#pragma once

#include <cstddef>
#include <cstdint>

// Pieces the S3TC and ATC block decoders share.
namespace engine::textureblocks {

// Red and blue sit in bytes 0 and 2 of a packed colour word, green in byte 1: the decoders
// blend both pairs with one multiply and mask the spill between them off.
constexpr std::uint32_t kRedBlueMask = 0xFF00FF;
constexpr std::uint32_t kGreenMask = 0xFF00;

enum class AlphaKind { None, Explicit, Interpolated };

// The 16 alphas of an 8-byte alpha block, pixel i = row * 4 + column; all 0 for None.
void decodeAlpha(const unsigned char* block, AlphaKind kind, std::uint8_t alphas[16]);

// Writes each pixel's palette entry plus its alpha in the top byte, taking the 2-bit indices
// from bytes 4 to 7 of the colour block.
void writePixels(const unsigned char* colourBlock, const std::uint32_t palette[4],
                 const std::uint8_t alphas[16], std::uint32_t* out, std::uint32_t stride);

// Decodes one 4 x 4 block of `blockBytes` bytes into out with a row stride in pixels.
using BlockDecoder = void (*)(const unsigned char* block, std::uint32_t* out,
                              std::uint32_t stride, int format);

// Walks the whole blocks of a level top row first. False, with nothing written, when the
// input is shorter than the blocks need.
bool decodeBlocks(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                  std::uint32_t width, std::uint32_t height, std::size_t blockBytes,
                  BlockDecoder decode, int format);

}  // namespace engine::textureblocks
