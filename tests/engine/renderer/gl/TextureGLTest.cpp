/*
 * Checks GL textures by moving known bytes in and looking at what comes out, either through
 * getBytes or by drawing the texture and reading the drawable. The first route shows the stored
 * layout of each format, the second the colour a shader sees. The remaining tests cover sampler
 * settings, mip levels, cube faces, the bounds of partial reads and the framebuffer kept for a
 * render target. Tests that touch GL directly end with glGetError, which also reports an error
 * left by an earlier call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/renderer/gl/FramebufferCacheGL.h"
#include "engine/renderer/gl/TextureCubeGL.h"
#include "engine/renderer/gl/TextureGL.h"
#include "tests/engine/renderer/gl/GLTestFixture.h"

namespace engine::test {
namespace {

using namespace engine::backend;

class TextureGLTest : public GLTestFixture {
protected:
    // Nearest filtering keeps texels unmixed, so a sampled colour can be compared exactly. The
    // sampler test also relies on these two filters as its starting state.
    TextureBackend* makeTexture(PixelFormat format, uint32_t width, uint32_t height,
                                TextureType type = TextureType::TEXTURE_2D)
    {
        TextureDescriptor descriptor;
        descriptor.textureType = type;
        descriptor.textureFormat = format;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.samplerDescriptor.minFilter = SamplerFilter::NEAREST;
        descriptor.samplerDescriptor.magFilter = SamplerFilter::NEAREST;
        return keep(device->newTexture(descriptor));
    }

    std::vector<uint8_t> readBytes(TextureBackend* texture, bool topRowFirst = true)
    {
        std::vector<uint8_t> bytes;
        // The size uses the bits per element of the stored format, which can differ from the
        // uploaded one: three RGB888 pixels go in as 9 bytes and come back as 3 * 32 / 8 = 12.
        const std::size_t size = texture->getWidth() * texture->getHeight() *
                                 texture->getBitsPerElement() / 8;
        // The pixels are copied inside the callback, which writes to a local by reference and so
        // must run before getBytes returns. A refused read delivers null and leaves the result
        // empty.
        texture->getBytes(0, 0, texture->getWidth(), texture->getHeight(), topRowFirst,
                          [&](const unsigned char* pixels, std::size_t, std::size_t) {
                              if (pixels)
                                  bytes.assign(pixels, pixels + size);
                          });
        return bytes;
    }

    // The colour a full-target quad samples from the texture's single texel.
    Pixel sample(TextureBackend* texture)
    {
        device->resizeDrawable(4, 4);
        commandBuffer->beginFrame();
        // The half grey of the clear matches none of the expected colours, so a quad that was not
        // drawn cannot pass for a sampled texel.
        const RenderPassDescriptor pass = clearPass(0.5f, 0.5f, 0.5f, 0.5f);
        commandBuffer->beginRenderPass(pass);
        draw(pass, textureProgramState(texture), texturedQuad(-1, -1, 1, 1));
        const Pixel pixel = readDrawable().at(1, 1);
        commandBuffer->endRenderPass();
        commandBuffer->endFrame();
        return pixel;
    }
};

TEST_F(TextureGLTest, UploadsReadBackInTheFormatsOwnLayout)
{
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<uint8_t> upload;  // one row of 3 pixels
        std::vector<uint8_t> read;
    };
    // The 16-bit formats are listed as bytes with the low one first, so 0x1f, 0xf8 is the word
    // 0xf81f. They must come back bit for bit, while RGB888 gains a byte per pixel and BGRA swaps
    // its first and third: 10, 20, 30, 40 returns as 30, 20, 10, 40.
    const Case cases[] = {
        {"RGB888 gains alpha 255", PixelFormat::RGB888, {1, 2, 3, 4, 5, 6, 7, 8, 9},
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255}},
        {"BGRA reads as RGBA", PixelFormat::BGRA8888, {10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8},
         {30, 20, 10, 40, 3, 2, 1, 4, 7, 6, 5, 8}},
        {"RGBA8888", PixelFormat::RGBA8888, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"A8", PixelFormat::A8, {0, 128, 255}, {0, 128, 255}},
        {"AI88 pairs", PixelFormat::AI88, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"B5G6R5 words", PixelFormat::MTL_B5G6R5, {0x1f, 0xf8, 0xe0, 0x07, 0x01, 0x08},
         {0x1f, 0xf8, 0xe0, 0x07, 0x01, 0x08}},
        {"ABGR4 words", PixelFormat::MTL_ABGR4, {0x34, 0x12, 0x0f, 0xf0, 0xff, 0x00},
         {0x34, 0x12, 0x0f, 0xf0, 0xff, 0x00}},
        {"BGR5A1 words, alpha on top", PixelFormat::MTL_BGR5A1, {0x00, 0x80, 0x1f, 0x7c, 0xe0, 0x83},
         {0x00, 0x80, 0x1f, 0x7c, 0xe0, 0x83}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* texture = static_cast<TextureGL*>(makeTexture(c.format, 3, 1));
        ASSERT_NE(texture->getGLTexture(), 0u);
        // The cast is needed because updateData takes a pointer to non-const bytes.
        texture->updateData(const_cast<uint8_t*>(c.upload.data()), 3, 1, 0);
        EXPECT_EQ(readBytes(texture), c.read);
    }
}

TEST_F(TextureGLTest, FormatsWithoutACounterpartGetNoGLTexture)
{
    // For these formats the texture object is still created, but its GL name is 0. Callers must
    // therefore test the name and not only the pointer.
    const PixelFormat formats[] = {PixelFormat::RGBA4444, PixelFormat::RGB565,
                                   PixelFormat::RGB5A1,   PixelFormat::I8,
                                   PixelFormat::PVRTC4,
                                   PixelFormat::S3TC_DXT1, PixelFormat::ATC_RGB};
    for (PixelFormat format : formats) {
        auto* texture = static_cast<TextureGL*>(makeTexture(format, 4, 4));
        EXPECT_EQ(texture->getGLTexture(), 0u) << static_cast<int>(format);
        uint8_t bytes[64] = {};
        texture->updateData(bytes, 4, 4, 0);  // does nothing
        // The expectations inside the callback would go unnoticed if it never ran. The flag proves
        // that getBytes calls back even without a GL texture, with null pixels and the size that
        // was asked for.
        bool called = false;
        texture->getBytes(0, 0, 4, 4, true,
                          [&](const unsigned char* pixels, std::size_t w, std::size_t h) {
                              called = true;
                              EXPECT_EQ(pixels, nullptr);
                              EXPECT_EQ(w, 4u);
                              EXPECT_EQ(h, 4u);
                          });
        EXPECT_TRUE(called);
    }
}

TEST_F(TextureGLTest, ReadBackRowOrderFollowsTheFlag)
{
    auto* texture = makeTexture(PixelFormat::RGBA8888, 2, 2);
    uint8_t rows[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    static_cast<TextureGL*>(texture)->updateData(rows, 2, 2, 0);
    const std::vector<uint8_t> top(rows, rows + 16);
    // The flag reverses the order of the rows only. Within a row the pixels keep their order from
    // left to right, so 3 still comes before 4.
    const std::vector<uint8_t> bottom = {3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(readBytes(texture, true), top);
    EXPECT_EQ(readBytes(texture, false), bottom);
}

TEST_F(TextureGLTest, SamplingSeesTheColourTheBytesMean)
{
    struct Case {
        const char* name;
        PixelFormat format;
        std::vector<uint8_t> texel;
        Pixel expected;
    };
    // One ETC block of a single red colour (base 0xf, table 0, all pixels index 0: +2).
    const std::vector<uint8_t> etcRed = {0xff, 0x00, 0x00, 0x00, 0, 0, 0, 0};
    // In the BGR5A1 case the bytes form the word 0xfc00: the top bit is alpha and the next five
    // are red at their maximum, giving 255 for both. The BGRA texel has its 255 in the first byte,
    // which is blue.
    const Case cases[] = {
        {"A8 is alpha only", PixelFormat::A8, {200}, {0, 0, 0, 200}},
        {"AI88 is grey in every colour", PixelFormat::AI88, {90, 200}, {90, 90, 90, 200}},
        {"BGRA swizzled", PixelFormat::BGRA8888, {255, 0, 0, 255}, {0, 0, 255, 255}},
        {"RGB888 opaque", PixelFormat::RGB888, {10, 20, 30}, {10, 20, 30, 255}},
        {"BGR5A1 alpha bit", PixelFormat::MTL_BGR5A1, {0x00, 0xfc}, {255, 0, 0, 255}},
        {"ETC through ETC2", PixelFormat::ETC, etcRed, {255, 2, 2, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ETC stores pixels in blocks of 4 x 4, so its texture cannot be a single texel like the
        // others. The one block takes the 8 bytes passed to updateCompressedData.
        const uint32_t side = c.format == PixelFormat::ETC ? 4 : 1;
        auto* texture = static_cast<TextureGL*>(makeTexture(c.format, side, side));
        if (c.format == PixelFormat::ETC)
            texture->updateCompressedData(const_cast<uint8_t*>(c.texel.data()), 4, 4, 8, 0);
        else
            texture->updateData(const_cast<uint8_t*>(c.texel.data()), 1, 1, 0);
        EXPECT_EQ(sample(texture), c.expected);
    }
}

TEST_F(TextureGLTest, SamplerDontCareKeepsTheLastSetting)
{
    auto* texture = static_cast<TextureGL*>(makeTexture(PixelFormat::RGBA8888, 2, 2));
    // DONT_CARE leaves a setting as it was, so both filters stay at the NEAREST given by
    // makeTexture while the t address mode changes to REPEAT.
    SamplerDescriptor keepAll;
    keepAll.minFilter = SamplerFilter::DONT_CARE;
    keepAll.magFilter = SamplerFilter::DONT_CARE;
    keepAll.sAddressMode = SamplerAddressMode::DONT_CARE;
    keepAll.tAddressMode = SamplerAddressMode::REPEAT;
    texture->updateSamplerDescriptor(keepAll);
    EXPECT_EQ(texture->getSampler().getMagFilter(), SamplerFilter::NEAREST);
    EXPECT_EQ(texture->getSampler().getMinFilter(), SamplerFilter::NEAREST);
    EXPECT_EQ(texture->getSampler().getSAddressMode(), SamplerAddressMode::CLAMP_TO_EDGE);
    EXPECT_EQ(texture->getSampler().getTAddressMode(), SamplerAddressMode::REPEAT);
    SamplerDescriptor mipmapped;
    // This texture has no mipmaps, and GL treats a texture with missing levels as incomplete when
    // its filter asks for them. The expected filter is therefore plain LINEAR.
    mipmapped.minFilter = SamplerFilter::LINEAR_MIPMAP_NEAREST;
    texture->updateSamplerDescriptor(mipmapped);
    EXPECT_EQ(texture->getSampler().getMinFilter(), SamplerFilter::LINEAR);
}

TEST_F(TextureGLTest, MipmapsOnlyForRenderableFormatsAndOnlyOnce)
{
    auto* alpha = makeTexture(PixelFormat::A8, 4, 4);
    // The request is declined without an error: hasMipmaps stays false, and the glGetError at the
    // end covers this call as well.
    alpha->generateMipmaps();
    EXPECT_FALSE(alpha->hasMipmaps());
    auto* colour = makeTexture(PixelFormat::RGBA8888, 4, 4);
    colour->generateMipmaps();
    EXPECT_TRUE(colour->hasMipmaps());
    // Grey art used to be widened to RGBA and mipmapped; held as two bytes it still is.
    auto* grey = makeTexture(PixelFormat::AI88, 4, 4);
    grey->generateMipmaps();
    EXPECT_TRUE(grey->hasMipmaps());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Only level 0 has room from the start; an uploaded level gets its room first, and mipmaps
// made by GL fill the rest.
TEST_F(TextureGLTest, MipLevelsGetRoomWhereTheyAreMade)
{
    auto* uploaded = static_cast<TextureGL*>(makeTexture(PixelFormat::RGBA8888, 4, 4));
    // Level 1 of a 4 x 4 texture is 2 x 2 pixels of 4 bytes. It is uploaded before level 0 has any
    // content, and that alone makes hasMipmaps true.
    std::vector<uint8_t> levelOne(2 * 2 * 4, 0x40);
    uploaded->updateData(levelOne.data(), 2, 2, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(uploaded->hasMipmaps());
    std::vector<uint8_t> levelZero(4 * 4 * 4, 0x80);
    uploaded->updateData(levelZero.data(), 4, 4, 0);
    // Level 0 must still accept data after a higher level was added, and it must read back its own
    // bytes and not the 0x40 of level 1.
    EXPECT_EQ(readBytes(uploaded), levelZero);

    auto* generated = static_cast<TextureGL*>(makeTexture(PixelFormat::RGBA8888, 4, 4));
    generated->generateMipmaps();
    // The levels of a 4 x 4 texture measure 4, 2 and 1, so level 2 is a single RGBA pixel of 4
    // bytes. Here the upload replaces a level that GL has already made.
    std::vector<uint8_t> levelTwo(4, 0x20);
    generated->updateData(levelTwo.data(), 1, 1, 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureGLTest, CubeFacesUploadWithTheStoredPixelSize)
{
    auto* cube = static_cast<TextureCubeGL*>(
        makeTexture(PixelFormat::RGB888, 2, 2, TextureType::TEXTURE_CUBE));
    ASSERT_NE(cube->getGLTexture(), 0u);
    EXPECT_EQ(cube->getBitsPerElement(), 32);
    // The face is passed in the stored pixel size, 2 * 2 * 4 = 16 bytes, although the format is
    // RGB888. A buffer of 12 bytes, three per pixel, would be read past its end.
    std::vector<uint8_t> face(16);
    for (std::size_t i = 0; i < face.size(); ++i)
        face[i] = static_cast<uint8_t>(i);
    cube->updateFaceData(TextureCubeFace::POSITIVE_X, face.data());
    EXPECT_EQ(readBytes(cube), face);
    TextureDescriptor odd;
    // No texture kind has the value 7, and the device answers with null instead of an object, so
    // newTexture results need a null check.
    odd.textureType = static_cast<TextureType>(7);
    EXPECT_EQ(device->newTexture(odd), nullptr);
}

// A part of a picture is read only when it lies inside the picture, a 2D texture's or a cube
// face's: a region whose x or y is near the largest size there is must not wrap round to pass
// and deliver pixels from outside. y counts rows from the top, whichever way the rows come.
TEST_F(TextureGLTest, PartReadsStayInsideThePictureAndCountRowsFromTheTop)
{
    // Pixel (column, row) of a 4 x 4 picture holds 10 * row + column in its red byte.
    std::vector<uint8_t> picture(4 * 4 * 4, 255);
    // The red values encode their position, so a result shows which pixels were read: 12 is row 1,
    // column 2. The largest is 33, which fits a byte.
    for (std::size_t i = 0; i < 16; ++i)
        picture[i * 4] = static_cast<uint8_t>(10 * (i / 4) + i % 4);
    auto* flat = static_cast<TextureGL*>(makeTexture(PixelFormat::RGBA8888, 4, 4));
    flat->updateData(picture.data(), 4, 4, 0);
    auto* cube = static_cast<TextureCubeGL*>(
        makeTexture(PixelFormat::RGBA8888, 4, 4, TextureType::TEXTURE_CUBE));
    cube->updateFaceData(TextureCubeFace::POSITIVE_X, picture.data());
    // The red bytes a read delivers, or "refused".
    const auto redOf = [](TextureBackend* texture, std::size_t x, std::size_t y, std::size_t width,
                          std::size_t height, bool topRowFirst) {
        // The starting text separates a callback that never ran from a read that was refused,
        // which calls back with null.
        std::string red = "not called";
        texture->getBytes(x, y, width, height, topRowFirst,
                          [&](const unsigned char* pixels, std::size_t w, std::size_t h) {
                              red = pixels == nullptr ? "refused" : "";
                              EXPECT_EQ(w, width);
                              EXPECT_EQ(h, height);
                              for (std::size_t i = 0; pixels != nullptr && i < w * h; ++i)
                                  red += std::to_string(pixels[i * 4]) + " ";
                          });
        return red;
    };
    // Adding position and size can wrap: SIZE_MAX - 1 + 4 is 2, which would pass a plain
    // comparison with 4. The next cases overrun by one, 1 + 4 and 3 + 2, or have no width. In the
    // accepted ones a false flag turns the order of the rows round but does not change which rows
    // are read, so y = 3 is the bottom row both times.
    const struct {
        std::size_t x, y, width, height;
        bool topRowFirst;
        const char* red;
    } cases[] = {
        {SIZE_MAX - 1, 0, 4, 1, true, "refused"},
        {0, SIZE_MAX - 1, 1, 4, true, "refused"},
        {SIZE_MAX, SIZE_MAX, 2, 2, false, "refused"},
        {1, 0, 4, 1, true, "refused"},
        {0, 3, 1, 2, false, "refused"},
        {0, 0, 0, 1, true, "refused"},
        {1, 0, 2, 2, true, "1 2 11 12 "},
        {1, 0, 2, 2, false, "11 12 1 2 "},
        {0, 3, 4, 1, false, "30 31 32 33 "},
    };
    // The casts give both pointers one type, which the braced list needs. Running the same table
    // on both holds 2D textures and cube faces to the same bounds.
    for (TextureBackend* texture : {static_cast<TextureBackend*>(flat), static_cast<TextureBackend*>(cube)})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (texture == cube ? "cube face" : "2D") << " at " << c.x << ", " << c.y);
            EXPECT_EQ(redOf(texture, c.x, c.y, c.width, c.height, c.topRowFirst), c.red);
        }
}

TEST_F(TextureGLTest, RenderTargetsKeepTheirFramebufferUntilTheyGo)
{
    TextureDescriptor descriptor;
    descriptor.textureFormat = PixelFormat::RGBA8888;
    descriptor.textureUsage = TextureUsage::RENDER_TARGET;
    descriptor.width = 8;
    descriptor.height = 8;
    // This target is not passed to keep, because the test releases it itself to watch its
    // framebuffer go.
    TextureBackend* target = device->newTexture(descriptor);
    RenderPassDescriptor pass = clearPass(0, 0, 1, 1);
    pass.colorAttachmentsTexture = target;
    commandBuffer->beginFrame();
    commandBuffer->beginRenderPass(clearPass(1, 0, 0, 1));
    // Counted after a first pass on the drawable, so that whatever this pass adds to the cache is
    // not mistaken for the target's framebuffer.
    const std::size_t before = device->getFramebufferCache().size();
    commandBuffer->beginRenderPass(pass);
    commandBuffer->beginRenderPass(clearPass(1, 0, 0, 1));
    commandBuffer->beginRenderPass(pass);
    // The target was bound twice with the drawable in between, yet it adds one entry: returning to
    // it reuses the framebuffer.
    EXPECT_EQ(device->getFramebufferCache().size(), before + 1);
    commandBuffer->endFrame();
    // The target is 8 x 8, so the blue clear must cover all 64 pixels.
    EXPECT_EQ(readTexture(target).count({0, 0, 255, 255}), 64);
    target->release();
    // Releasing the texture must also remove its cache entry, or the cache would keep a
    // framebuffer for a texture that is gone.
    EXPECT_EQ(device->getFramebufferCache().size(), before);
}

}  // namespace
}  // namespace engine::test
