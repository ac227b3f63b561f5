// Decoded images uploaded through a real (headless) GL ES device and read back.
#include <png.h>

#include "engine/base/Configuration.h"
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

class Texture2DGLTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        GLTestFixture::SetUp();
        ASSERT_NE(device->getDeviceInfo(), nullptr);
        Configuration::getInstance()->gatherDeviceInfo(*device->getDeviceInfo());
    }
    void TearDown() override
    {
        Configuration::destroyInstance();
        GLTestFixture::TearDown();
    }
    static std::vector<uint8_t> readBack(Texture2D* texture)
    {
        std::vector<uint8_t> bytes;
        backend::TextureBackend* backendTexture = texture->getBackendTexture();
        const std::size_t size = std::size_t(texture->getPixelsWide()) * texture->getPixelsHigh() * 4;
        backendTexture->getBytes(0, 0, std::size_t(texture->getPixelsWide()),
                                 std::size_t(texture->getPixelsHigh()), true,
                                 [&](const unsigned char* pixels, std::size_t, std::size_t) {
                                     if (pixels)
                                         bytes.assign(pixels, pixels + size);
                                 });
        return bytes;
    }
};

TEST_F(Texture2DGLTest, DecodedPngsReadBackAsTheirPixels)
{
    struct Case {
        const char* name;
        Bytes file;
        std::vector<uint8_t> expected;
    };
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

}  // namespace
}  // namespace engine::test
