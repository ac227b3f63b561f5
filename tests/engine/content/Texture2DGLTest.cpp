// Decoded images uploaded through a real (headless) GL ES device and read back.
#include <png.h>

#include "engine/base/Configuration.h"
#include "engine/base/ETC1Decoder.h"
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

// Ties the engine's Configuration to the fixture's GL device. The device has to exist before its
// features are gathered, and the Configuration goes before the device does, so each test gathers
// the features afresh.
class Texture2DGLTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        ASSERT_NE(device->getDeviceInfo(), nullptr);
        Configuration::getInstance()->gatherDeviceInfo();
    }
    void TearDown() override
    {
        Configuration::destroyInstance();
        GLTestFixture::TearDown();
    }
    // Returns the bytes of the backend texture, as stored on the device, not the image they were
    // uploaded from.
    static std::vector<uint8_t> readBack(Texture2D* texture)
    {
        return readTextureBytes(texture->getBackendTexture());
    }
};

TEST_F(Texture2DGLTest, DecodedPngsReadBackAsTheirPixels)
{
    struct Case {
        const char* name;
        Bytes file;
        std::vector<uint8_t> expected;
    };
    // The first palette entry has alpha 128, so its colours are scaled by 128 / 255: 200, 100, 50
    // become 100, 50, 25. The second is opaque and stays as it is. Grey pixels repeat their value
    // in three channels and get alpha 255.
    const Case cases[] = {
        {"palette with transparency, premultiplied",
         encodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {200, 100, 50, 10, 20, 30}, {128, 255}),
         {100, 50, 25, 128, 10, 20, 30, 255}},
        {"grey widened to rgba", encodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {10, 200}),
         {10, 10, 10, 255, 200, 200, 200, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Image image;
        ASSERT_TRUE(image.initWithImageData(c.file.data(), int64_t(c.file.size())));
        auto* texture = keep(new Texture2D());
        ASSERT_TRUE(texture->initWithImage(&image));
        EXPECT_EQ(texture->getPixelFormat(), backend::PixelFormat::RGBA8888);
        EXPECT_EQ(readBack(texture), c.expected);
    }
}

// A shrunk picture's texture holds the smaller pixels and measures the file's, so texture
// coordinates made from a sheet's frames still reach the same places.
TEST_F(Texture2DGLTest, AShrunkPictureHoldsItsSmallerPixelsAndMeasuresItsFile)
{
    // Halving averages each 2 x 2 block and rounds: (0 + 100 + 200 + 255) / 4 = 138.75 gives 139,
    // and (10 + 20 + 30 + 41) / 4 = 25.25 gives 25.
    const Bytes file = encodePng(4, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 100, 10, 20, 200, 255, 30, 41});
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(file.data(), int64_t(file.size())));
    ASSERT_TRUE(image.shrink(0.5f));
    auto* texture = keep(new Texture2D());
    ASSERT_TRUE(texture->initWithImage(&image));
    EXPECT_EQ(texture->getBackendTexture()->getWidth(), 2u);
    EXPECT_EQ(texture->getBackendTexture()->getHeight(), 1u);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getContentSizeInPixels(), Size(4, 2));
    EXPECT_EQ(readBack(texture), (std::vector<uint8_t>{139, 139, 139, 255, 25, 25, 25, 255}));
}

