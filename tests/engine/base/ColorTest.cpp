/*
 * Pins down how three colour types, two made of bytes and one of floats, convert into each other,
 * compare and expose named constants. Going from float to byte scales by 255 and cuts off the
 * fraction, while going from byte to float divides by 255, so a round trip starting from a float
 * can lose information. That asymmetry explains why a mixed comparison can give different answers
 * depending on which operand stands on the left. The tests share no state and mostly walk tables
 * of inputs with their expected results.
 */
#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"
#include "engine/base/Color4F.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace engine;

namespace {

// Checked at compile time: giving one of these types a user-written copy constructor or destructor
// would break the build here.
static_assert(std::is_trivially_copyable_v<Color3B> && std::is_trivially_copyable_v<Color4B> &&
              std::is_trivially_copyable_v<Color4F>);

TEST(ColorTest, FloatChannelsTruncateToTheLowEightBits)
{
    struct Case {
        float channel;
        uint8_t byte;
    };
    // The channel is multiplied by 255, truncated toward zero, and only the low eight bits are
    // kept. So 0.5 gives 127.5 and then 127, 2.0 gives 510, which is 0x1FE and leaves 254, and
    // -0.5 gives -127, which wraps to 129. The huge, infinite and NaN rows fix a defined result
    // for inputs where a plain float-to-int cast would be undefined behaviour.
    const Case cases[] = {
        {1.0f, 255},  {0.5f, 127},   {0.999f, 254}, {0.2f, 51},   {0.0f, 0},
        {-0.0f, 0},   {0.003f, 0},   {2.0f, 254},   {-0.5f, 129}, {1e30f, 255},
        {-1e30f, 0},  {INFINITY, 255}, {NAN, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Color4F::channelToByte(c.channel), c.byte) << c.channel;
        const Color4B b(Color4F(c.channel, c.channel, c.channel, c.channel));
        EXPECT_EQ(b, Color4B(c.byte, c.byte, c.byte, c.byte)) << c.channel;
        // Alpha is 1 here and green is 0, so a mix-up of channels would show as a wrong byte.
        const Color3B b3(Color4F(c.channel, 0.0f, c.channel, 1.0f));
        EXPECT_EQ(b3, Color3B(c.byte, 0, c.byte)) << c.channel;
    }
    EXPECT_EQ(Color4B(Color4F(1.0f, 0.5f, 0.2f, 0.0f)), Color4B(255, 127, 51, 0));
}

TEST(ColorTest, ConversionsBetweenTypes)
{
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4B(Color3B(1, 2, 3), 9), Color4B(1, 2, 3, 9));

    const Color4F f(Color4B(255, 51, 0, 102));
    // Expected values use the same division by 255 as the conversion, because the comparison is on
    // floats: 51 becomes 51 / 255.
    EXPECT_EQ(f, Color4F(1.0f, 51 / 255.0f, 0.0f, 102 / 255.0f));

    // The byte and float constant sets do not map onto each other exactly.
    const Color4F orange(Color3B::ORANGE, 1.0f);
    // Byte orange has green 127, which is about 0.498 as a float, whereas the float constant holds
    // 0.5.
    EXPECT_EQ(orange.g, 127 / 255.0f);
    EXPECT_NE(orange, Color4F::ORANGE);
    EXPECT_EQ(orange.a, 1.0f);
}

