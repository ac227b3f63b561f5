/*
 * Checks how sprite sheets are turned into named frames, and when those frames and their textures
 * are dropped again. Sheets are built as value maps by sheet(); load() passes them straight to the
 * cache with a ready texture, while writeSheet() puts a plist and a PNG on disk for tests that go
 * through files. The tests cover the four layouts, polygon meshes and broken ones, aliases,
 * texture names and pixel formats. The fixture's cache pointer must be fetched anew after the
 * director restarts.
 */
#include "engine/content/SpriteFrameCache.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/SpriteFrame.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/V3F_C4B_T2F.h"
#include "tests/engine/content/SpriteTestSupport.h"
#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/support/ScratchRoot.h"

namespace engine {
namespace {

// Wraps frames and metadata in the structure the cache expects. The format is written last, so it
// replaces a format entry already in the metadata.
ValueMap sheet(int format, ValueMap frames, ValueMap metadata = {})
{
    metadata["format"] = format;
    return ValueMap{{"frames", Value(std::move(frames))}, {"metadata", Value(std::move(metadata))}};
}

class SpriteFrameCacheTest : public test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        // Made before any log capture: the director points the log at its console.
        Director::getInstance();
        cache = SpriteFrameCache::getInstance();
        dir = tilvan::test::scratchRoot() + "/sprite_sheets/";
        FileUtils::getInstance()->createDirectory(dir);
    }

    // Feeds a dictionary to the cache with a 64 x 32 texture, so no file is read. The result is
    // null when the sheet did not add a frame of that name.
    SpriteFrame* load(const ValueMap& dictionary, const std::string& name)
    {
        cache->addSpriteFramesWithDictionary(dictionary, texture(64, 32), "sheet.plist");
        return cache->getSpriteFrameByName(name);
    }
    // A 4 x 4 PNG and a sheet beside it naming it; returns the sheet's path.
    std::string writeSheet(const std::string& name, const ValueMap& dictionary)
    {
        // Sixteen pixels of four channels make the 64 bytes, all 0xFF, so the image is opaque
        // white.
        const test::Bytes png = test::encodePng(4, 4, 6, 8, test::Bytes(64, 0xFF));
        // The stream is a temporary that closes at the end of this statement, so the PNG is
        // complete on disk before a test loads it.
        std::ofstream(dir + name + ".png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        EXPECT_TRUE(FileUtils::getInstance()->writeValueMapToFile(dictionary, dir + name + ".plist"));
        return dir + name + ".plist";
    }

    SpriteFrameCache* cache = nullptr;
    std::string dir;
};

TEST_F(SpriteFrameCacheTest, EachLayoutGivesItsFrame)
{
    // Used for formats 2 and 1 alike, to show that format 1 ignores the rotated flag while reading
    // the rest the same way.
    const ValueMap rotatedEntry{{"frame", Value("{{2,4},{30,40}}")},
                                {"rotated", Value(true)},
                                {"offset", Value("{1,-1}")},
                                {"sourceSize", Value("{34,42}")}};
    // Format 0 keeps its numbers in separate keys, and a negative original width counts by its
    // magnitude, so -34 gives 34. Format 3 takes only the origin from textureRect and the size
    // from spriteSize, which is why the 99 x 99 there must not show up in the result.
    const struct {
        int format;
        ValueMap entry;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    } cases[] = {
        {2, rotatedEntry, Rect(2, 4, 30, 40), true, Vec2(1, -1), Size(34, 42)},
        {1, rotatedEntry, Rect(2, 4, 30, 40), false, Vec2(1, -1), Size(34, 42)},
        {0,
         {{"x", Value(2)}, {"y", Value(4)}, {"width", Value(30)}, {"height", Value(40)},
          {"offsetX", Value(1.5f)}, {"offsetY", Value(-1)}, {"originalWidth", Value(-34)},
          {"originalHeight", Value(42)}},
         Rect(2, 4, 30, 40), false, Vec2(1.5f, -1), Size(34, 42)},
        {3,
         {{"spriteSize", Value("{30,40}")}, {"textureRect", Value("{{2,4},{99,99}}")},
          {"textureRotated", Value(true)}, {"spriteOffset", Value("{1,-1}")},
          {"spriteSourceSize", Value("{34,42}")}, {"anchor", Value("{0.25,0.5}")}},
         Rect(2, 4, 30, 40), true, Vec2(1, -1), Size(34, 42)},
    };
    for (const auto& c : cases) {
        const std::string name = "format" + std::to_string(c.format) + ".png";
        SpriteFrame* frame = load(sheet(c.format, {{name, Value(c.entry)}}), name);
        ASSERT_NE(frame, nullptr) << c.format;
        EXPECT_EQ(frame->getRectInPixels(), c.rect) << c.format;
        EXPECT_EQ(frame->isRotated(), c.rotated) << c.format;
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset) << c.format;
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.original) << c.format;
        // Of the four entries only the format 3 one has an anchor, so the others must report none.
        EXPECT_EQ(frame->hasAnchorPoint(), c.format == 3) << c.format;
    }
    EXPECT_EQ(cache->getSpriteFrameByName("format3.png")->getAnchorPoint(), Vec2(0.25f, 0.5f));
    // An unknown layout adds nothing.
    EXPECT_EQ(load(sheet(7, {{"seven.png", Value(rotatedEntry)}}), "seven.png"), nullptr);
}

