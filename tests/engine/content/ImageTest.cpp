/*
 * Feeds the image loader small files encoded in memory and compares the decoded format, size and
 * bytes with values worked out by hand. It covers format detection, PNG, JPEG, WebP and TGA
 * decoding, gzip wrapping, alpha premultiplication, raw pixels and shrinking. Broken or
 * unsupported input must make the load return false, and a refused shrink must leave the picture
 * unchanged. Tests decode either through the fixture, which keeps the image and its result until
 * TearDown, or into a local Image when they need several.
 */
#include <cstring>

#include <png.h>

#include "engine/content/Image.h"
#include "engine/platform/PixelPages.h"
#include "tests/engine/content/ContentTestSupport.h"

using engine::Image;
using engine::backend::PixelFormat;
using namespace engine::test;

namespace {

class ImageTest : public ContentTest {
protected:
    // Keeps the image even if loading fails, so a test can still ask what file type was detected.
    // The fixture holds a single image, so call this once per test: a second call would replace
    // the pointer without releasing the first image.
    Image* decode(const Bytes& bytes)
    {
        image = new Image();
        ok = image->initWithImageData(bytes.data(), int64_t(bytes.size()));
        return image;
    }
    void TearDown() override
    {
        // A test may release the image itself, provided it then sets the pointer to null.
        if (image != nullptr) {
            image->release();
        }
        ContentTest::TearDown();
    }
    Bytes pixels() const { return Bytes(image->getData(), image->getData() + image->getDataLen()); }

    Image* image = nullptr;
    bool ok = false;
};

// Pads the prefix with zeros up to the given length, which lets a test meet a minimum file size
// without a real body.
Bytes withPrefix(std::initializer_list<unsigned char> prefix, std::size_t length)
{
    Bytes bytes(prefix);
    bytes.resize(length, 0);
    return bytes;
}

}  // namespace

TEST(ImageDetection, MagicBytesNeedTheirMinimumLength)
{
    const unsigned char png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    Bytes riff = withPrefix({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 13);
    Bytes pvr = Bytes(52, 0);
    // The older PVR header has its tag at bytes 44 to 47. The 51-byte case below therefore still
    // contains the whole tag and is refused for its length alone.
    std::memcpy(pvr.data() + 44, "PVR!", 4);
    struct Case {
        const char* name;
        Bytes bytes;
        Image::Format expected;
    };
    // The limits are tested from both sides: PNG needs 9 bytes, JPEG 5, WebP 13 and PVR 52, each
    // one case above a refused one that is a byte shorter with its magic intact. DDS and KTX are
    // recognised from their first three and four bytes, with nothing after them.
    const Case cases[] = {
        {"png of 9 bytes", Bytes(png, png + 9), Image::Format::PNG},
        {"png of 8 bytes", Bytes(png, png + 8), Image::Format::UNKNOWN},
        {"jpeg of 5 bytes", {0xFF, 0xD8, 0xFF, 0xE0, 0}, Image::Format::JPG},
        {"jpeg of 4 bytes", {0xFF, 0xD8, 0xFF, 0xE0}, Image::Format::UNKNOWN},
        {"webp of 13 bytes", riff, Image::Format::WEBP},
        {"webp of 12 bytes", Bytes(riff.begin(), riff.begin() + 12), Image::Format::UNKNOWN},
        {"pvr of 52 bytes", pvr, Image::Format::PVR},
        {"pvr of 51 bytes", Bytes(pvr.begin(), pvr.begin() + 51), Image::Format::UNKNOWN},
        {"pvr3 magic", withPrefix({0x50, 0x56, 0x52, 0x03}, 52), Image::Format::PVR},
        {"pkm", {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 32, 0, 32, 0, 30, 0, 30}, Image::Format::ETC},
        {"short pkm", {'P', 'K', 'M', ' ', '1', '0'}, Image::Format::UNKNOWN},
        {"dds", {'D', 'D', 'S'}, Image::Format::S3TC},
        {"ktx", {0xAB, 'K', 'T', 'X'}, Image::Format::ATITC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), int64_t(c.bytes.size())), c.expected);
    }
}

TEST_F(ImageTest, TruncatedPngSignatureFailsInsideTheDecoder)
{
    const Bytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0};
    decode(bytes);
    EXPECT_FALSE(ok);
    // The type is already PNG although loading failed, which shows that detection accepted these 9
    // bytes and the decoder then gave up.
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
}