TEST(ColorTest, CrossTypeInequalityConvertsTheOtherSide)
{
    struct Case {
        Color4B bytes;
        Color4F floats;
        bool bytesDiffer;  // bytes != floats: floats truncated to bytes
        bool floatsDiffer; // floats != bytes: bytes divided by 255
    };
    // Orange matches as bytes, since 0.5 truncates to 127, but not as floats, since 127 / 255 is
    // not 0.5. Gray differs both ways because 0.65 * 255 is 165.75, which truncates to 165 and not
    // 166. With 0.652 the product is 166.26, so the bytes agree while the floats still differ.
    const Case cases[] = {
        {Color4B::WHITE, Color4F::WHITE, false, false},
        {Color4B::BLACK, Color4F::BLACK, false, false},
        {Color4B::ORANGE, Color4F::ORANGE, false, true},
        {Color4B::GRAY, Color4F::GRAY, true, true},
        {Color4B(166, 166, 166, 255), Color4F(0.652f, 0.652f, 0.652f, 1.0f), false, true},
        {Color4B(255, 0, 0, 128), Color4F(Color4B(255, 0, 0, 128)), false, false},
        {Color4B(255, 0, 0, 128), Color4F(1.0f, 0.0f, 0.0f, 1.0f), true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes != c.floats, c.bytesDiffer)
            << int(c.bytes.r) << "," << int(c.bytes.g) << "," << int(c.bytes.b) << "," << int(c.bytes.a);
        EXPECT_EQ(c.floats != c.bytes, c.floatsDiffer)
            << c.floats.r << "," << c.floats.g << "," << c.floats.b << "," << c.floats.a;
    }
}

TEST(ColorTest, SameTypeEqualityComparesEveryChannel)
{
    EXPECT_TRUE(Color3B(1, 2, 3) == Color3B(1, 2, 3));
    EXPECT_TRUE(Color3B(1, 2, 3) != Color3B(1, 2, 4));
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
    // A gap of 0.0001 in alpha alone is enough to make two float colours unequal.
    EXPECT_TRUE(Color4F(0, 0, 0, 1) != Color4F(0, 0, 0, 0.9999f));
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
}

TEST(ColorTest, NamedConstants)
{
    struct Case {
        const char* name;
        Color3B c3;
        Color4B c4;
        Color4F cf;
        Color3B b3;
        Color4B b4;
        Color4F f;
    };
    // Byte and float values are spelled out separately because one cannot be derived from the
    // other: gray is 166 in bytes, but 0.65 converts to 165.
    const Case cases[] = {
        {"WHITE", Color3B::WHITE, Color4B::WHITE, Color4F::WHITE, {255, 255, 255}, {255, 255, 255, 255}, {1, 1, 1, 1}},
        {"YELLOW", Color3B::YELLOW, Color4B::YELLOW, Color4F::YELLOW, {255, 255, 0}, {255, 255, 0, 255}, {1, 1, 0, 1}},
        {"GREEN", Color3B::GREEN, Color4B::GREEN, Color4F::GREEN, {0, 255, 0}, {0, 255, 0, 255}, {0, 1, 0, 1}},
        {"BLUE", Color3B::BLUE, Color4B::BLUE, Color4F::BLUE, {0, 0, 255}, {0, 0, 255, 255}, {0, 0, 1, 1}},
        {"RED", Color3B::RED, Color4B::RED, Color4F::RED, {255, 0, 0}, {255, 0, 0, 255}, {1, 0, 0, 1}},
        {"MAGENTA", Color3B::MAGENTA, Color4B::MAGENTA, Color4F::MAGENTA, {255, 0, 255}, {255, 0, 255, 255}, {1, 0, 1, 1}},
        {"BLACK", Color3B::BLACK, Color4B::BLACK, Color4F::BLACK, {0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 1}},
        {"ORANGE", Color3B::ORANGE, Color4B::ORANGE, Color4F::ORANGE, {255, 127, 0}, {255, 127, 0, 255}, {1, 0.5f, 0, 1}},
        {"GRAY", Color3B::GRAY, Color4B::GRAY, Color4F::GRAY, {166, 166, 166}, {166, 166, 166, 255}, {0.65f, 0.65f, 0.65f, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.c3, c.b3) << c.name;
        EXPECT_EQ(c.c4, c.b4) << c.name;
        EXPECT_EQ(c.cf, c.f) << c.name;
    }
}

} // namespace
