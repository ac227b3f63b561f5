/*
 * Checks how a texture takes its pixels, from a decoded image, from raw data or from mipmap
 * levels, and which format, size and sampler it then reports. The fixture owns one texture and one
 * image, and recorded() gives the backend behind a texture, where uploads, descriptors and
 * samplers are read back. The default pixel format and the content scale factor are shared state,
 * so the fixture puts both back after each test.
 */
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "tests/engine/content/ContentTestSupport.h"

using engine::Image;
using engine::MipmapInfo;
using engine::Rect;
using engine::Texture2D;
using engine::backend::DeviceInfo;
using engine::backend::PixelFormat;
using engine::backend::SamplerFilter;
using engine::test::Bytes;
using engine::test::ContentTest;
using engine::test::RecordingTexture;
using engine::test::dds;
using engine::test::encodePng;
using engine::test::putLE32;
using engine::test::pvr2;

namespace {

class Texture2DTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // Held by the reference that new gives; TearDown hands it back with release, before the
        // base fixture is torn down.
        texture = new Texture2D();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
    }
    void TearDown() override
    {
        texture->release();
        image.reset();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        engine::Director::getInstance()->setContentScaleFactor(1.0f);
        ContentTest::TearDown();
    }
    // A one-level image in any uncompressed format, made through the PVR reader.
    Image& imageOf(uint32_t pvrCode, uint32_t width, uint32_t height, uint32_t bytes)
    {
        // Each call replaces the held image, so a reference from an earlier call dangles. Finish
        // with one image before asking for the next.
        image = std::make_unique<Image>();
        const Bytes file = pvr2(pvrCode, width, height, bytes, bytes);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(image->initWithImageData(file.data(), int64_t(file.size())));
        return *image;
    }

    Texture2D* texture = nullptr;
    std::unique_ptr<Image> image;
};

}  // namespace

TEST_F(Texture2DTest, GreyImageBecomesRgba)
{
    const Bytes png = encodePng(2, 1, 0 /* grey */, 8, {10, 200});
    Image grey;
    ASSERT_TRUE(grey.initWithImageData(png.data(), int64_t(png.size())));
    ASSERT_TRUE(texture->initWithImage(&grey));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
    const auto& uploads = recorded(texture)->uploads;
    ASSERT_EQ(uploads.size(), 1u);
    // Each grey value is repeated for red, green and blue and gets full alpha: 10 becomes 10, 10,
    // 10, 255.
    EXPECT_EQ(uploads[0].bytes, (Bytes{10, 10, 10, 255, 200, 200, 200, 255}));
    EXPECT_EQ(recorded(texture)->getTextureFormat(), PixelFormat::RGBA8888);
}

TEST_F(Texture2DTest, RenderFormatFollowsTheDefaultAndTheGpuLayouts)
{
    struct Case {
        const char* name;
        uint32_t pvrCode;
        uint32_t bytesPerPixel;
        PixelFormat defaultFormat;
        // Expected twice over: as the format the texture reports and as the one its backend was
        // given.
        PixelFormat uploaded;
    };
    const Case cases[] = {
        {"rgb stays with auto", 0x15, 3, PixelFormat::AUTO, PixelFormat::RGB888},
        {"rgb converts to the default", 0x15, 3, PixelFormat::RGBA8888, PixelFormat::RGBA8888},
        {"a8 is never converted", 0x1B, 1, PixelFormat::RGBA8888, PixelFormat::A8},
        {"4444 goes to the GPU layout", 0x12, 4, PixelFormat::RGBA4444, PixelFormat::MTL_ABGR4},
        {"565 is relabelled", 0x13, 2, PixelFormat::AUTO, PixelFormat::MTL_B5G6R5},
        {"grey with alpha stays two bytes", 0x17, 2, PixelFormat::AUTO, PixelFormat::AI88},
        {"grey with alpha is not widened for rgba8888", 0x17, 2, PixelFormat::RGBA8888, PixelFormat::AI88},
        {"grey with alpha converts to 4444", 0x17, 2, PixelFormat::RGBA4444, PixelFormat::MTL_ABGR4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
        Texture2D fresh;
        // Two by two is four pixels, so an rgb row makes a 12 byte image and the a8 row one of 4
        // bytes.
        ASSERT_TRUE(fresh.initWithImage(&imageOf(c.pvrCode, 2, 2, 4 * c.bytesPerPixel)));
        EXPECT_EQ(fresh.getPixelFormat(), c.uploaded);
        EXPECT_EQ(recorded(&fresh)->getTextureFormat(), c.uploaded);
    }
}

TEST_F(Texture2DTest, MaximumTextureSizeIsInclusive)
{
    // The limit is 4 pixels: an image 4 wide passes, one 5 wide is refused and leaves the texture
    // with no width.
    support({}, 4);
    ASSERT_TRUE(texture->initWithImage(&imageOf(0x1B, 4, 1, 4)));
    EXPECT_EQ(texture->getPixelsWide(), 4);

    Texture2D tooWide;
    Image& wide = imageOf(0x1B, 5, 1, 5);
    EXPECT_FALSE(tooWide.initWithImage(&wide));
    EXPECT_EQ(tooWide.getPixelsWide(), 0);
    EXPECT_EQ(tooWide.getPath(), wide.getFilePath());
}

TEST_F(Texture2DTest, RefusedUploadIsAFailedInit)
{
    // With S3TC on the device the DDS keeps its hardware format, which no texture can take.
    support({DeviceInfo::FeatureType::S3TC});
    // A 128 byte header and one 8 byte DXT1 block, which covers 4 x 4 pixels. Height sits at
    // offset 12, width at 16 and the format code at 84.
    Bytes dds(128 + 8, 0);
    std::memcpy(dds.data(), "DDS ", 4);
    putLE32(dds, 12, 4);
    putLE32(dds, 16, 4);
    std::memcpy(dds.data() + 84, "DXT1", 4);
    Image compressed;
    ASSERT_TRUE(compressed.initWithImageData(dds.data(), int64_t(dds.size())));
    // Decoding worked, so the failure comes from the texture. Afterwards it must not report the
    // image's 4 pixels or its format.
    EXPECT_FALSE(texture->initWithImage(&compressed));
    EXPECT_EQ(texture->getPixelsWide(), 0);
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::AUTO);
}

