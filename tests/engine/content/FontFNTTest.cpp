/*
 * Loads bitmap fonts and char-map fonts over one small grey page image and checks the atlases they
 * build. The fixture installs a recording render device and writes the page image; each test then
 * creates a font, asks it for an atlas, and compares letter cells and texture with known numbers.
 * Page textures pass through a shared cache, so a test first checks that textures load at all and
 * skips itself otherwise. Fonts belong to the fixture's pool, while atlases are released by the
 * test that created them.
 */
#include "engine/content/FontFNT.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <iterator>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Configuration.h"
#include "engine/content/FontAtlas.h"
#include "engine/content/FontCharMap.h"
#include "engine/content/Texture2D.h"
#include "engine/renderer/backend/Device.h"
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/support/FileUtilsFixture.h"

using namespace engine::test;

namespace {

// Bitmap and char-map fonts over a real page image, loaded through the engine's texture cache.
class FontFNTTest : public tilvan::test::FileUtilsFixture {
protected:
    // The base fixture provides makeResource, so its SetUp runs first. The device must carry its
    // info and be installed before Configuration gathers device data, because that data is read
    // from the current device. The limit of 4096 leaves ample room for the 128 x 64 page.
    void SetUp() override
    {
        FileUtilsFixture::SetUp();
        auto* device = new RecordingDevice();
        auto* deviceInfo = new TestDeviceInfo();
        deviceInfo->setMaxTextureSize(4096);
        device->setDeviceInfo(deviceInfo);
        engine::backend::Device::setInstance(device);
        engine::Configuration::getInstance()->gatherDeviceInfo();
        image = makeResource("test.png", pngOf(128, 64));
    }
    // Takes things down in the reverse order of use: the pooled fonts go first, while the
    // configuration and device they were built under still exist, and the base fixture goes last.
    // Purging the font data keeps one test's descriptions out of the next.
    void TearDown() override
    {
        pool.clear();
        engine::FontFNT::purgeCachedData();
        engine::Configuration::destroyInstance();
        engine::backend::Device::destroyInstance();
        FileUtilsFixture::TearDown();
    }
    // Eight-bit grey needs one byte per pixel, so the source is width x height bytes, here 8192
    // for 128 x 64, all of value 200.
    static std::string pngOf(int width, int height)
    {
        const Bytes bytes = encodePng(width, height, PNG_COLOR_TYPE_GRAY, 8, Bytes(size_t(width) * height, 200));
        return std::string(bytes.begin(), bytes.end());
    }
    // A test description copied beside the page image.
    std::string copyDescription(const std::string& name) const
    {
        // Binary mode keeps every byte as stored, which binary.fnt depends on where text mode
        // would translate line ends.
        std::ifstream in(std::string(TILVAN_TEST_DATA_DIR "/content/") + name, std::ios::binary);
        return makeResource(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Fonts load their page images through the Director's texture cache.
    bool texturesLoad() const
    {
        engine::Texture2D* page = engine::Font::loadTexture(image);
        return page != nullptr && page->getPixelsWide() > 0;
    }

    engine::AutoreleasePool pool{"fnt-fonts"};
    std::string image;
};

TEST_F(FontFNTTest, BitmapFontAtlasesHoldTheLettersBelow65536)
{
    if (!texturesLoad()) {
        GTEST_SKIP() << "the Director keeps no texture cache to load page images with";
    }
    // The text and the binary form must give exactly the same numbers, so both run through one set
    // of expectations.
    for (const char* name : {"text.fnt", "binary.fnt"}) {
        SCOPED_TRACE(name);
        engine::FontFNT* font = engine::FontFNT::create(copyDescription(name), engine::Vec2(4, 2));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->getOriginalFontSize(), 32);
        engine::FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->getLineHeight(), 36);
        // Compares pointers, not contents: the atlas must use the very texture that the cache
        // returns for the page image.
        EXPECT_EQ(atlas->getTexture(0), engine::Font::loadTexture(image));

        engine::FontLetterDefinition a;
        ASSERT_TRUE(atlas->getLetterDefinition('A', a));
        EXPECT_EQ(a.u, 14);
        EXPECT_EQ(a.v, 22);
        EXPECT_EQ(a.width, 15);
        EXPECT_EQ(a.height, 18);
        EXPECT_EQ(a.offsetX, -2);
        EXPECT_EQ(a.offsetY, 5);
        EXPECT_EQ(a.xAdvance, 14);
        EXPECT_EQ(a.textureId, 0);
        engine::FontLetterDefinition wide;
        // 70000 lies above 65535, the last code the atlas may hold, so the lookup reports failure.
        EXPECT_FALSE(atlas->getLetterDefinition(70000, wide));

        int count = 0;
        auto kernings = font->getKerningsForText(U"AV", count);
        ASSERT_EQ(count, 2);
        // Entry 1 belongs to the pair of 'A' and 'V', which the description brings 3 closer
        // together.
        EXPECT_EQ(kernings[1], -3);
        atlas->release();
    }
    // A description whose page image is missing makes a font with nothing to draw.
    makeResource("lonely.fnt", "common lineHeight=10\npage id=0 file=\"absent.png\"\nchar id=65 x=0\n");
    engine::FontFNT* lonely = engine::FontFNT::create(root + "/lonely.fnt");
    ASSERT_NE(lonely, nullptr);
    engine::FontAtlas* blank = lonely->createFontAtlas();
    ASSERT_NE(blank, nullptr);
    // Even without a page image the atlas has a texture object; it is merely 0 pixels wide, so
    // callers need no null check here.
    EXPECT_EQ(blank->getTexture(0)->getPixelsWide(), 0);
    blank->release();
}

TEST_F(FontFNTTest, CharMapsCutTheImageIntoCellsFromImageOrPlist)
{
    if (!texturesLoad()) {
        GTEST_SKIP() << "the Director keeps no texture cache to load page images with";
    }
    const std::string plist = makeResource(
        "digits.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>textureFilename</key><string>test.png</string><key>itemWidth</key><integer>16</integer>"
        "<key>itemHeight</key><integer>32</integer><key>firstChar</key><integer>48</integer></dict></plist>\n");
    // Both fonts describe the same grid, 16 x 32 cells starting at code 48, once through arguments
    // and once through the plist keys, so one loop can check them alike.
    engine::FontCharMap* fromImage = engine::FontCharMap::create(image, 16, 32, 48);
    engine::FontCharMap* fromPlist = engine::FontCharMap::create(plist);
    for (engine::FontCharMap* font : {fromImage, fromPlist}) {
        ASSERT_NE(font, nullptr);
        engine::FontAtlas* atlas = font->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        // 128 x 64 in cells of 16 x 32: two rows of eight, '0' to '?', the second row from '8'.
        EXPECT_EQ(atlas->getLetterCount(), 16u);
        engine::FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinition('8', d));
        EXPECT_EQ(d.u, 0);
        EXPECT_EQ(d.v, 32);
        ASSERT_TRUE(atlas->getLetterDefinition('?', d));
        // '?' is code 63, cell 63 - 48 = 15, which is column 7 of the second row: 7 x 16 = 112.
        // '@' would be cell 16, one past the end.
        EXPECT_EQ(d.u, 112);
        EXPECT_FALSE(atlas->getLetterDefinition('@', d));
        EXPECT_EQ(atlas->getTexture(0), engine::Font::loadTexture(image));
        atlas->release();
    }
    // A missing image still gives a font and an atlas, but with no cells to cut there are no
    // letters.
    engine::FontCharMap* blank = engine::FontCharMap::create(root + "/absent.png", 16, 32, 48);
    ASSERT_NE(blank, nullptr);
    engine::FontAtlas* empty = blank->createFontAtlas();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLetterCount(), 0u);
    empty->release();
}

} // namespace
