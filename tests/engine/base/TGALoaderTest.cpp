/*
 * Feeds the TGA loader files built in memory and checks the status, the pixel bytes and the row
 * order it produces. A helper writes the 18-byte header, the tests append pixel data or packets,
 * and the returned image is owned by a smart pointer. Apart from a null buffer, refused input
 * still yields an image object, which carries a status and no pixels. Callers therefore have to
 * look at the status before they touch the data.
 */
#include "engine/base/TGALoader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// Images go back through the loader's own destroy function, since plain delete would not be a
// match for how it allocates them.
struct TgaDeleter {
    void operator()(ImageTGA* image) const { tgaDestroy(image); }
};
using TgaPtr = std::unique_ptr<ImageTGA, TgaDeleter>;

// Width and height are stored low byte first, so 30000 (0x7530) becomes 0x30, 0x75. A height of -2
// is stored as FE FF, which the loader has to read as a signed value to refuse it.
Bytes header(unsigned type, int width, int height, unsigned depth, unsigned descriptor = 0)
{
    Bytes h(18, 0);
    h[2] = static_cast<unsigned char>(type);
    h[12] = static_cast<unsigned char>(width);
    h[13] = static_cast<unsigned char>(width >> 8);
    h[14] = static_cast<unsigned char>(height);
    h[15] = static_cast<unsigned char>(height >> 8);
    h[16] = static_cast<unsigned char>(depth);
    h[17] = static_cast<unsigned char>(descriptor);
    return h;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Callers often pass a temporary buffer that is gone once the image is returned, so the image must
// hold its own copy of the pixels.
TgaPtr load(const Bytes& bytes)
{
    return TgaPtr(tgaLoadBuffer(bytes.data(), bytes.size()));
}

// Four blue-green-red pixels as stored, bottom row first: (1,2,3) (4,5,6) / (7,8,9) (10,11,12).
const Bytes kPixels24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(TGALoaderTest, RefusesBadInputWithItsStatus)
{
    struct Case {
        const char* name;
        Bytes buffer;
        std::int32_t status;
    };
    Bytes withLongId = concat(header(2, 2, 2, 24), kPixels24);
    withLongId[0] = 200;  // the identification field would run past the end
    // A 2 x 2 image at 24 bits needs 12 bytes, so 11 are too few. In the run-length cases 0x81
    // announces two pixels where four are needed, and 0x83 announces a run but no pixel follows.
    const Case cases[] = {
        {"17 bytes", Bytes(17, 0), TgaMemoryError},
        {"indexed", concat(header(1, 2, 2, 8), Bytes(4, 0)), TgaIndexedColor},
        {"type 11", concat(header(11, 2, 2, 8), Bytes(4, 0)), TgaUnsupportedType},
        {"depth 15", concat(header(2, 2, 2, 15), Bytes(8, 0)), TgaUnsupportedType},
        {"depth 64", concat(header(2, 1, 1, 64), Bytes(8, 0)), TgaUnsupportedType},
        {"width 0", header(2, 0, 2, 24), TgaUnsupportedType},
        {"negative height", concat(header(2, 2, -2, 24), kPixels24), TgaUnsupportedType},
        {"pixels short", concat(header(2, 2, 2, 24), Bytes(11, 0)), TgaReadError},
        {"identification field past the end", withLongId, TgaReadError},
        {"run-length data ends early", concat(header(10, 4, 1, 24), {0x81, 1, 2, 3}), TgaReadError},
        {"run-length packet header only", concat(header(10, 4, 1, 24), {0x83}), TgaReadError},
        // Five bytes cannot make 900 million pixels: refused before anything is allocated.
        {"run-length claims gigabytes", concat(header(10, 30000, 30000, 32), {0xFF, 1, 2, 3, 4}),
         TgaReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaPtr image = load(c.buffer);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->status, c.status);
        EXPECT_EQ(image->imageData, nullptr);
    }
    EXPECT_EQ(tgaLoadBuffer(nullptr, 100), nullptr);
}

TEST(TGALoaderTest, TrueColourRowsAndChannels)
{
    struct Case {
        unsigned descriptor;
        Bytes expected;
    };
    // Descriptor bit 0x20 says the rows are stored top first. They are then reversed, so the
    // output has the bottom row first in both cases, and blue and red are swapped to give red,
    // green, blue.
    const Case cases[] = {
        {0x00, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}},
        {0x20, {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptor);
        TgaPtr image = load(concat(header(2, 2, 2, 24, c.descriptor), kPixels24));
        ASSERT_EQ(image->status, TgaOk);
        EXPECT_EQ(image->flipped, 0);
        EXPECT_EQ(Bytes(image->imageData, image->imageData + 12), c.expected);
    }
}

TEST(TGALoaderTest, SkipsIdentificationFieldAndColourMap)
{
    Bytes h = header(2, 2, 2, 24);
    h[0] = 3;   // three identification bytes
    h[1] = 1;   // a colour map of two 24-bit entries
    h[5] = 2;
    h[7] = 24;
    // The filler is the 3 identification bytes plus 2 map entries of 3 bytes each. Skipping too
    // few of them would bring 0xEE into the pixels.
    const Bytes file = concat(concat(h, Bytes(3 + 6, 0xEE)), kPixels24);
    TgaPtr image = load(file);
    ASSERT_EQ(image->status, TgaOk);
    EXPECT_EQ(Bytes(image->imageData, image->imageData + 12),
              (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TEST(TGALoaderTest, RunLengthPackets)
{
    struct Case {
        const char* name;
        int width;
        unsigned depth;
        Bytes data;
        Bytes expected;
    };
    // A set high bit marks a run, a clear one raw pixels, and the low seven bits hold the count
    // minus one: 0x83 is a run of 4, 0x00 one raw pixel. At 32 bits the fourth byte stays in place
    // while blue and red swap; 8 and 16-bit pixels are copied as they are.
    const Case cases[] = {
        {"one run of four", 4, 24, {0x83, 1, 2, 3}, {3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"raw then run", 3, 32, {0x00, 1, 2, 3, 4, 0x81, 5, 6, 7, 8},
         {3, 2, 1, 4, 7, 6, 5, 8, 7, 6, 5, 8}},
        // The run claims 128 pixels; only the two the image holds are written.
        {"run longer than the image", 2, 8, {0xFF, 9}, {9, 9}},
        {"raw packet longer than the image", 2, 16, {0x7F, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgaPtr image = load(concat(header(10, c.width, 1, c.depth), c.data));
        ASSERT_EQ(image->status, TgaOk);
        // The expected size equals width times bytes per pixel, so the whole single-row image is
        // compared.
        EXPECT_EQ(Bytes(image->imageData, image->imageData + c.expected.size()), c.expected);
    }
}

}  // namespace
}  // namespace engine