TEST_F(Texture2DTest, MipmapLevelsHalveAndChooseTheMipFilter)
{
    // One buffer serves all the levels. It is sized for the largest, 4096 bytes; the smaller two
    // read its first 1024 and 256.
    Bytes bytes(64 * 16 * 4, 1);
    const MipmapInfo levels[] = {{bytes.data(), 64 * 16 * 4}, {bytes.data(), 32 * 8 * 4},
                                 {bytes.data(), 16 * 4 * 4}};
    ASSERT_TRUE(texture->initWithMipmaps(levels, 3, PixelFormat::RGBA8888, PixelFormat::RGBA8888,
                                         64, 16, false));
    const RecordingTexture* backend = recorded(texture);
    ASSERT_EQ(backend->uploads.size(), 3u);
    const std::size_t sizes[3][2] = {{64, 16}, {32, 8}, {16, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(backend->uploads[i].width, sizes[i][0]);
        EXPECT_EQ(backend->uploads[i].height, sizes[i][1]);
        EXPECT_EQ(backend->uploads[i].level, i);
    }
    EXPECT_TRUE(texture->hasMipmaps());
    // With several levels the minifying filter has to choose among them; the single level below
    // gets plain LINEAR.
    EXPECT_EQ(backend->descriptors.back().samplerDescriptor.minFilter,
              SamplerFilter::LINEAR_MIPMAP_NEAREST);

    Texture2D single;
    ASSERT_TRUE(single.initWithMipmaps(levels, 1, PixelFormat::RGBA8888, PixelFormat::RGBA8888, 64,
                                       16, false));
    EXPECT_EQ(recorded(&single)->descriptors.back().samplerDescriptor.minFilter,
              SamplerFilter::LINEAR);
}

TEST_F(Texture2DTest, LevelShorterThanItsPixelsIsRefused)
{
    // Four RGBA8888 pixels need 16 bytes, so this level is one short.
    Bytes bytes(15, 0);
    const MipmapInfo level{bytes.data(), 15};
    EXPECT_FALSE(texture->initWithMipmaps(&level, 1, PixelFormat::RGBA8888, PixelFormat::RGBA8888,
                                          2, 2, false));
    // The refusal comes before anything reaches the backend.
    EXPECT_TRUE(recorded(texture)->uploads.empty());
    // The 15 bytes would be enough for this one pixel, so the level count of 0 is the reason for
    // the refusal.
    EXPECT_FALSE(texture->initWithMipmaps(&level, 0, PixelFormat::RGBA8888, PixelFormat::RGBA8888,
                                          1, 1, false));
}

TEST_F(Texture2DTest, ContentSizeIsInPoints)
{
    engine::Director::getInstance()->setContentScaleFactor(2.0f);
    Bytes bytes(100 * 60, 0);
    // The Size(1, 1) passed here does not show in the result: the size in pixels is 100 wide, and
    // at factor 2 the size in points is 50 x 30.
    ASSERT_TRUE(texture->initWithData(bytes.data(), bytes.size(), PixelFormat::A8, PixelFormat::A8,
                                      100, 60, engine::Size(1, 1), false));
    EXPECT_EQ(texture->getContentSizeInPixels().width, 100.0f);
    EXPECT_EQ(texture->getContentSize().width, 50.0f);
    EXPECT_EQ(texture->getContentSize().height, 30.0f);
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 8u);
}

TEST_F(Texture2DTest, AliasParametersChangeTheSamplerOnce)
{
    RecordingTexture* backend = recorded(texture);
    texture->setAliasTexParameters();
    // The texture is already aliased, so the repeat must not reach the backend.
    texture->setAliasTexParameters();
    ASSERT_EQ(backend->samplers.size(), 1u);
    EXPECT_EQ(backend->samplers[0].magFilter, SamplerFilter::NEAREST);
    // This call and the next add one sampler between them, taking the count from 1 to 2.
    texture->setTexParameters({});
    texture->setAliasTexParameters();
    EXPECT_EQ(backend->samplers.size(), 2u);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(backend->samplers.back().minFilter, SamplerFilter::LINEAR);
}

TEST_F(Texture2DTest, AlphaCompanionAndCapInsets)
{
    texture->setAlphaTexture(nullptr);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    auto* companion = new Texture2D();
    texture->setAlphaTexture(companion);
    // The test gives up its own reference at once; the texture must still report the companion
    // afterwards.
    companion->release();
    // The companion alone turns this on: no image has been loaded into the texture.
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_TRUE(texture->hasAlphaTexture());

    EXPECT_FALSE(texture->hasNinePatchInfo());
    // Made-up addresses, used just as lookup keys. Nothing on this path may dereference them.
    auto* frame = reinterpret_cast<engine::SpriteFrame*>(0x10);
    // An inset stored under null is the texture's default. The unknown frame 0x20 below falls back
    // to it, while the known frame gets its own.
    texture->addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame), Rect(5, 6, 7, 8));
    EXPECT_EQ(texture->getSpriteFrameCapInset(reinterpret_cast<engine::SpriteFrame*>(0x20)),
              Rect(1, 2, 3, 4));
}