TEST_F(ImageTest, PalettePngWithTransparencyBecomesPremultipliedRgba)
{
    // Two palette entries of three bytes each, used by pixels 0 and 1 with alphas 128 and 255. For
    // the first, 200 x 128 / 255 is 100.4 and is stored as 100; 100 and 50 become 50 and 25 the
    // same way. The opaque second entry keeps its colour.
    const Bytes palette = {200, 100, 50, 10, 20, 30};
    const Bytes encoded = encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, palette, {128, 255});
    decode(encoded);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_EQ(pixels(), (Bytes{100, 50, 25, 128, 10, 20, 30, 255}));
}

TEST_F(ImageTest, PngColourTypesGiveTheirFormats)
{
    struct Case {
        const char* name;
        int colorType;
        int bitDepth;
        Bytes source;
        PixelFormat format;
        Bytes expected;
        bool premultiplied;
    };
    // The one-bit row packs its pixels from the top bit down, so 0x80 is a 1 and a 0, widened to
    // 255 and 0. The 16-bit row has two bytes per channel, high byte first, and only the high
    // bytes 1, 3, 5 and so on survive. Grey with alpha is not premultiplied on loading, unlike
    // RGBA.
    const Case cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {7, 9}, PixelFormat::I8, {7, 9}, false},
        {"grey of one bit is widened", PNG_COLOR_TYPE_GRAY, 1, {0x80}, PixelFormat::I8, {255, 0}, false},
        {"grey with alpha stays straight", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 100, 255, 0},
         PixelFormat::AI88, {200, 100, 255, 0}, false},
        {"16-bit rgb is stripped", PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         PixelFormat::RGB888, {1, 3, 5, 7, 9, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes encoded = encodePng(2, 1, c.colorType, c.bitDepth, c.source);
        Image decoded;
        ASSERT_TRUE(decoded.initWithImageData(encoded.data(), int64_t(encoded.size())));
        EXPECT_EQ(decoded.getPixelFormat(), c.format);
        EXPECT_EQ(decoded.hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(Bytes(decoded.getData(), decoded.getData() + decoded.getDataLen()), c.expected);
    }
}

// Grey art may be stored either way: every grey at every alpha, premultiplied, must give the
// colour bytes of the RGBA file, or the two would draw differently.
TEST_F(ImageTest, GreyWithAlphaPremultipliesAsItsRgbaFormDoes)
{
    Bytes greyAlpha;
    Bytes rgba;
    for (int alpha = 0; alpha < 256; ++alpha) {
        for (int grey : {0, 1, 77, 128, 254, 255}) {
            greyAlpha.insert(greyAlpha.end(), {uint8_t(grey), uint8_t(alpha)});
            rgba.insert(rgba.end(), {uint8_t(grey), uint8_t(grey), uint8_t(grey), uint8_t(alpha)});
        }
    }
    // Each row holds one alpha and each column one grey, so a failing pixel number can be read
    // back: pixel 770 is 128 x 6 + 2, alpha 128 with grey 77.
    const Bytes greyFile = encodePng(6, 256, PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyAlpha);
    const Bytes rgbaFile = encodePng(6, 256, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    Image grey;
    Image colour;
    ASSERT_TRUE(grey.initWithImageData(greyFile.data(), int64_t(greyFile.size())));
    ASSERT_TRUE(colour.initWithImageData(rgbaFile.data(), int64_t(rgbaFile.size())));
    ASSERT_EQ(grey.getPixelFormat(), PixelFormat::AI88);
    // Makes sure the grey file was loaded unmultiplied, so that the call below does the only
    // multiplication. The RGBA file has already been premultiplied by its load.
    ASSERT_EQ(Bytes(grey.getData(), grey.getData() + grey.getDataLen()), greyAlpha);
    grey.premultiplyAlpha();
    EXPECT_TRUE(grey.hasPremultipliedAlpha());
    // Two bytes per pixel against four, so equal pixel counts mean exactly double the length.
    ASSERT_EQ(grey.getDataLen() * 2, colour.getDataLen());
    for (int64_t i = 0; i < grey.getDataLen() / 2; ++i) {
        const unsigned char* g = grey.getData() + i * 2;
        const unsigned char* c = colour.getData() + i * 4;
        // The RGBA source has equal red, green and blue, so comparing red is enough; the alpha
        // must pass through both paths unchanged.
        ASSERT_EQ(g[0], c[0]) << "pixel " << i;
        ASSERT_EQ(g[1], c[3]) << "pixel " << i;
    }
}

TEST_F(ImageTest, GzipWrappedPngDecodesLikeThePlainOne)
{
    const Bytes plain = encodePng(2, 2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    decode(gzipWrap(plain));
    ASSERT_TRUE(ok);
    // The type reported is that of the content, so detection has to look at the unpacked bytes and
    // not at the gzip header.
    EXPECT_EQ(image->getFileType(), Image::Format::PNG);
    EXPECT_EQ(pixels(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(ImageTest, CorruptPngBodyFailsCleanly)
{
    Bytes encoded = encodePng(4, 4, PNG_COLOR_TYPE_RGB, 8, Bytes(48, 90));
    // Cuts off the closing 12-byte IEND chunk and the 8 bytes before it. The signature and header
    // stay whole, so decoding starts and fails only in the body.
    encoded.resize(encoded.size() - 20);
    decode(encoded);
    EXPECT_FALSE(ok);
}

TEST_F(ImageTest, JpegGreyAndColour)
{
    const Bytes grey = encodeJpeg(8, 8, 1, Bytes(64, 128));
    decode(grey);
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::I8);
    EXPECT_EQ(image->getDataLen(), 64);
    // JPEG is lossy, so the value may differ slightly; the length of 64 just above is exact and
    // shows rows stored without padding.
    EXPECT_NEAR(image->getData()[10], 128, 2);

    Image colour;
    const Bytes rgb = encodeJpeg(8, 4, 3, Bytes(96, 200));
    ASSERT_TRUE(colour.initWithImageData(rgb.data(), int64_t(rgb.size())));
    EXPECT_EQ(colour.getPixelFormat(), PixelFormat::RGB888);
    EXPECT_EQ(colour.getWidth(), 8);
    EXPECT_EQ(colour.getHeight(), 4);
    EXPECT_EQ(colour.getDataLen(), 96);
}

TEST_F(ImageTest, BrokenJpegReturnsFalseThroughTheErrorExit)
{
    Bytes encoded = encodeJpeg(16, 16, 3, Bytes(768, 50));
    // Keep the start of the header, break the rest.
    for (std::size_t i = 20; i < encoded.size(); ++i) {
        encoded[i] = 0xFF;
    }
    decode(encoded);
    EXPECT_FALSE(ok);
}

TEST_F(ImageTest, WebpWithAlphaIsPremultipliedWithoutIsPlainRgb)
{
    decode(encodeWebp(1, 1, true, {200, 100, 50, 128}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    const Bytes premultiplied = pixels();
    // Premultiplying 200 and 100 by 128 / 255 gives 100.4 and 50.2; the tolerance of 1 leaves the
    // rounding open, while alpha must be exact.
    EXPECT_NEAR(premultiplied[0], 100, 1);
    EXPECT_NEAR(premultiplied[1], 50, 1);
    EXPECT_EQ(premultiplied[3], 128);

    Image opaque;
    const Bytes rgb = encodeWebp(1, 1, false, {200, 100, 50});
    ASSERT_TRUE(opaque.initWithImageData(rgb.data(), int64_t(rgb.size())));
    EXPECT_EQ(opaque.getPixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(opaque.hasPremultipliedAlpha());
    EXPECT_EQ(Bytes(opaque.getData(), opaque.getData() + 3), (Bytes{200, 100, 50}));
}

TEST_F(ImageTest, PremultiplyTable)
{
    struct Case {
        Bytes in;
        Bytes out;
    };
    // Alpha 128 roughly halves each colour, alpha 255 must change nothing at all, and alpha 0 must
    // clear the colour completely.
    const Case cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Image raw;
        // The last argument declares the pixels as not yet premultiplied, so the next call has
        // work to do.
        ASSERT_TRUE(raw.initWithRawData(c.in.data(), 4, 1, 1, 8, false));
        raw.premultiplyAlpha();
        EXPECT_TRUE(raw.hasPremultipliedAlpha());
        EXPECT_EQ(Bytes(raw.getData(), raw.getData() + 4), c.out);
    }
}

TEST_F(ImageTest, RawDataShorterThanItsSizeIsRefused)
{
    const Bytes four(4, 1);
    Image raw;
    // 2 x 2 pixels of four bytes need 16 bytes, but only 4 are given.
    EXPECT_FALSE(raw.initWithRawData(four.data(), 4, 2, 2, 8, false));
    // A width of 0 would need no bytes, yet it is refused too.
    EXPECT_FALSE(raw.initWithRawData(four.data(), 4, 0, 1, 8, false));
}

namespace {

// Builds an uncompressed TGA: an 18-byte header followed by the pixels. Byte 2 is the image type,
// bytes 12 to 15 hold width and height with the low byte first, and byte 16 is the bits per pixel.
// The rest stays zero, meaning no id text and no colour map, so the pixels begin right after the
// header.
Bytes tga(uint8_t type, uint8_t depth, const Bytes& pixels, uint16_t width = 1, uint16_t height = 1)
{
    Bytes bytes(18, 0);
    bytes[2] = type;
    bytes[12] = uint8_t(width);
    bytes[13] = uint8_t(width >> 8);
    bytes[14] = uint8_t(height);
    bytes[15] = uint8_t(height >> 8);
    bytes[16] = depth;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

}  // namespace

TEST_F(ImageTest, SixteenBitTgaMovesItsAlphaBitToTheBottom)
{
    // A1R5G5B5 word 0xFC00: alpha set, red full, green and blue zero.
    decode(tga(2, 16, {0x00, 0xFC}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(image->getFileType(), Image::Format::TGA);
    EXPECT_EQ(image->getPixelFormat(), PixelFormat::RGB5A1);
    // R5 31 in bits 15-11, alpha in bit 0.
    EXPECT_EQ(pixels(), (Bytes{0x01, 0xF8}));

    Image transparentBlue;
    const Bytes blue = tga(2, 16, {0x1F, 0x00});
    ASSERT_TRUE(transparentBlue.initWithImageData(blue.data(), int64_t(blue.size())));
    // Blue 31 with alpha clear is 0x001F; moved up one bit it is 0x003E, and bit 0 stays 0.
    EXPECT_EQ(Bytes(transparentBlue.getData(), transparentBlue.getData() + 2), (Bytes{0x3E, 0x00}));
}

TEST_F(ImageTest, TgaDepthsAndTypes)
{
    struct Case {
        uint8_t type;
        uint8_t depth;
        bool accepted;
        PixelFormat format;
    };
    // Type 2 is true colour and type 3 is grey. Eight-bit true colour and 16-bit grey are refused,
    // and the format given in those rows is not compared.
    const Case cases[] = {
        {2, 32, true, PixelFormat::RGBA8888},
        {2, 24, true, PixelFormat::RGB888},
        {3, 8, true, PixelFormat::I8},
        {2, 8, false, PixelFormat::NONE},
        {3, 16, false, PixelFormat::NONE},
    };
    for (const Case& c : cases) {
        // The trace number combines both values: 232 is type 2 at depth 32, 316 is type 3 at depth
        // 16.
        SCOPED_TRACE(int(c.type) * 100 + c.depth);
        const Bytes bytes = tga(c.type, c.depth, Bytes(c.depth / 8, 0x40));
        Image decoded;
        EXPECT_EQ(decoded.initWithImageData(bytes.data(), int64_t(bytes.size())), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(decoded.getPixelFormat(), c.format);
        }
    }
}

// Every pixel of a shrunk picture is the mean of the area it covers, whole and partial pixels
// alike; the picture still reports its file's size, which a sheet's frames are measured in.
TEST_F(ImageTest, ShrinkingAveragesTheAreaEachPixelCovers)
{
    struct Case {
        const char* name;
        int colorType;
        int width;
        int height;
        Bytes source;
        float factor;
        int toWidth;
        int toHeight;
        Bytes expected;
    };
    // Means are rounded to the nearest value: the first grey block is (0 + 100 + 200 + 255) / 4 =
    // 138.75, stored as 139, and the blue mean of 127.5 becomes 128. In the 3 x 1 case the width
    // 1.5 rounds up to 2, so each result pixel covers 1.5 source pixels: (0 + 90 / 2) / 1.5 = 30
    // and (90 / 2 + 180) / 1.5 = 150.
    const Case cases[] = {
        {"grey halved", PNG_COLOR_TYPE_GRAY, 4, 2, {0, 100, 10, 20, 200, 255, 30, 41}, 0.5f, 2, 1, {139, 25}},
        {"rgb halved, channels apart", PNG_COLOR_TYPE_RGB, 2, 2, {0, 10, 255, 100, 10, 255, 200, 10, 0, 100, 11, 0},
         0.5f, 1, 1, {100, 10, 128}},
        {"an odd side rounds up, the edge pixel covering less", PNG_COLOR_TYPE_GRAY, 3, 1, {0, 90, 180}, 0.5f, 2, 1,
         {30, 150}},
        {"a quarter", PNG_COLOR_TYPE_GRAY, 4, 4, Bytes(16, 64), 0.25f, 1, 1, {64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes encoded = encodePng(c.width, c.height, c.colorType, 8, c.source);
        Image picture;
        ASSERT_TRUE(picture.initWithImageData(encoded.data(), int64_t(encoded.size())));
        ASSERT_TRUE(picture.shrink(c.factor));
        EXPECT_EQ(picture.getWidth(), c.toWidth);
        EXPECT_EQ(picture.getHeight(), c.toHeight);
        // The source size stays that of the file, so frame rectangles measured in file pixels keep
        // their meaning after a shrink.
        EXPECT_EQ(picture.getSourceWidth(), c.width);
        EXPECT_EQ(picture.getSourceHeight(), c.height);
        EXPECT_EQ(Bytes(picture.getData(), picture.getData() + picture.getDataLen()), c.expected);
    }
}

TEST_F(ImageTest, ShrinkingLeavesWhatItCannotShrinkAsItWas)
{
    const Bytes grey = encodePng(2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4});
    // Only a factor above 0 and below 1 shrinks; 1 itself counts as nothing to do and returns
    // false like the others.
    for (float factor : {1.0f, 0.0f, -0.5f, 2.0f}) {
        SCOPED_TRACE(factor);
        Image picture;
        ASSERT_TRUE(picture.initWithImageData(grey.data(), int64_t(grey.size())));
        EXPECT_FALSE(picture.shrink(factor));
        EXPECT_EQ(picture.getWidth(), 2);
        EXPECT_EQ(Bytes(picture.getData(), picture.getData() + 4), (Bytes{1, 2, 3, 4}));
    }
    // Sixteen-bit pixels have no bytes of their own to average.
    decode(tga(2, 16, {0x00, 0xFC, 0x00, 0xFC}, 2, 1));
    ASSERT_TRUE(ok);
    EXPECT_FALSE(image->shrink(0.5f));
    EXPECT_EQ(image->getWidth(), 2);
}

// A large picture a loader thread decodes lives in pages of its own: it decodes, shrinks and
// goes like any other.
TEST_F(ImageTest, LargePicturesDecodeAndShrinkInTheirOwnPages)
{
    // The setting belongs to the thread and has to be in place before decoding, when the pixel
    // memory is obtained.
    engine::PixelPages::useOwnPagesOnThisThread(true);
    const int side = 600;
    Bytes source(std::size_t(side) * side * 4);
    // Alpha is 255 throughout, so premultiplying on load changes nothing and the decoded bytes can
    // be compared with the source directly. The colour counts pixels modulo 251, which does not
    // divide the side of 600, so neighbouring rows differ and a misplaced row would show.
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : (i / 4) % 251);
    const Bytes encoded = encodePng(side, side, PNG_COLOR_TYPE_RGB_ALPHA, 8, source);
    decode(encoded);
    ASSERT_TRUE(ok);
    ASSERT_EQ(image->getDataLen(), int64_t(source.size()));
    EXPECT_EQ(pixels(), source);
    ASSERT_TRUE(image->shrink(0.5f));
    EXPECT_EQ(image->getWidth(), side / 2);
    const unsigned char* first = image->getData();
    // The first result pixel is the mean of the first two pixels of the first two rows.
    const int expected = (0 + 1 + side % 251 + (side + 1) % 251 + 2) / 4;
    EXPECT_EQ(first[0], expected);
    EXPECT_EQ(first[3], 255);
    // Released here, while the thread setting is still on, and set to null so that TearDown does
    // not release it again. The setting is then switched off, because later tests run on the same
    // thread.
    image->release();
    image = nullptr;
    engine::PixelPages::useOwnPagesOnThisThread(false);
}
