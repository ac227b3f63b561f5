/*
 * Checks the conversion of raw pixel bytes between formats, both the resulting bytes and who owns
 * them. The tests go through convert(), which runs the conversion, copies the output and frees it
 * if it is a new buffer. One table lists pairs that produce new bytes, a second lists pairs that
 * return the source buffer untouched, and a last test covers empty input. The reported format is
 * checked throughout, because it tells the caller how to read the bytes.
 */
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/PixelConversion.h"

using engine::convertPixelData;
using engine::backend::PixelFormat;
using Bytes = std::vector<unsigned char>;

namespace {

struct Converted {
    PixelFormat format;
    Bytes bytes;
    // True when the output pointer was the source itself, meaning nothing was allocated.
    bool sameBuffer;
};

// Takes the source by value so that it stays alive while the output, which may point into it, is
// copied.
Converted convert(Bytes source, PixelFormat from, PixelFormat to)
{
    unsigned char* out = nullptr;
    std::size_t length = 0;
    const PixelFormat format = convertPixelData(source.data(), source.size(), from, to, &out, &length);
    // The bytes and the pointer comparison are recorded before the free below; afterwards the
    // output can no longer be read.
    Converted result{format, Bytes(out, out + length), out == source.data()};
    // Only a separate buffer belongs to the caller and is freed; a handed-back source is still
    // owned by its vector.
    if (out != source.data()) {
        std::free(out);
    }
    return result;
}

struct Case {
    const char* name;
    Bytes source;
    PixelFormat from;
    PixelFormat to;
    Bytes expected;
};

}  // namespace

TEST(PixelConversion, ConvertsEachPixelByTruncationAndExactWidening)
{
    // Sixteen-bit pixels are listed low byte first. In the first row 10, 20, 30 drop to 1, 2, 3 in
    // five bits and alpha 200 sets the last bit, giving 0x0887, stored as 0x87, 0x08. The greys
    // agree with weights of 0.299, 0.587 and 0.114 rounded to nearest, so green's 149.685 becomes
    // 150. A full 565 pixel widens by shifting alone: 31 times 8 is 248 and 63 times 4 is 252. Six
    // bytes of RGBA hold one whole pixel, so one alpha comes out.
    const Case cases[] = {
        {"rgba to 5551 keeps top bits", {10, 20, 30, 200}, PixelFormat::RGBA8888, PixelFormat::RGB5A1, {0x87, 0x08}},
        {"alpha below half clears the bit", {10, 20, 30, 127}, PixelFormat::RGBA8888, PixelFormat::RGB5A1, {0x86, 0x08}},
        {"grey of white", {255, 255, 255}, PixelFormat::RGB888, PixelFormat::I8, {255}},
        {"grey of red", {255, 0, 0}, PixelFormat::RGB888, PixelFormat::I8, {76}},
        {"grey of green", {0, 255, 0}, PixelFormat::RGB888, PixelFormat::I8, {150}},
        {"grey of blue", {0, 0, 255}, PixelFormat::RGB888, PixelFormat::I8, {29}},
        {"4444 nibbles times 17", {0x0F, 0xF0}, PixelFormat::RGBA4444, PixelFormat::RGBA8888, {255, 0, 0, 255}},
        {"565 widens without replication", {0xFF, 0xFF}, PixelFormat::RGB565, PixelFormat::RGBA8888, {248, 252, 248, 255}},
        {"5551 rotates into the GPU layout", {0x01, 0x00}, PixelFormat::RGB5A1, PixelFormat::MTL_BGR5A1, {0x00, 0x80}},
        {"5551 widens", {0xFF, 0xFF}, PixelFormat::RGB5A1, PixelFormat::RGBA8888, {248, 248, 248, 255}},
        {"bgra swaps red and blue", {1, 2, 3, 4}, PixelFormat::BGRA8888, PixelFormat::RGBA8888, {3, 2, 1, 4}},
        {"a8 widens to black", {77}, PixelFormat::A8, PixelFormat::RGBA8888, {0, 0, 0, 77}},
        {"i8 gains opaque alpha", {9}, PixelFormat::I8, PixelFormat::AI88, {9, 255}},
        {"ai88 to 4444", {0xAB, 0xCD}, PixelFormat::AI88, PixelFormat::RGBA4444, {0xAC, 0xAA}},
        {"rgb to a8 takes brightness", {255, 0, 0}, PixelFormat::RGB888, PixelFormat::A8, {76}},
        {"rgba to 565", {255, 255, 255, 0}, PixelFormat::RGBA8888, PixelFormat::MTL_B5G6R5, {0xFF, 0xFF}},
        {"trailing partial pixel dropped", {1, 2, 3, 4, 5, 6}, PixelFormat::RGBA8888, PixelFormat::A8, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted result = convert(c.source, c.from, c.to);
        EXPECT_EQ(result.format, c.to);
        EXPECT_FALSE(result.sameBuffer);
        EXPECT_EQ(result.bytes, c.expected);
    }
}

TEST(PixelConversion, PairsNeedingNoWorkOrUnsupportedHandBackTheSource)
{
    struct Passthrough {
        PixelFormat from;
        PixelFormat to;
        // The target format when the bytes can serve as they are, otherwise the source format,
        // which tells the caller that no conversion took place. I8 to A8 reports A8, while A8 to
        // I8 stays A8.
        PixelFormat reported;
    };
    const Passthrough cases[] = {
        {PixelFormat::RGBA8888, PixelFormat::AUTO, PixelFormat::RGBA8888},
        {PixelFormat::I8, PixelFormat::I8, PixelFormat::I8},
        {PixelFormat::I8, PixelFormat::A8, PixelFormat::A8},
        {PixelFormat::A8, PixelFormat::I8, PixelFormat::A8},
        {PixelFormat::RGB565, PixelFormat::MTL_B5G6R5, PixelFormat::MTL_B5G6R5},
        {PixelFormat::RGBA4444, PixelFormat::MTL_ABGR4, PixelFormat::MTL_ABGR4},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888, PixelFormat::RGBA8888},
        {PixelFormat::RGB565, PixelFormat::RGBA4444, PixelFormat::RGB565},
        {PixelFormat::PVRTC4, PixelFormat::RGBA8888, PixelFormat::PVRTC4},
    };
    for (const Passthrough& c : cases) {
        // Packs both enum values into one number to identify the failing pair: 3 and 12 show as
        // 312.
        SCOPED_TRACE(static_cast<int>(c.from) * 100 + static_cast<int>(c.to));
        const Converted result = convert({1, 2, 3, 4}, c.from, c.to);
        EXPECT_EQ(result.format, c.reported);
        EXPECT_TRUE(result.sameBuffer);
        EXPECT_EQ(result.bytes, (Bytes{1, 2, 3, 4}));
    }
}

TEST(PixelConversion, EmptySourceOfASupportedPairIsAnEmptyResultInTheTarget)
{
    // With no pixels to convert, the target format is still reported, unlike the unsupported pairs
    // above.
    const Converted result = convert({}, PixelFormat::RGB888, PixelFormat::RGBA8888);
    EXPECT_EQ(result.format, PixelFormat::RGBA8888);
    EXPECT_TRUE(result.bytes.empty());
}
