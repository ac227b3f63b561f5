/*
 * Checks the PVRTC texture decoder on levels built by hand, block by block. Most levels use the
 * same two colours in each block, so blending between neighbouring blocks changes nothing and the
 * expected pixel can be stated outright. The rest covers block order, the length calculation and
 * refused input, where the output must stay as it was.
 */
#include "engine/base/PVRTCDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kOpaqueWhite = 0xFFFF;
constexpr std::uint32_t kOpaqueBlack = 0x8000;

// Writes one 8-byte block, low byte first: four bytes of modulation, then colour A in the low half
// and colour B in the high half of the next four. The lowest bit of colour A is given up to hold
// the mode, so mode must be 0 or 1.
void putBlock(Bytes& data, std::size_t index, std::uint32_t modulation, std::uint32_t colourA,
              std::uint32_t colourB, unsigned mode)
{
    const std::uint32_t colours = (colourB << 16) | (colourA & 0xFFFE) | mode;
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + i] = static_cast<unsigned char>(modulation >> (8 * i));
        data[index * 8 + 4 + i] = static_cast<unsigned char>(colours >> (8 * i));
    }
}

Bytes uniformLevel(std::uint32_t width, std::uint32_t height, bool twoBit, std::uint32_t modulation,
                   std::uint32_t colourA, std::uint32_t colourB, unsigned mode)
{
    Bytes data(pvrtcDataLength(width, height, twoBit));
    for (std::size_t i = 0; i < data.size() / 8; ++i) {
        // Multiplying by the block number gives the blocks different modulation, wrapping at 32
        // bits. A modulation of 0 stays 0 throughout.
        putBlock(data, i, modulation * std::uint32_t(i + 1), colourA, colourB, mode);
    }
    return data;
}

TEST(PVRTCDecoderTest, UniformLevels)
{
    struct Case {
        const char* name;
        std::uint32_t width, height;
        bool twoBit;
        std::uint32_t modulation, colourA, colourB;
        unsigned mode;
        unsigned char expected[4];
        bool sameModulation;
    };
    // White in 4 bpp mode 1 uses all ones, so each two-bit value is 3: a value of 2 would clear
    // the alpha. 0xAAAAAAAA is the opposite, with each pair equal to 2.
    const Case cases[] = {
        // White on both colours: 255 whatever the modulation.
        {"white 4 bpp", 8, 8, false, 0x9E3779B9, kOpaqueWhite, kOpaqueWhite, 0, {255, 255, 255, 255}, false},
        {"white 4 bpp mode 1 without value 2", 16, 8, false, 0xFFFFFFFF, kOpaqueWhite, kOpaqueWhite, 1,
         {255, 255, 255, 255}, true},
        {"white 2 bpp", 16, 8, true, 0x9E3779B9, kOpaqueWhite, kOpaqueWhite, 0, {255, 255, 255, 255}, false},
        {"white 2 bpp mode 1", 32, 16, true, 0x9E3779B9, kOpaqueWhite, kOpaqueWhite, 1, {255, 255, 255, 255}, false},
        // All ones in 2 bpp mode 0 picks colour B everywhere (opaque red).
        {"2 bpp all ones", 16, 8, true, 0xFFFFFFFF, kOpaqueBlack, 0xFC00, 0, {255, 0, 0, 255}, true},
        // Value 2 in 4 bpp mode 1 is punched through, halfway between A and B.
        {"punch-through", 8, 8, false, 0xAAAAAAAA, kOpaqueBlack, kOpaqueWhite, 1, {127, 127, 127, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = uniformLevel(c.width, c.height, c.twoBit, c.sameModulation ? 0 : c.modulation,
                                  c.colourA, c.colourB, c.mode);
        // The multiplied pattern would no longer be uniform: all ones times 2 ends in a 0 bit. The
        // blocks are therefore written again with the exact value.
        if (c.sameModulation) {
            for (std::size_t i = 0; i < data.size() / 8; ++i) {
                putBlock(data, i, c.modulation, c.colourA, c.colourB, c.mode);
            }
        }
        // No expected pixel contains a 7, so a pixel the decoder skipped would show.
        Bytes out(c.width * c.height * 4, 7);
        ASSERT_TRUE(decompressPvrtc(data.data(), data.size(), c.width, c.height, out.data(), c.twoBit));
        for (std::size_t p = 0; p < out.size(); p += 4) {
            ASSERT_EQ(Bytes(out.begin() + p, out.begin() + p + 4), Bytes(c.expected, c.expected + 4))
                << "pixel " << p / 4;
        }
    }
}

TEST(PVRTCDecoderTest, BlocksAreReadInTwiddledOrder)
{
    // 32 x 8 at 2 bpp is a grid of 4 x 2 blocks; the block at row 1, column 3 is index 7.
    Bytes data = uniformLevel(32, 8, true, 0, kOpaqueWhite, kOpaqueWhite, 0);
    // Blocks are 8 x 4 pixels at 2 bpp, so this one covers x 24 to 31 and y 4 to 7, with its
    // centre at (28, 6). The two white pixels checked are the centres of the blocks at row 1,
    // column 0 and row 0, column 3.
    putBlock(data, 7, 0, kOpaqueBlack, kOpaqueBlack, 0);
    Bytes out(32 * 8 * 4);
    ASSERT_TRUE(decompressPvrtc(data.data(), data.size(), 32, 8, out.data(), true));
    auto pixel = [&](int x, int y) { return Bytes(out.begin() + (y * 32 + x) * 4, out.begin() + (y * 32 + x) * 4 + 4); };
    // The centre of a block takes that block's colours alone.
    EXPECT_EQ(pixel(28, 6), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(pixel(4, 6), (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(pixel(28, 2), (Bytes{255, 255, 255, 255}));
}

TEST(PVRTCDecoderTest, RefusesBadSizesAndShortData)
{
    // A level holds at least 2 x 2 blocks, or 32 bytes: 4 x 4 pixels at 4 bpp would fill only one
    // block, and 8 x 8 at 2 bpp only two.
    EXPECT_EQ(pvrtcDataLength(4, 4, false), 32u);
    EXPECT_EQ(pvrtcDataLength(8, 8, true), 32u);
    EXPECT_EQ(pvrtcDataLength(64, 32, true), 8u * 8u * 8u);
    const Bytes data(64 * 64, 0);
    struct Case {
        std::uint32_t width, height;
        bool twoBit;
        std::size_t length;
    };
    // In turn: one byte short of the minimum, a width that is no power of two, a height of zero,
    // and one byte short of the 2048 a full level needs.
    const Case cases[] = {{4, 4, false, 31}, {12, 8, false, data.size()}, {8, 0, true, data.size()},
                          {64, 64, false, 64 * 64 / 2 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The four extra bytes keep the buffer from being empty when the height is 0.
        Bytes out(std::size_t(c.width) * c.height * 4 + 4, 7);
        EXPECT_FALSE(decompressPvrtc(data.data(), c.length, c.width, c.height, out.data(), c.twoBit));
        EXPECT_EQ(out, Bytes(out.size(), 7));
    }
}

}  // namespace
}  // namespace engine
