/*
 * Checks the S3TC block decoder against hand-computed pixels, first on single 4 x 4 blocks and
 * then on a whole level. Helpers assemble a 16-byte block from its endpoints, indices and alpha
 * bits, and decode it into 16 packed pixels with red in the lowest byte and alpha in the highest.
 * The level test also covers input that is refused and a level too small to hold a block.
 */
#include "engine/base/S3TCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

using Block = std::array<unsigned char, 16>;
using Pixels = std::array<std::uint32_t, 16>;

// Lays out the alpha half in bytes 0 to 7, then both endpoints and the 32 index bits, all low byte
// first. Pixel 0 uses the lowest two index bits.
Block colourBlock(unsigned c0, unsigned c1, std::uint32_t indices, std::uint64_t alpha = 0)
{
    Block b{};
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<unsigned char>(alpha >> (8 * i));
    }
    const unsigned char colour[8] = {
        static_cast<unsigned char>(c0), static_cast<unsigned char>(c0 >> 8),
        static_cast<unsigned char>(c1), static_cast<unsigned char>(c1 >> 8),
        static_cast<unsigned char>(indices), static_cast<unsigned char>(indices >> 8),
        static_cast<unsigned char>(indices >> 16), static_cast<unsigned char>(indices >> 24)};
    std::copy(colour, colour + 8, b.begin() + 8);
    return b;
}

Pixels decode(const Block& block, S3tcFormat format)
{
    Pixels out{};
    // A Dxt1 block is only the 8-byte colour half, so the alpha half is skipped for it.
    decodeS3tcBlock(format == S3tcFormat::Dxt1 ? block.data() + 8 : block.data(), out.data(), 4, format);
    return out;
}

// The endpoints take the low 16 bits and the 3-bit indices follow, pixel 1 at bit 19 for instance.
// The first eight pixels thus show the whole alpha palette in order.
std::uint64_t interpolatedAlphaBlock(unsigned a0, unsigned a1)
{
    std::uint64_t bits = a0 | (a1 << 8);
    for (std::uint64_t i = 0; i < 8; ++i) {
        bits |= i << (16 + 3 * i);  // pixel i uses index i
    }
    return bits;
}

TEST(S3TCDecoderTest, Dxt1Palettes)
{
    // Equal colours: three-colour palette, index 2 the average and index 3 transparent black.
    const Pixels three = decode(colourBlock(0xF800, 0xF800, 0x0B), S3tcFormat::Dxt1);
    // 0x0B is binary 00 10 11, so pixels 0, 1 and 2 use indices 3, 2 and 0.
    EXPECT_EQ(three[0], 0u);
    EXPECT_EQ(three[1], 0xFF0000F8u);
    EXPECT_EQ(three[2], 0xFF0000F8u);

    // White over black: thirds at 21/64, green widened from 6 bits.
    const Pixels four = decode(colourBlock(0xFFFF, 0x0000, 0xE4), S3tcFormat::Dxt1);
    // 0xE4 gives pixels 0 to 3 the indices 0 to 3. For index 2, red is 248 * 42 / 64 = 162 (0xA2)
    // and green 255 * 42 / 64 = 167 (0xA7), both rounded down.
    EXPECT_EQ(four[0], 0xFFF8FFF8u);
    EXPECT_EQ(four[1], 0xFF000000u);
    EXPECT_EQ(four[2], 0xFFA2A7A2u);
    EXPECT_EQ(four[3], 0xFF515351u);
}

TEST(S3TCDecoderTest, AlphaBlocks)
{
    struct Case {
        const char* name;
        S3tcFormat format;
        std::uint64_t alpha;
        std::vector<std::uint32_t> expected;  // alphas of the first pixels
    };
    // With a0 > a1 there are six steps in sevenths, so index 2 is 255 * 6 / 7 = 218. Otherwise
    // there are four steps in fifths, starting at 51, and indices 6 and 7 are fixed at 0 and 255.
    // Dxt3 multiplies each nibble by 17, low nibble first.
    const Case cases[] = {
        {"Dxt5 a0 > a1", S3tcFormat::Dxt5, interpolatedAlphaBlock(255, 0),
         {255, 0, 218, 182, 145, 109, 72, 36}},
        {"Dxt5 a0 < a1", S3tcFormat::Dxt5, interpolatedAlphaBlock(0, 255),
         {0, 255, 51, 102, 153, 204, 0, 255}},
        {"Dxt3 nibbles", S3tcFormat::Dxt3, 0x1F, {255, 17, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels out = decode(colourBlock(0, 0, 0, c.alpha), c.format);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(out[i], c.expected[i] << 24) << "pixel " << i;
        }
    }
}

TEST(S3TCDecoderTest, LevelWalkPlacesBlocksAndRefusesShortInput)
{
    // An 8 x 8 level of four solid Dxt1 blocks: red, green, blue, white.
    std::vector<unsigned char> level;
    for (unsigned colour : {0xF800u, 0x07E0u, 0x001Fu, 0xFFFFu}) {
        const Block b = colourBlock(colour, colour, 0);
        level.insert(level.end(), b.begin() + 8, b.end());
    }
    std::vector<std::uint32_t> out(64, 1);
    ASSERT_TRUE(decodeS3tc(level.data(), level.size(), out.data(), 8, 8, S3tcFormat::Dxt1));
    EXPECT_EQ(out[0], 0xFF0000F8u);
    // Blocks run left to right, then down: this is the last pixel of the second block, and the
    // next line reads the first pixel of the third.
    EXPECT_EQ(out[3 * 8 + 7], 0xFF00FF00u);
    EXPECT_EQ(out[4 * 8 + 0], 0xFFF80000u);
    EXPECT_EQ(out[7 * 8 + 7], 0xFFF8FFF8u);

    std::vector<std::uint32_t> untouched(64, 1);
    EXPECT_FALSE(decodeS3tc(level.data(), level.size() - 1, untouched.data(), 8, 8, S3tcFormat::Dxt1));
    // Four Dxt5 blocks need 64 bytes, but the level has 32.
    EXPECT_FALSE(decodeS3tc(level.data(), level.size(), untouched.data(), 8, 8, S3tcFormat::Dxt5));
    EXPECT_FALSE(decodeS3tc(level.data(), level.size(), untouched.data(), 4, 4, static_cast<S3tcFormat>(2)));
    // A 2 x 2 level succeeds yet writes no pixel, as the comparison below shows.
    EXPECT_TRUE(decodeS3tc(level.data(), level.size(), untouched.data(), 2, 2, S3tcFormat::Dxt1));
    EXPECT_EQ(untouched, std::vector<std::uint32_t>(64, 1));
}

}  // namespace
}  // namespace engine
