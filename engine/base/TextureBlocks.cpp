/*
 * Turns 4 x 4 compressed blocks into packed 32-bit pixels. decodeBlocks checks the input size,
 * then walks the blocks and hands each one to the caller's decoder. Such a decoder can get its 16
 * alphas from decodeAlpha and pass them, with a four-entry palette, to writePixels. No state is
 * kept between blocks.
 */
#include "engine/base/TextureBlocks.h"

namespace engine::textureblocks {

namespace {

std::uint64_t readLittle64(const unsigned char* p)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

void decodeExplicitAlpha(const unsigned char* block, std::uint8_t alphas[16])
{
    const std::uint64_t bits = readLittle64(block);
    for (int i = 0; i < 16; ++i) {
        // Multiplying by 17 spreads 0..15 over the full byte range: 8 gives 136 and 15 gives 255.
        alphas[i] = static_cast<std::uint8_t>(((bits >> (4 * i)) & 0xF) * 17);
    }
}

void decodeInterpolatedAlpha(const unsigned char* block, std::uint8_t alphas[16])
{
    const unsigned a0 = block[0];
    const unsigned a1 = block[1];
    unsigned table[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    if (a0 >= a1) {
        for (unsigned i = 1; i <= 6; ++i) {
            // With a0 = 70 and a1 = 0, entries 2 to 7 become 60, 50, 40, 30, 20 and 10.
            table[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (unsigned i = 1; i <= 4; ++i) {
            table[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        table[6] = 0;
        table[7] = 255;
    }
    const std::uint64_t bits = readLittle64(block);
    for (int i = 0; i < 16; ++i) {
        // The 16 skips the two endpoint bytes; pixel 15 then reads bits 61 to 63, the last of the
        // block.
        alphas[i] = static_cast<std::uint8_t>(table[(bits >> (16 + 3 * i)) & 7]);
    }
}

}  // namespace

void decodeAlpha(const unsigned char* block, AlphaKind kind, std::uint8_t alphas[16])
{
    if (kind == AlphaKind::Explicit) {
        decodeExplicitAlpha(block, alphas);
    } else if (kind == AlphaKind::Interpolated) {
        decodeInterpolatedAlpha(block, alphas);
    } else {
        for (int i = 0; i < 16; ++i) {
            alphas[i] = 0;
        }
    }
}

void writePixels(const unsigned char* colourBlock, const std::uint32_t palette[4],
                 const std::uint8_t alphas[16], std::uint32_t* out, std::uint32_t stride)
{
    // Byte 7 is widened first because shifting it by 24 as an int could reach the sign bit.
    const std::uint32_t indices = colourBlock[4] | (colourBlock[5] << 8) |
                                  (colourBlock[6] << 16) | (std::uint32_t{colourBlock[7]} << 24);
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t entry = palette[(indices >> (2 * i)) & 3];
        // Adding merges the alpha cleanly only while palette entries keep their top byte zero.
        out[(i / 4) * std::size_t{stride} + (i % 4)] = entry + (std::uint32_t{alphas[i]} << 24);
    }
}

bool decodeBlocks(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                  std::uint32_t width, std::uint32_t height, std::size_t blockBytes,
                  BlockDecoder decode, int format)
{
    // Partial blocks are dropped: a width of 10 gives 2 across, leaving columns 8 and 9 unwritten.
    const std::size_t across = width / 4;
    const std::size_t down = height / 4;
    if (in == nullptr || across * down * blockBytes > inLength) {
        return false;
    }
    for (std::size_t by = 0; by < down; ++by) {
        for (std::size_t bx = 0; bx < across; ++bx) {
            decode(in, out + by * 4 * std::size_t{width} + bx * 4, width, format);
            in += blockBytes;
        }
    }
    return true;
}

}  // namespace engine::textureblocks
