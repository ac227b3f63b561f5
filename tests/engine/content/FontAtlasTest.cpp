#include "engine/content/FontAtlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/content/BMFontConfiguration.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFNT.h"
#include "engine/content/FontCharMap.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/TTFConfig.h"
#include "engine/core/Director.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/backend/Types.h"
#include "tests/support/TestFonts.h"

namespace {

using engine::FontAtlas;
using engine::FontFreeType;
using engine::GlyphCollection;

using engine::test::kSansFont;

// Records what the atlas hands to its page textures.
class RecordingAtlas : public FontAtlas {
public:
    using FontAtlas::FontAtlas;
    struct Upload {
        int64_t page;
        engine::backend::PixelFormat format;
        int x;
        int y;
        int width;
        int height;
        std::vector<uint8_t> bytes;
    };
    std::vector<Upload> uploads;

protected:
    void uploadRegion(int64_t page, engine::backend::PixelFormat format, const uint8_t* bytes, int x, int y,
                      int width, int height) override
    {
        const size_t bpp = format == engine::backend::PixelFormat::AI88 ? 2 : 1;
        uploads.push_back({page, format, x, y, width, height,
                           std::vector<uint8_t>(bytes, bytes + static_cast<size_t>(width) * height * bpp)});
    }
};

// Every upload lies inside its page.
void expectUploadsInsideThePage(const RecordingAtlas& atlas)
{
    for (const auto& upload : atlas.uploads) {
        EXPECT_GE(upload.x, 0);
        EXPECT_GE(upload.y, 0);
        EXPECT_LE(upload.x + upload.width, 512);
        EXPECT_LE(upload.y + upload.height, 512);
    }
}

// The purge and reset events as labels hear them, in order, with their user data.
struct EventLog {
    EventLog()
    {
        dispatcher->setEnabled(true);
        for (const char* name : {FontAtlas::kEventPurge, FontAtlas::kEventReset}) {
            listeners.push_back(dispatcher->addCustomEventListener(
                name, [this, name](engine::EventCustom* event) { seen.emplace_back(name, event->getUserData()); }));
        }
    }
    ~EventLog()
    {
        for (engine::EventListenerCustom* listener : listeners) {
            dispatcher->removeEventListener(listener);
        }
        dispatcher->setEnabled(wasEnabled);
    }
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    bool wasEnabled = dispatcher->isEnabled();
    std::vector<engine::EventListenerCustom*> listeners;
    std::vector<std::pair<std::string, void*>> seen;
};

class FontAtlasTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        pool.clear();
        FontFreeType::shutdownFreeType();
    }
    RecordingAtlas* atlasFor(float size, bool distanceField = false, float outline = 0)
    {
        FontFreeType* font =
            FontFreeType::create(kSansFont, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        EXPECT_NE(font, nullptr);
        auto* atlas = new RecordingAtlas(font);
        atlas->autorelease();
        return atlas;
    }
    engine::AutoreleasePool pool{"atlas"};
};

TEST_F(FontAtlasTest, NewLettersAreRenderedOnceAndUploadedOnce)
{
    RecordingAtlas* atlas = atlasFor(16);
    EXPECT_TRUE(atlas->prepareLetterDefinitions(U"AVA "));
    ASSERT_EQ(atlas->uploads.size(), 1u);
    EXPECT_EQ(atlas->uploads[0].format, engine::backend::PixelFormat::A8);

    engine::FontLetterDefinition a, space;
    ASSERT_TRUE(atlas->getLetterDefinition('A', a));
    EXPECT_GT(a.width, 0);
    EXPECT_TRUE(atlas->getLetterDefinition(' ', space));
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    EXPECT_EQ(atlas->getLetterCount(), 3u);

    // Known text renders nothing and uploads nothing.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"VA "));
    EXPECT_EQ(atlas->uploads.size(), 1u);
}

