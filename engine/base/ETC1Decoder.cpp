/*
 * Checks PKM headers and decodes ETC1 data, where each 8-byte block holds 4 x 4 pixels.
 * decodeEtc1Image walks the blocks row by row, has decodeEtc1Block expand each one into a 48-byte
 * scratch buffer, and copyBlockPixels writes the part that lies inside the image. A block is two
 * big-endian words: the high one gives two base colours, two modifier rows and the split, the low
 * one a 2-bit index per pixel.
 */
#include "engine/base/ETC1Decoder.h"

#include "engine/base/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The row is chosen per half block, the column per pixel. Index bit 0 picks the larger step and
// bit 1 the negative sign, so the column order matters to decodeEtc1Block.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},       {5, 17, -5, -17},     {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60},   {24, 80, -24, -80},   {33, 106, -33, -106}, {47, 183, -47, -183},
};

std::uint16_t readBigEndian16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

struct SubBlock {
    int base[3];
    const int* modifiers;
};

int expand5(int c)
{
    // Repeating the top three bits at the bottom stretches 0..31 over the full 0..255: 31 gives
    // 248 | 7 = 255, and 16 gives 128 | 4 = 132.
    return (c << 3) | (c >> 2);
}

// Base colours of both halves of the block, from the individual or the differential form.
void baseColours(std::uint32_t high, SubBlock halves[2])
{
    const bool differential = (high & 2) != 0;
    for (int channel = 0; channel < 3; ++channel) {
        // Red sits in bits 24 to 31, green in 16 to 23 and blue in 8 to 15.
        const int shift = 24 - channel * 8;
        if (differential) {
            const int first = (high >> (shift + 3)) & 31;
            int delta = (high >> shift) & 7;
            // The three bits are a signed number from -4 to 3: 7 becomes -1.
            delta = delta >= 4 ? delta - 8 : delta;
            halves[0].base[channel] = expand5(first);
            // The mask keeps the sum within five bits, so it wraps: 31 + 1 gives 0.
            halves[1].base[channel] = expand5((first + delta) & 31);
        } else {
            // Times 17 repeats the four bits in both halves of the byte: 10 becomes 170 and 15
            // becomes 255.
            halves[0].base[channel] = ((high >> (shift + 4)) & 15) * 17;
            halves[1].base[channel] = ((high >> shift) & 15) * 17;
        }
    }
    halves[0].modifiers = kModifiers[(high >> 5) & 7];
    halves[1].modifiers = kModifiers[(high >> 2) & 7];
}

unsigned char clampByte(int value)
{
    return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// 5-6-5, low byte first.
void store565(const unsigned char* rgb, unsigned char* dst)
{
    // Green straddles the two bytes, and low bits are dropped without rounding. The colour (255,
    // 128, 0) gives the bytes 0x00, 0xFC: red 31, green 32, blue 0.
    dst[0] = static_cast<unsigned char>(((rgb[1] << 3) & 0xE0) | (rgb[2] >> 3));
    dst[1] = static_cast<unsigned char>((rgb[0] & 0xF8) | (rgb[1] >> 5));
}

void copyBlockPixels(const unsigned char block[48], unsigned char* out, std::uint32_t columns,
                     std::uint32_t rows, std::uint32_t bytesPerPixel, std::uint32_t stride)
{
    for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < columns; ++x) {
            const unsigned char* rgb = block + (y * 4 + x) * 3;
            // Widening to size_t before multiplying keeps large row offsets from wrapping at 32
            // bits.
            unsigned char* dst = out + std::size_t{y} * stride + std::size_t{x} * bytesPerPixel;
            if (bytesPerPixel == 3) {
                std::memcpy(dst, rgb, 3);
            } else {
                store565(rgb, dst);
            }
        }
    }
}

}  // namespace

// The caller must supply 16 readable bytes, as no length is passed in to check.
bool isValidPkmHeader(const unsigned char* header)
{
    if (std::memcmp(header, "PKM ", 4) != 0 || std::memcmp(header + 4, "10", 2) != 0) {
        return false;
    }
    if (readBigEndian16(header + 6) != 0) {
        return false;
    }
    const unsigned paddedWidth = readBigEndian16(header + 8);
    const unsigned paddedHeight = readBigEndian16(header + 10);
    const unsigned width = getPkmWidth(header);
    const unsigned height = getPkmHeight(header);
    // Padding may add at most three pixels: a width of 5 accepts padded widths 5 to 8.
    return paddedWidth >= width && paddedWidth < width + 4 && paddedHeight >= height &&
           paddedHeight < height + 4;
}

std::uint16_t getPkmWidth(const unsigned char* header)
{
    return readBigEndian16(header + 12);
}

std::uint16_t getPkmHeight(const unsigned char* header)
{
    return readBigEndian16(header + 14);
}

void decodeEtc1Block(const unsigned char* block, unsigned char out[48])
{
    const std::uint32_t high = readBigEndian32(block);
    const std::uint32_t low = readBigEndian32(block + 4);
    SubBlock halves[2];
    baseColours(high, halves);
    const bool flipped = (high & 1) != 0;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            // Indices run down the columns while the output runs along the rows. Pixel x = 1, y =
            // 2 has k = 6, so its bits are 22 and 6 of the low word, and it lands at byte (2 * 4 +
            // 1) * 3 = 27.
            const int k = x * 4 + y;
            const int index = (((low >> (k + 16)) & 1) << 1) | ((low >> k) & 1);
            // A flipped block is split into top and bottom halves, otherwise into left and right.
            const SubBlock& half = halves[flipped ? (y >= 2) : (x >= 2)];
            unsigned char* pixel = out + (y * 4 + x) * 3;
            for (int channel = 0; channel < 3; ++channel) {
                pixel[channel] = clampByte(half.base[channel] + half.modifiers[index]);
            }
        }
    }
}

int decodeEtc1Image(const unsigned char* in, std::size_t inLength, unsigned char* out,
                    std::uint32_t width, std::uint32_t height, std::uint32_t bytesPerPixel,
                    std::uint32_t stride)
{
    if (bytesPerPixel != 2 && bytesPerPixel != 3) {
        return -1;
    }
    // Partial blocks count as whole ones: a 5 x 5 image takes 2 x 2 blocks, 32 bytes. A zero width
    // or height gives no blocks and succeeds.
    const std::size_t blocksAcross = (std::size_t{width} + 3) / 4;
    const std::size_t blocksDown = (std::size_t{height} + 3) / 4;
    if (std::size_t{stride} < std::size_t{width} * bytesPerPixel ||
        blocksAcross * blocksDown * 8 > inLength || (inLength != 0 && in == nullptr)) {
        return -1;
    }
    unsigned char pixels[48];
    for (std::size_t by = 0; by < blocksDown; ++by) {
        for (std::size_t bx = 0; bx < blocksAcross; ++bx) {
            decodeEtc1Block(in, pixels);
            in += 8;
            // Edge blocks are cropped: at width 5 the second block contributes one column. Bytes
            // between the end of a row and the stride are left as they were.
            const auto columns = static_cast<std::uint32_t>(std::min<std::size_t>(4, width - bx * 4));
            const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(4, height - by * 4));
            copyBlockPixels(pixels, out + by * 4 * stride + bx * 4 * bytesPerPixel, columns, rows,
                            bytesPerPixel, stride);
        }
    }
    return 0;
}

}  // namespace engine
