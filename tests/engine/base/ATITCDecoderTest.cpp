/*
 * Compares decoded blocks with fixed pixel words, for plain colour and both alpha forms, then
 * checks what a whole level call refuses. block lays out the input bytes, low byte first, with the
 * optional alpha half in front; decode turns one such block into 16 pixels.
 */
#include "engine/base/ATITCDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

using Pixels = std::array<std::uint32_t, 16>;

// Indices take two bits per pixel, pixel 0 lowest: 0xE4 is 11 10 01 00, so pixels 0 to 3 pick
// entries 0, 1, 2 and 3.
std::vector<unsigned char> block(unsigned c0, unsigned c1, std::uint32_t indices,
                                 const std::vector<unsigned char>& alpha = {})
{
    std::vector<unsigned char> b(alpha);
    for (unsigned v : {c0 & 0xFF, c0 >> 8, c1 & 0xFF, c1 >> 8, indices & 0xFF, (indices >> 8) & 0xFF,
                       (indices >> 16) & 0xFF, indices >> 24}) {
        b.push_back(static_cast<unsigned char>(v));
    }
    return b;
}

Pixels decode(const std::vector<unsigned char>& b, AtcFormat format)
{
    Pixels out{};
    decodeAtitcBlock(b.data(), out.data(), 4, format);
    return out;
}

TEST(ATITCDecoderTest, Palettes)
{
    // Mode bit clear: colour 0's top field lands in byte 2, the thirds use 21/64.
    const Pixels plain = decode(block(0x7C00, 0x0000, 0xE4), AtcFormat::AtcRgb);
    // Byte 2 runs from 248 down to 0: 248 * 42 / 64 gives 162 (0xA2) and 248 * 21 / 64 gives 81
    // (0x51), fractions dropped.
    EXPECT_EQ(plain[0], 0xFFF80000u);
    EXPECT_EQ(plain[1], 0xFFA20000u);
    EXPECT_EQ(plain[2], 0xFF510000u);
    EXPECT_EQ(plain[3], 0xFF000000u);

    // Mode bit set: index 0 is a fully zero word, index 1 is c0 - c1 / 4.
    const Pixels mode = decode(block(0xFC00, 0xF800, 0xE4), AtcFormat::AtcRgb);
    EXPECT_EQ(mode[0], 0u);
    // 248 - 248 / 4 = 186, which is 0xBA. Both end colours are 248 here, so entries 2 and 3 read
    // the same.
    EXPECT_EQ(mode[1], 0xFFBA0000u);
    EXPECT_EQ(mode[2], 0xFFF80000u);
    EXPECT_EQ(mode[3], 0xFFF80000u);
}

TEST(ATITCDecoderTest, AlphaForms)
{
    const Pixels explicitAlpha =
        decode(block(0, 0, 0, {0x1F, 0, 0, 0, 0, 0, 0, 0}), AtcFormat::AtcExplicitAlpha);
    // Byte 0x1F holds pixel 0 in its low four bits and pixel 1 in its high ones; 1 widens to 0x11.
    EXPECT_EQ(explicitAlpha[0], 0xFF000000u);
    EXPECT_EQ(explicitAlpha[1], 0x11000000u);
    // a0 = 255, a1 = 0, pixel 1 index 2.
    const Pixels interpolated =
        decode(block(0, 0, 0, {255, 0, 0x10, 0, 0, 0, 0, 0}), AtcFormat::AtcInterpolatedAlpha);
    EXPECT_EQ(interpolated[0], 0xFF000000u);
    // Index 2 weighs the ends 6 to 1: 255 * 6 / 7 is 218 without its fraction.
    EXPECT_EQ(interpolated[1], 218u << 24);
}

TEST(ATITCDecoderTest, LevelRefusesShortInputAndUnknownFormats)
{
    const std::vector<unsigned char> level = block(0x7C00, 0x7C00, 0, std::vector<unsigned char>(8, 0xFF));
    // Filled with 1 so that the comparison below shows both refusals left the output untouched.
    std::vector<std::uint32_t> out(16, 1);
    EXPECT_FALSE(decodeAtitc(level.data(), 15, out.data(), 4, 4, AtcFormat::AtcExplicitAlpha));
    EXPECT_FALSE(decodeAtitc(level.data(), 16, out.data(), 4, 4, static_cast<AtcFormat>(4)));
    EXPECT_EQ(out, std::vector<std::uint32_t>(16, 1));
    ASSERT_TRUE(decodeAtitc(level.data(), 16, out.data(), 4, 4, AtcFormat::AtcExplicitAlpha));
    EXPECT_EQ(out, std::vector<std::uint32_t>(16, 0xFFF80000u));
}

}  // namespace
}  // namespace engine