TEST_F(FontAtlasTest, ShelvesWrapAtThePageEdgeAndPagesCloseAtTheBottom)
{
    // A very large size so few glyphs fill a shelf and the page.
    RecordingAtlas* atlas = atlasFor(200);
    std::u32string text;
    for (char32_t c = 'A'; c <= 'Z'; ++c) {
        text.push_back(c);
    }
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    EXPECT_GE(atlas->getCurrentPage(), 1);
    for (char32_t c : text) {
        engine::FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinition(c, d));
        EXPECT_LE(d.u + d.width, 512.0f) << static_cast<char>(c);
        EXPECT_LE(d.v + d.height, 512.0f) << static_cast<char>(c);
    }
    // Every closed page was uploaded before the next began.
    int lastPage = -1;
    for (const auto& upload : atlas->uploads) {
        EXPECT_GE(upload.page, lastPage);
        lastPage = static_cast<int>(upload.page);
    }
    EXPECT_EQ(lastPage, atlas->getCurrentPage());
    expectUploadsInsideThePage(*atlas);
}

// Whitespace letters of the test font: each has an advance and no bitmap, so each moves the
// packing pen by exactly one pixel.
std::u32string blankLettersOf(FontFreeType* font)
{
    std::u32string blanks;
    for (char32_t c : {U' ', U'\u00A0', U'\u2000', U'\u2001', U'\u2002', U'\u2003', U'\u2004', U'\u2005',
                       U'\u2006', U'\u2007', U'\u2008', U'\u2009', U'\u200A', U'\u202F', U'\u205F'}) {
        FontFreeType::GlyphBitmap glyph;
        if (font->getGlyphBitmap(c, glyph) && glyph.width * glyph.height == 0 && glyph.advance > 0) {
            blanks.push_back(c);
        }
    }
    return blanks;
}

TEST_F(FontAtlasTest, AGlyphExactlyReachingThePageEdgeStaysOnItsShelf)
{
    // Find a size and three letters whose boxes, with blank letters before the last one, reach
    // the right edge exactly: each box + 1 free column, then the blanks, then the last box.
    const std::u32string letters = U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (float size = 260; size >= 150; size -= 1) {
        RecordingAtlas* probe = atlasFor(size);
        const std::u32string blanks = blankLettersOf(static_cast<FontFreeType*>(probe->getFont()));
        ASSERT_GE(blanks.size(), 2u);
        ASSERT_TRUE(probe->prepareLetterDefinitions(letters));
        std::vector<engine::FontLetterDefinition> boxes(letters.size());
        for (size_t i = 0; i < letters.size(); ++i) {
            ASSERT_TRUE(probe->getLetterDefinition(letters[i], boxes[i]));
        }
        for (size_t i = 0; i < letters.size(); ++i) {
            for (size_t j = 0; j < letters.size(); ++j) {
                for (size_t k = 0; k < letters.size(); ++k) {
                    const int gap = 512 - static_cast<int>(boxes[i].width + 1 + boxes[j].width + 1 + boxes[k].width);
                    const float shelf = std::max(boxes[i].height, boxes[j].height);
                    // The second shelf must fit on the page too.
                    if (i == j || j == k || i == k || gap < 0 || gap + 1 > static_cast<int>(blanks.size()) ||
                        shelf + probe->getLineHeight() + 2 >= 512) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << "size " << size << " gap " << gap);
                    const std::u32string prefix = {letters[i], letters[j]};
                    RecordingAtlas* exact = atlasFor(size);
                    ASSERT_TRUE(exact->prepareLetterDefinitions(prefix + blanks.substr(0, gap) + letters[k]));
                    engine::FontLetterDefinition placed;
                    ASSERT_TRUE(exact->getLetterDefinition(letters[k], placed));
                    EXPECT_EQ(placed.u + placed.width, 512.0f);
                    EXPECT_EQ(placed.v, 0.0f);

                    // One pixel further and the glyph opens the next shelf, below the tallest box.
                    RecordingAtlas* wider = atlasFor(size);
                    ASSERT_TRUE(wider->prepareLetterDefinitions(prefix + blanks.substr(0, gap + 1) + letters[k]));
                    ASSERT_TRUE(wider->getLetterDefinition(letters[k], placed));
                    EXPECT_EQ(placed.u, 0.0f);
                    EXPECT_EQ(placed.v, shelf);
                    EXPECT_EQ(wider->getCurrentPage(), 0);
                    return;
                }
            }
        }
    }
    FAIL() << "no size of the test font packs three letters exactly to the page edge";
}

