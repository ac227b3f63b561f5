/*
 * Tests decoding of ETC1 compressed textures at three levels: the PKM file header, a single 8-byte
 * block, and a whole image made of blocks. A block expands to 4 by 4 RGB pixels, which is 48
 * bytes. The block tests compare against values worked out by hand, and the image test then uses
 * the block decoder's output as its reference. Refused input must return -1 and leave the output
 * buffer as it was.
 */
#include "engine/base/ETC1Decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// Builds the 16-byte header: four magic bytes, two version characters and five 16-bit fields. The
// version string must have at least two characters.
Bytes pkmHeader(const char* version, unsigned format, unsigned paddedWidth, unsigned paddedHeight,
                unsigned width, unsigned height)
{
    Bytes h = {'P', 'K', 'M', ' ', static_cast<unsigned char>(version[0]),
               static_cast<unsigned char>(version[1])};
    // Fields are stored high byte first, so 260 becomes 0x01, 0x04.
    for (unsigned field : {format, paddedWidth, paddedHeight, width, height}) {
        h.push_back(static_cast<unsigned char>(field >> 8));
        h.push_back(static_cast<unsigned char>(field));
    }
    return h;
}

TEST(ETC1DecoderTest, PkmHeaderRules)
{
    struct Case {
        const char* name;
        Bytes header;
        bool valid;
    };
    // Padding may add up to three pixels to reach a multiple of four, so 1 padded to 4 passes,
    // while 4 padded to 8 is one whole block too many.
    const Case cases[] = {
        {"width 1 padded to 4", pkmHeader("10", 0, 4, 4, 1, 3), true},
        {"padded width 4 over the width", pkmHeader("10", 0, 8, 4, 4, 4), false},
        {"padded height below the height", pkmHeader("10", 0, 4, 4, 4, 5), false},
        {"format 1", pkmHeader("10", 1, 4, 4, 4, 4), false},
        {"version 11", pkmHeader("11", 0, 4, 4, 4, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isValidPkmHeader(c.header.data()), c.valid);
    }
    // A width of 258 is 0x0102, so both bytes must be read and combined in the right order. The
    // getters return the real size, 258 by 5, and not the padded 260 by 8.
    const Bytes h = pkmHeader("10", 0, 260, 8, 258, 5);
    EXPECT_EQ(getPkmWidth(h.data()), 258);
    EXPECT_EQ(getPkmHeight(h.data()), 5);
}

TEST(ETC1DecoderTest, IndividualModeBlock)
{
    // Bases 8 and 2 per channel (136 and 34), table 0, halves side by side; three pixels
    // pick other modifiers than +2.
    const unsigned char block[8] = {0x82, 0x82, 0x82, 0x00, 0x00, 0x41, 0x20, 0x01};
    unsigned char out[48];
    decodeEtc1Block(block, out);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // A 4-bit base is widened by multiplying by 17, so 8 gives 136 and 2 gives 34, and the
            // default modifier adds 2. Selector bits run down the columns, so pixel x * 4 + y is
            // index 0, 13 or 6 for the three exceptions, which use -8, +8 and -2.
            int expected = x < 2 ? 138 : 36;
            if (x == 0 && y == 0) expected = 128;
            if (x == 3 && y == 1) expected = 42;
            if (x == 1 && y == 2) expected = 134;
            SCOPED_TRACE(testing::Message() << x << "," << y);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(out[(y * 4 + x) * 3 + c], expected);
            }
        }
    }
}

TEST(ETC1DecoderTest, DifferentialFlippedBlockClamps)
{
    // Red 16 and 16 - 1, green 0 and 3, blue 31 and 31; tables 7 and 1; halves stacked.
    const unsigned char block[8] = {0x87, 0x03, 0xF8, 0xE7, 0, 0, 0, 0};
    unsigned char out[48];
    decodeEtc1Block(block, out);
    // 5-bit values widen by repeating their top bits: 16 gives 132, 15 gives 123 and 3 gives 24.
    // All selectors are zero, so the top half adds 47 and the bottom half adds 5. That makes red
    // 132 + 47 = 179 and 123 + 5 = 128, while blue would pass 255 and is clamped.
    const unsigned char top[3] = {179, 47, 255};
    const unsigned char bottom[3] = {128, 29, 255};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(std::memcmp(out + (y * 4 + x) * 3, y < 2 ? top : bottom, 3), 0) << x << "," << y;
        }
    }
}

TEST(ETC1DecoderTest, PartialBlocksWriteOnlyTheImage)
{
    const unsigned char blocks[16] = {0x82, 0x82, 0x82, 0x00, 0x00, 0x41, 0x20, 0x01,
                                      0x87, 0x03, 0xF8, 0xE7, 0, 0, 0, 0};
    unsigned char first[48];
    unsigned char second[48];
    decodeEtc1Block(blocks, first);
    decodeEtc1Block(blocks + 8, second);

    // A row of five RGB pixels takes 15 bytes, so each row has 4 spare bytes, and the buffer has
    // one row more than the image. Both areas are filled with 0xAA to reveal stray writes.
    constexpr int kStride = 19;
    Bytes out(kStride * 4, 0xAA);
    ASSERT_EQ(decodeEtc1Image(blocks, sizeof(blocks), out.data(), 5, 3, 3, kStride), 0);
    for (int y = 0; y < 4; ++y) {
        for (int i = 0; i < kStride; ++i) {
            const int x = i / 3;
            unsigned char expected = 0xAA;
            if (y < 3 && x < 5) {
                // The fifth pixel of a row is column 0 of the second block, since 4 % 4 is 0. The
                // other three columns of that block and the fourth row are decoded but must not be
                // stored.
                const unsigned char* block = x < 4 ? first : second;
                expected = block[(y * 4 + x % 4) * 3 + i % 3];
            }
            EXPECT_EQ(out[y * kStride + i], expected) << "row " << y << " byte " << i;
        }
    }

    // 5-6-5 of the first pixel (128, 128, 128), low byte first.
    Bytes packed(5 * 2 * 3, 0);
    ASSERT_EQ(decodeEtc1Image(blocks, sizeof(blocks), packed.data(), 5, 3, 2, 10), 0);
    // 128 keeps 16 in five bits and 32 in six bits, so the pixel is 16 << 11 | 32 << 5 | 16 =
    // 0x8410.
    EXPECT_EQ(packed[0], 0x10);
    EXPECT_EQ(packed[1], 0x84);
}

TEST(ETC1DecoderTest, RefusesWithoutWriting)
{
    const unsigned char blocks[16] = {};
    struct Case {
        const char* name;
        std::size_t inLength;
        std::uint32_t bytesPerPixel;
        std::uint32_t stride;
    };
    // Each row breaks one rule and keeps the others valid. A 5 by 3 image needs two blocks, or 16
    // bytes of input, and 15 bytes per row at 3 bytes per pixel. The stride of 20 suits 4 bytes
    // per pixel, so that row fails on the pixel size alone.
    const Case cases[] = {
        {"4 bytes per pixel", 16, 4, 20},
        {"input one byte short", 15, 3, 15},
        {"stride shorter than a row", 16, 3, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(20 * 3, 0xAA);
        EXPECT_EQ(decodeEtc1Image(blocks, c.inLength, out.data(), 5, 3, c.bytesPerPixel, c.stride), -1);
        EXPECT_EQ(out, Bytes(20 * 3, 0xAA));
    }
}

}  // namespace
}  // namespace engine
