/*
 * Decodes ATITC-compressed textures, 4 x 4 pixels at a time, into 32-bit words. decodeAtitc checks
 * the format, picks the block size and hands textureblocks::decodeBlocks a callback that leads to
 * decodeAtitcBlock. There the alphas are unpacked, a palette of four colours is built from the
 * block's two 16-bit end colours, and writePixels receives both. No state is kept here from one
 * block to the next.
 */
#include "engine/base/ATITCDecoder.h"

#include "engine/base/TextureBlocks.h"

namespace engine {

namespace {

using textureblocks::kGreenMask;
using textureblocks::kRedBlueMask;
constexpr unsigned kModeBit = 0x8000;

// Green is held apart from the two outer channels so that one 32-bit multiplication can scale both
// of those, with a spare byte between them to take the carry.
struct PackedAtcColour {
    std::uint32_t outer;  // the low field in byte 0, the top field in byte 2
    std::uint32_t green;
};

PackedAtcColour expandColour(unsigned low, unsigned top, unsigned green6)
{
    // Repeating the top two bits fills the 8-bit range: 63 becomes 255 and 32 becomes 130. The
    // outer fields are only shifted, so their 31 becomes 248.
    const std::uint32_t g = (green6 << 2) | (green6 >> 4);
    return {(low << 3) | (top << 19), g << 8};
}

// Bit 15 is the mode flag here, so the top field starts at bit 10 instead of 11. Bit 4 is read by
// both the low and the green field.
PackedAtcColour expandColour0(unsigned c)
{
    return expandColour(c & 31, (c >> 10) & 31, (c >> 4) & 63);
}

PackedAtcColour expandColour1(unsigned c)
{
    return expandColour(c & 31, (c >> 11) & 31, (c >> 5) & 63);
}

std::uint32_t word(PackedAtcColour p)
{
    return p.outer | p.green;
}

// Two parts of a to one of b, with 21/64 standing in for a third: 248 and 0 give 496 * 21 >> 6 =
// 162. The masks remove remainder bits shifted down out of a field.
std::uint32_t third(PackedAtcColour a, PackedAtcColour b)
{
    const std::uint32_t outer = (((a.outer * 2 + b.outer) * 21) >> 6) & kRedBlueMask;
    const std::uint32_t green = (((a.green * 2 + b.green) * 21) >> 6) & kGreenMask;
    return outer | green;
}

void buildPalette(unsigned c0, unsigned c1, AtcFormat format, std::uint32_t palette[4])
{
    const PackedAtcColour p0 = expandColour0(c0);
    const PackedAtcColour p1 = expandColour1(c1);
    // Only AtcRgb puts opaque alpha into the palette; the other formats leave that byte zero and
    // pass their alpha separately.
    const std::uint32_t alpha = format == AtcFormat::AtcRgb ? 0xFF000000u : 0;
    // With the mode bit clear the end colours are entries 0 and 3, and the blends between them run
    // in order from c0 to c1.
    if ((c0 & kModeBit) == 0) {
        palette[0] = word(p0) | alpha;
        palette[1] = third(p0, p1) | alpha;
        palette[2] = third(p1, p0) | alpha;
        palette[3] = word(p1) | alpha;
        return;
    }
    // In this mode entry 0 is zero in all four bytes, even for AtcRgb, so it does not get the
    // opaque alpha.
    palette[0] = 0;
    // Entry 1 is the first colour less a quarter of the second: outer fields of 248 and 248 give
    // 248 - 62 = 186.
    palette[1] = (((p0.outer - (p1.outer >> 2)) & 0xFF00FE) |
                  ((p0.green - (p1.green >> 2)) & kGreenMask)) | alpha;
    palette[2] = word(p0) | alpha;
    palette[3] = word(p1) | alpha;
}

textureblocks::AlphaKind alphaKind(AtcFormat format)
{
    if (format == AtcFormat::AtcExplicitAlpha) {
        return textureblocks::AlphaKind::Explicit;
    }
    if (format == AtcFormat::AtcInterpolatedAlpha) {
        return textureblocks::AlphaKind::Interpolated;
    }
    return textureblocks::AlphaKind::None;
}

// Fits decodeAtitcBlock to the callback decodeBlocks takes, which carries the format as an int;
// decodeAtitc has already checked that value.
void decodeAtitcWithFormat(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                      int format)
{
    decodeAtitcBlock(block, out, stride, static_cast<AtcFormat>(format));
}

}  // namespace

void decodeAtitcBlock(const unsigned char* block, std::uint32_t* out, std::uint32_t stride,
                      AtcFormat format)
{
    std::uint8_t alphas[16];
    textureblocks::decodeAlpha(block, alphaKind(format), alphas);
    // In 16-byte blocks the first 8 bytes hold alpha and the colour half follows.
    const unsigned char* colour = format == AtcFormat::AtcRgb ? block : block + 8;
    std::uint32_t palette[4];
    buildPalette(colour[0] | (colour[1] << 8), colour[2] | (colour[3] << 8), format, palette);
    textureblocks::writePixels(colour, palette, alphas, out, stride);
}

bool decodeAtitc(const unsigned char* in, std::size_t inLength, std::uint32_t* out,
                 std::uint32_t width, std::uint32_t height, AtcFormat format)
{
    // Must come before the block size is chosen, which would take 16 bytes for any value other
    // than AtcRgb.
    if (format != AtcFormat::AtcRgb && format != AtcFormat::AtcExplicitAlpha &&
        format != AtcFormat::AtcInterpolatedAlpha) {
        return false;
    }
    const std::size_t blockBytes = format == AtcFormat::AtcRgb ? 8 : 16;
    return textureblocks::decodeBlocks(in, inLength, out, width, height, blockBytes,
                                       decodeAtitcWithFormat, static_cast<int>(format));
}

}  // namespace engine