TEST_F(FontAtlasTest, DistanceFieldAndOutlineGlyphsStayInsideThePage)
{
    // Huge glyphs in the padded layouts: every box and every write must stay in the page.
    for (const auto& [distanceField, outline] : {std::pair{true, 0.0f}, std::pair{false, 3.0f}}) {
        RecordingAtlas* atlas = atlasFor(300, distanceField, outline);
        const std::u32string letters = U"WMQ@";
        ASSERT_TRUE(atlas->prepareLetterDefinitions(letters));
        expectUploadsInsideThePage(*atlas);
        for (char32_t c : letters) {
            engine::FontLetterDefinition d;
            ASSERT_TRUE(atlas->getLetterDefinition(c, d));
            EXPECT_LE(d.u + d.width, 512.0f);
            EXPECT_LE(d.v + d.height, 512.0f);
        }
        // Glyphs larger than a whole page are cut at its edges rather than written past them.
        RecordingAtlas* huge = atlasFor(700, distanceField, outline);
        EXPECT_TRUE(huge->prepareLetterDefinitions(U"W@"));
        EXPECT_GE(huge->getCurrentPage(), 1);
        expectUploadsInsideThePage(*huge);
    }
}

TEST_F(FontAtlasTest, OutlinedPagesUploadOutlineAsGreyAndGlyphAsAlpha)
{
    RecordingAtlas* atlas = atlasFor(24, false, 1);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"O"));
    ASSERT_EQ(atlas->uploads.size(), 1u);
    const auto& upload = atlas->uploads[0];
    EXPECT_EQ(upload.format, engine::backend::PixelFormat::AI88);
    int outline = 0, glyph = 0;
    for (size_t k = 0; k < upload.bytes.size() / 2; ++k) {
        outline += upload.bytes[2 * k] > 0;
        glyph += upload.bytes[2 * k + 1] > 0;
    }
    EXPECT_GT(outline, glyph);
    EXPECT_GT(glyph, 0);
}

TEST_F(FontAtlasTest, ScalingTruncatesAdvances)
{
    RecordingAtlas* atlas = atlasFor(12);
    engine::FontLetterDefinition d;
    d.valid = true;
    d.xAdvance = 7;
    d.width = 4;
    atlas->addLetterDefinition('x', d);
    atlas->scaleLetterDefinitions(0.5f);
    ASSERT_TRUE(atlas->getLetterDefinition('x', d));
    EXPECT_EQ(d.xAdvance, 3);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(atlas->getTexture(7), nullptr);
    EXPECT_EQ(atlas->getFontName(), "DejaVuSans.ttf");
}

TEST_F(FontAtlasTest, GB2312CodesKeepUnconvertibleLetters)
{
    RecordingAtlas* atlas = atlasFor(12);
    const std::vector<uint32_t> codes = atlas->gb2312CodesFor(U"A\u4E2D\xD800\u00E9");
    ASSERT_EQ(codes.size(), 4u);
    EXPECT_EQ(codes[0], 65u);
    EXPECT_EQ(codes[1], 0xD6D0u);  // 中 in GBK, high byte first
    EXPECT_EQ(codes[2], 0xD800u);  // refused by the converter: the letter stays as it is
    EXPECT_EQ(codes[3], 0xE9u);
}

