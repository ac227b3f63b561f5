/*
 * Decodes S3TC texture blocks of 4 x 4 pixels into 32-bit words. Each block's two 16-bit endpoint
 * colours are expanded into a four-entry palette, and the shared textureblocks helpers decode the
 * alpha, walk the blocks and write the pixels. Dxt1 carries its alpha in the palette, while the
 * other formats decode it into a separate array of 16 values.
 */
#include "engine/base/S3TCDecoder.h"

#include "engine/base/TextureBlocks.h"

namespace engine {

namespace {

using textureblocks::kGreenMask;
using textureblocks::kRedBlueMask;

// Red and blue share one word with a free byte above each, and green has its own, so one
// multiplication can scale two channels without a carry from red reaching blue.
struct Packed565 {
    std::uint32_t redBlue;
    std::uint32_t green;
};

Packed565 expand565(unsigned colour)
{
    const std::uint32_t r = (colour >> 11) & 31;
    const std::uint32_t g = (colour >> 5) & 63;
    const std::uint32_t b = colour & 31;
    // Red lands in bits 0 to 7, green in 8 to 15 and blue in 16 to 23. A red of 31 becomes 248,
    // and a green of 63 becomes 255 because its top bits are repeated at the bottom.
    return {(r << 3) | (b << 19), ((g << 2) | (g >> 4)) << 8};
}

// (a * wa + b * wb) * mul >> shift on each channel of the packed words at once.
std::uint32_t blend(Packed565 a, Packed565 b, std::uint32_t wa, std::uint32_t wb, std::uint32_t mul,
                    int shift)
{
    // The largest red sum, 248 * 3 * 21 = 15624, stays below blue's bit 16. The mask removes the
    // fraction bits that the shift brings down from blue.
    const std::uint32_t rb = (((a.redBlue * wa + b.redBlue * wb) * mul) >> shift) & kRedBlueMask;
    const std::uint32_t g = (((a.green * wa + b.green * wb) * mul) >> shift) & kGreenMask;
    return rb | g;
}

void buildPalette(unsigned c0, unsigned c1, S3tcFormat format, std::uint32_t palette[4])
{
    const Packed565 p0 = expand565(c0);
    const Packed565 p1 = expand565(c1);
    const std::uint32_t alpha = format == S3tcFormat::Dxt1 ? 0xFF000000u : 0;
    palette[0] = p0.redBlue | p0.green | alpha;
    palette[1] = p1.redBlue | p1.green | alpha;
    // In Dxt1 the order of the endpoints selects the mode: c0 <= c1 gives one midpoint and a fully
    // transparent fourth entry.
    if (format == S3tcFormat::Dxt1 && c0 <= c1) {
        palette[2] = blend(p0, p1, 1, 1, 1, 1) | alpha;
        palette[3] = 0;
    } else {
        // 21 / 64 stands in for a third: mixing 248 and 0 at 2 to 1 gives 496 * 21 >> 6 = 162.
        palette[2] = blend(p0, p1, 2, 1, 21, 6) | alpha;
        palette[3] = blend(p0, p1, 1, 2, 21, 6) | alpha;
    }
}

textureblocks::AlphaKind alphaKind(S3tcFormat format)
{
    if (format == S3tcFormat::Dxt3) {
        return textureblocks::AlphaKind::Explicit;
    }
    if (format == S3tcFormat::Dxt5) {
        return textureblocks::AlphaKind::Interpolated;
    }
    return textureblocks::AlphaKind::None;
}

// Takes the format as an int to fit the callback that decodeBlocks expects.
void decodeS3tcWithFormat(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                      int format)
{
    decodeS3tcBlock(block, out, stride, static_cast<S3tcFormat>(format));
}

}  // namespace

void decodeS3tcBlock(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                     S3tcFormat format)
{
    std::uint8_t alphas[16];
    textureblocks::decodeAlpha(block, alphaKind(format), alphas);
    // In the 16-byte formats the alpha fills the first 8 bytes and the colour part follows.
    const unsigned char* colour = format == S3tcFormat::Dxt1 ? block : block + 8;
    std::uint32_t palette[4];
    buildPalette(colour[0] | (colour[1] << 8), colour[2] | (colour[3] << 8), format, palette);
    textureblocks::writePixels(colour, palette, alphas, out, stride);
}

bool decodeS3tc(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                std::uint32_t width, std::uint32_t height, S3tcFormat format)
{
    if (format != S3tcFormat::Dxt1 && format != S3tcFormat::Dxt3 && format != S3tcFormat::Dxt5) {
        return false;
    }
    const std::size_t blockBytes = format == S3tcFormat::Dxt1 ? 8 : 16;
    return textureblocks::decodeBlocks(in, inLength, out, width, height, blockBytes,
                                       decodeS3tcWithFormat, static_cast<int>(format));
}

}  // namespace engine