// The GL device cannot sample S3TC, ATC or PVRTC, so the readers decode those files to
// RGBA8888 in software and the texture holds exactly those pixels.
TEST_F(Texture2DGLTest, CompressedFilesTheDeviceCannotSampleAreDecodedInSoftware)
{
    const Configuration* config = Configuration::getInstance();
    // These are preconditions. On a device that samples one of these formats the software path
    // under test might not be taken.
    ASSERT_FALSE(config->supportsS3TC());
    ASSERT_FALSE(config->supportsATITC());
    ASSERT_FALSE(config->supportsPVRTC());

    // One 4 x 4 block each, every pixel taking colour 0: red.
    Bytes dxt1 = dds("DXT1", 4, 4, 1, 8);
    // The block follows the 128-byte DDS header. Its first word holds both end colours, colour 0
    // in the low half as 5-6-5 bits, so 0xF800 is full red. The second word holds the pixel
    // indices, and zero picks colour 0 everywhere.
    putLE32(dxt1, 128, 0xF800);
    putLE32(dxt1, 132, 0);
    Bytes atc = ktx(0x8C92, 4, 4, 1, 0, 8);
    // The KTX block starts after a 64-byte header and a 4-byte size. Colour 0 has 5 bits per
    // channel here, so full red is 0x7C00.
    putLE32(atc, 68, 0x7C00);
    putLE32(atc, 72, 0);
    struct Case {
        const char* name;
        Bytes file;
        engine::Image::Format type;
        // Set for the files whose block was filled with red above. The PVRTC file is compared with
        // its decoded image but not with a known colour.
        bool red;
    };
    const Case cases[] = {
        {"DDS DXT1", dxt1, engine::Image::Format::S3TC, true},
        {"KTX ATC", atc, engine::Image::Format::ATITC, true},
        {"PVR PVRTC 4 bpp", pvr2(0x19, 8, 8, 32, 32), engine::Image::Format::PVR, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Image image;
        ASSERT_TRUE(image.initWithImageData(c.file.data(), int64_t(c.file.size())));
        EXPECT_EQ(image.getFileType(), c.type);
        ASSERT_EQ(image.getPixelFormat(), backend::PixelFormat::RGBA8888);
        auto* texture = keep(new Texture2D());
        ASSERT_TRUE(texture->initWithImage(&image));
        EXPECT_EQ(texture->getPixelFormat(), backend::PixelFormat::RGBA8888);
        const std::vector<uint8_t> pixels = readBack(texture);
        const std::size_t size = std::size_t(image.getWidth()) * image.getHeight() * 4;
        ASSERT_EQ(pixels.size(), size);
        // This shows that the upload changed nothing. It cannot tell whether the decoder was
        // right, which is what the red check below adds.
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.getData()));
        if (c.red) {
            // Five bits of red widen to 248 when shifted and to 255 when the high bits are
            // repeated, and either is accepted.
            EXPECT_GE(pixels[0], 248);
            EXPECT_EQ(pixels[1], 0);
            EXPECT_EQ(pixels[2], 0);
            EXPECT_EQ(pixels[3], 255);
        }
    }
}

// ETC1 is kept compressed for the GPU, which must show what the software decoder would.
TEST_F(Texture2DGLTest, EtcFilesStayCompressedAndSampleAsTheSoftwareDecodeSays)
{
    ASSERT_TRUE(Configuration::getInstance()->supportsETC1());
    // One block in individual mode (the difference bit clear), which ETC2 reads as ETC1 does.
    const Bytes block = {0x9A, 0x3C, 0x51, 0x74, 0x0F, 0xF0, 0x5A, 0xA5};
    // The PKM header stores its sizes as big-endian byte pairs: padded width and height, then the
    // real ones, all 4 here. The compressed block follows directly.
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 4, 0, 4};
    pkm.insert(pkm.end(), block.begin(), block.end());
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(pkm.data(), int64_t(pkm.size())));
    ASSERT_EQ(image.getPixelFormat(), backend::PixelFormat::ETC);
    auto* texture = keep(new Texture2D());
    ASSERT_TRUE(texture->initWithImage(&image));
    EXPECT_EQ(texture->getPixelFormat(), backend::PixelFormat::ETC);
    // Without filtering each pixel takes a single texel, so the drawn colours can be compared
    // exactly with the decoded ones.
    texture->setAliasTexParameters();

    unsigned char expected[4 * 4 * 3];
    // Decodes to 3 bytes per pixel with rows of 4 * 3 = 12 bytes. A result of 0 means success.
    ASSERT_EQ(decodeEtc1Image(block.data(), block.size(), expected, 4, 4, 3, 12), 0);
    // The drawable matches the block's size and the quad fills it, so each of the sixteen texels
    // lands on one pixel.
    device->resizeDrawable(4, 4);
    commandBuffer->beginFrame();
    const backend::RenderPassDescriptor pass = clearPass(0.0f, 0.0f, 0.0f, 0.0f);
    commandBuffer->beginRenderPass(pass);
    draw(pass, textureProgramState(texture->getBackendTexture()), texturedQuad(-1, -1, 1, 1));
    const Image drawn = readDrawable();
    commandBuffer->endRenderPass();
    commandBuffer->endFrame();
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const unsigned char* rgb = expected + (y * 4 + x) * 3;
            // The format carries no alpha, so the GPU reports every texel as opaque and 255 is
            // added to the decoder's three bytes.
            EXPECT_EQ(drawn.at(x, y), (Pixel{rgb[0], rgb[1], rgb[2], 255})) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace engine::test