TEST_F(FontAtlasTest, CacheKeysFollowSizeAndStyle)
{
    engine::TTFConfig config;
    config.fontFilePath = kSansFont;
    config.fontSize = 24;
    EXPECT_EQ(engine::FontAtlasCache::keyForTTF(config), std::string("24.00 0 ") + kSansFont);
    config.distanceFieldEnabled = true;
    EXPECT_EQ(engine::FontAtlasCache::keyForTTF(config), std::string("df 24.00 0 ") + kSansFont);
    config.outlineSize = 2;
    EXPECT_EQ(engine::FontAtlasCache::keyForTTF(config), std::string("24.00 2 ") + kSansFont);
    // The file part is the name the filename lookup gives.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setFilenameLookupDictionary({{"sans.ttf", engine::Value(kSansFont)}});
    config.fontFilePath = "sans.ttf";
    EXPECT_EQ(engine::FontAtlasCache::keyForTTF(config), std::string("24.00 2 ") + kSansFont);
    files->setFilenameLookupDictionary({});

    config = {};
    config.fontFilePath = kSansFont;
    config.fontSize = 12;
    FontAtlas* twelve = engine::FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(twelve, nullptr);
    config.fontSize = 12.001f;
    EXPECT_EQ(engine::FontAtlasCache::getFontAtlasTTF(config), twelve);
    config.fontSize = 12.01f;
    FontAtlas* other = engine::FontAtlasCache::getFontAtlasTTF(config);
    EXPECT_NE(other, twelve);

    // A label holds the first atlas: it survives the purge, emptied, and the labels hear of
    // it; the other goes without a word.
    EventLog events;
    twelve->retain();
    ASSERT_TRUE(twelve->prepareLetterDefinitions(U"abc"));
    engine::FontAtlasCache::purgeCachedData();
    EXPECT_EQ(twelve->getReferenceCount(), 1u);
    EXPECT_EQ(twelve->getLetterCount(), 0u);
    EXPECT_EQ(events.seen, (std::vector<std::pair<std::string, void*>>{{FontAtlas::kEventPurge, twelve},
                                                                        {FontAtlas::kEventReset, twelve}}));
    EXPECT_FALSE(engine::FontAtlasCache::releaseFontAtlas(twelve));

    // The emptied atlas fills again on the next layout.
    EXPECT_TRUE(twelve->prepareLetterDefinitions(U"abc"));
    twelve->release();
}

TEST_F(FontAtlasTest, DirectorResetEmptiesTheFontCaches)
{
    engine::TTFConfig config;
    config.fontFilePath = kSansFont;
    config.fontSize = 18;
    // Held by a label across the reset, as is a bitmap-font description.
    FontAtlas* atlas = engine::FontAtlasCache::getFontAtlasTTF(config);
    ASSERT_NE(atlas, nullptr);
    atlas->retain();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"held"));
    const std::string fnt = TILVAN_TEST_DATA_DIR "/content/text.fnt";
    engine::BMFontConfiguration* description = engine::FontFNT::configurationFor(fnt);
    ASSERT_NE(description, nullptr);
    description->retain();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 1u);

    // A restart resets and leaves the engine usable for the tests that follow.
    engine::Director::getInstance()->restartDirector();

    // The description cache let go: the next request parses the file again.
    EXPECT_EQ(description->getReferenceCount(), 1u);
    EXPECT_NE(engine::FontFNT::configurationFor(fnt), description);
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    EXPECT_EQ(atlas->getLetterCount(), 0u);
    EXPECT_FALSE(engine::FontAtlasCache::releaseFontAtlas(atlas));
    // FreeType has ended: the font file's bytes are gone and a new request opens it again.
    EXPECT_EQ(FontFreeType::getFontDataUseCount(kSansFont), 0u);
    EXPECT_NE(engine::FontAtlasCache::getFontAtlasTTF(config), atlas);
    atlas->release();
    description->release();
    engine::FontAtlasCache::purgeCachedData();
}

TEST_F(FontAtlasTest, OnlyFreeTypeAtlasesPurge)
{
    EventLog events;
    RecordingAtlas* atlas = atlasFor(12);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"xyz"));
    atlas->purgeTextures();
    EXPECT_EQ(atlas->getLetterCount(), 0u);
    EXPECT_EQ(atlas->getPageCount(), 1u);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].first, FontAtlas::kEventPurge);
    EXPECT_EQ(events.seen[1].first, FontAtlas::kEventReset);

    // A char-map atlas is complete when made: a purge leaves it alone and says nothing.
    events.seen.clear();
    engine::FontCharMap* charMap = engine::FontCharMap::create(static_cast<engine::Texture2D*>(nullptr), 8, 8, 32);
    auto* complete = new FontAtlas(charMap);
    complete->addLetterDefinition('A', engine::FontLetterDefinition{});
    complete->purgeTextures();
    EXPECT_EQ(complete->getLetterCount(), 1u);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_FALSE(complete->prepareLetterDefinitions(U"B"));
    complete->release();
}

} // namespace