// Read from the sheet alone: nothing is loaded, and what is missing measures nothing.
TEST_F(SpriteFrameCacheTest, AFramesOriginalSizeIsReadWithoutLoadingItsSheet)
{
    // The packed frame is 3 x 2 and the original 34 x 42, so a mix-up of the two sizes would show.
    const ValueMap entry{{"frame", Value("{{0,0},{3,2}}")}, {"offset", Value("{0,0}")}, {"sourceSize", Value("{34,42}")}};
    const std::string path = writeSheet("measured", sheet(2, {{"measured.png", Value(entry)}}));
    EXPECT_EQ(SpriteFrameCache::frameOriginalSize(path, "measured.png"), Size(34, 42));
    // The lookup must leave both caches as they were: no frame here, no texture below.
    EXPECT_EQ(cache->getSpriteFrameByName("measured.png"), nullptr);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(dir + "measured.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::frameOriginalSize(path, "other.png"), Size::ZERO);
    EXPECT_EQ(SpriteFrameCache::frameOriginalSize(dir + "absent.plist", "measured.png"), Size::ZERO);
}

TEST_F(SpriteFrameCacheTest, PolygonFramesCarryTheirMesh)
{
    // Vertices and UVs are flat lists of x y pairs, and triangles are indices into them. Both
    // lists describe the same three corners, the UVs being shifted by the rect's origin of 2, 2.
    const ValueMap entry{{"spriteSize", Value("{10,10}")},
                         {"textureRect", Value("{{2,2},{10,10}}")},
                         {"spriteSourceSize", Value("{10,10}")},
                         {"vertices", Value("0 0 10 0 10 10")},
                         {"verticesUV", Value("2 2 12 2 12 12")},
                         {"triangles", Value("0 1 2")}};
    SpriteFrame* frame = load(sheet(3, {{"mesh.png", Value(entry)}}, {{"size", Value("{64,32}")}}),
                              "mesh.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->hasPolygonInfo());
    const PolygonInfo& mesh = frame->getPolygonInfo();
    // Stops the test if the count is wrong, since the loop below reads three vertices.
    ASSERT_EQ(mesh.getVertCount(), 3);
    // The sheet counts y downwards from the top and the mesh upwards from the bottom, so y becomes
    // 10 - y: the corner 0, 0 ends up at 0, 10.
    const Vec3 positions[] = {Vec3(0, 10, 0), Vec3(10, 10, 0), Vec3(10, 0, 0)};
    // Pixel UVs are divided by the 64 x 32 size, so x 12 gives 0.1875 and y 2 gives 0.0625. Unlike
    // the positions, v is not flipped.
    const Tex2F uvs[] = {{2.0f / 64, 2.0f / 32}, {12.0f / 64, 2.0f / 32}, {12.0f / 64, 12.0f / 32}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh.triangles.verts[i].vertices, positions[i]) << i;
        EXPECT_FLOAT_EQ(mesh.triangles.verts[i].texCoords.u, uvs[i].u) << i;
        EXPECT_FLOAT_EQ(mesh.triangles.verts[i].texCoords.v, uvs[i].v) << i;
        EXPECT_EQ(mesh.triangles.verts[i].colors, Color4B::WHITE);
    }
    EXPECT_EQ(std::vector<unsigned short>(mesh.triangles.indices, mesh.triangles.indices + 3),
              (std::vector<unsigned short>{0, 1, 2}));
    EXPECT_EQ(mesh.getRect(), Rect(0, 0, 10, 10));
}

TEST_F(SpriteFrameCacheTest, MeshesThatReadPastTheirVerticesAreDropped)
{
    // Each row breaks one rule: two UV pairs for three vertices, an index of 3 where 2 is the
    // last, and a negative index, which an unsigned short would turn into 65535.
    const struct {
        const char* name;
        const char* uvs;
        const char* triangles;
    } cases[] = {
        {"short-uv.png", "2 2 12 2", "0 1 2"},
        {"index-past.png", "2 2 12 2 12 12", "0 1 3"},
        {"negative.png", "2 2 12 2 12 12", "0 -1 2"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the name searched for below must come from this row's own
        // warning.
        test::LogCapture log;
        const ValueMap entry{{"spriteSize", Value("{10,10}")},
                             {"spriteSourceSize", Value("{10,10}")},
                             {"vertices", Value("0 0 10 0 10 10")},
                             {"verticesUV", Value(c.uvs)},
                             {"triangles", Value(c.triangles)}};
        SpriteFrame* frame =
            load(sheet(3, {{c.name, Value(entry)}}, {{"size", Value("{64,32}")}}), c.name);
        ASSERT_NE(frame, nullptr) << c.name;  // the image itself still works
        EXPECT_FALSE(frame->hasPolygonInfo()) << c.name;
        EXPECT_NE(log.getText().find(c.name), std::string::npos) << log.getText();
    }
}

TEST_F(SpriteFrameCacheTest, SheetsLoadOnceAndUnloadWithTheirAliases)
{
    const ValueMap entry{{"spriteSize", Value("{2,2}")},
                         {"textureRect", Value("{{0,0},{2,2}}")},
                         {"spriteSourceSize", Value("{2,2}")},
                         {"aliases", Value(ValueVector{Value("x"), Value("y")})}};
    const std::string path =
        writeSheet("aliased", sheet(3, {{"frame.png", Value(entry)}}));
    // The sheet does not name a texture, so the cache has to find the PNG of the same name beside
    // it.
    cache->addSpriteFramesWithFile(path);
    SpriteFrame* frame = cache->getSpriteFrameByName("frame.png");
    ASSERT_NE(frame, nullptr);
    // An alias leads to the very same frame object, not to a copy.
    EXPECT_EQ(cache->getSpriteFrameByName("x"), frame);
    EXPECT_EQ(cache->getSpriteFrameByName("y"), frame);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), 4);  // aliased.png beside the sheet

    cache->addSpriteFramesWithFile(path);
    // The same pointer after a second load shows that the existing frame was kept and not rebuilt.
    EXPECT_EQ(cache->getSpriteFrameByName("frame.png"), frame);

    // Unloading by file must also drop the alias, which would otherwise still lead to a frame of
    // the removed sheet.
    cache->removeSpriteFramesFromFile(path);
    EXPECT_EQ(cache->getSpriteFrameByName("frame.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("x"), nullptr);

    // Missing sheets change nothing.
    cache->addSpriteFramesWithFile(dir + "missing.plist");
    cache->removeSpriteFramesFromFile(dir + "missing.plist");
}

TEST_F(SpriteFrameCacheTest, TheTextureNameDefaultsToTheSheetsOwn)
{
    // A plist extension is replaced by png, and a name without an extension gets it appended. A
    // texture named in the metadata is looked for in the sheet's own directory.
    EXPECT_EQ(SpriteFrameCache::texturePathForSheet({}, "dir/sheet.plist"), "dir/sheet.png");
    EXPECT_EQ(SpriteFrameCache::texturePathForSheet({}, "sheet"), "sheet.png");
    const ValueMap named = sheet(0, {}, {{"textureFileName", Value("art.png")}});
    EXPECT_EQ(SpriteFrameCache::texturePathForSheet(named, "dir/sheet.plist"), "dir/art.png");
}

TEST_F(SpriteFrameCacheTest, ASheetsPixelFormatAppliesToItsTextureOnly)
{
    const ValueMap entry{{"frame", Value("{{0,0},{2,2}}")}, {"sourceSize", Value("{2,2}")}};
    const std::string path = writeSheet(
        "sixteen", sheet(2, {{"small.png", Value(entry)}}, {{"pixelFormat", Value("RGBA4444")}}));
    // The default format is global state, so it is noted here to check that loading the sheet
    // leaves it unchanged.
    const backend::PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    cache->addSpriteFramesWithFile(path);
    SpriteFrame* frame = cache->getSpriteFrameByName("small.png");
    ASSERT_NE(frame, nullptr);
    // RGBA4444 packs four channels of 4 bits into 16.
    EXPECT_EQ(frame->getTexture()->getBitsPerPixelForFormat(), 16u);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
    // A second sheet that gives no format must load at the usual 32 bits, which shows that the
    // first sheet's choice did not carry over.
    const std::string other = writeSheet("other", sheet(2, {{"big.png", Value(entry)}}));
    cache->addSpriteFramesWithFile(other);
    EXPECT_EQ(cache->getSpriteFrameByName("big.png")->getTexture()->getBitsPerPixelForFormat(), 32u);
}

TEST_F(SpriteFrameCacheTest, TheDirectorsRestartDropsSheetsAndTextures)
{
    const ValueMap entry{{"frame", Value("{{0,0},{2,2}}")}, {"sourceSize", Value("{2,2}")}};
    cache->addSpriteFramesWithFile(writeSheet("kept", sheet(2, {{"kept.png", Value(entry)}})));
    ASSERT_NE(cache->getSpriteFrameByName("kept.png"), nullptr);
    Director* director = Director::getInstance();
    // The key is read before the restart, while the frame and its texture can still be reached.
    const std::string key = director->getTextureCache()->getKeyForTexture(
        cache->getSpriteFrameByName("kept.png")->getTexture());
    // With an empty key the lookup after the restart would find nothing anyway and prove nothing.
    ASSERT_FALSE(key.empty());

    director->restartDirector();
    // Fetched again because the restart may replace the cache object, and the fixture's old
    // pointer must not be used after that.
    cache = SpriteFrameCache::getInstance();
    EXPECT_EQ(cache->getSpriteFrameByName("kept.png"), nullptr);
    ASSERT_NE(director->getTextureCache(), nullptr);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(key), nullptr);
}

}  // namespace
}  // namespace engine
