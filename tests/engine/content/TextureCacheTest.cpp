/*
 * Checks the texture cache against real files and a recording device. Pictures are asked for at
 * once, in a batch or ahead of time; for the last, a request waits for its decoding and its
 * callback then runs from a scheduler update, so a test has to run frames before it looks at the
 * result. Textures are kept under the file's full path, and the cache holds the reference, so a
 * test that needs one after its removal must retain it. The fixture sets up the device before the
 * cache and stops the cache's loading before it takes anything down.
 */
#include <chrono>
#include <thread>

#include <png.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Image.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/engine/renderer/gl/LogCapture.h"
#include "tests/support/FileUtilsFixture.h"
#include "tests/support/HangGuard.h"

using engine::Image;
using engine::Texture2D;
using engine::TextureCache;
using engine::test::Bytes;
using engine::test::RecordingDevice;
using engine::test::TestDeviceInfo;
using engine::test::encodePng;

namespace {

class TextureCacheTest : public tilvan::test::FileUtilsFixture {
protected:
    void SetUp() override
    {
        FileUtilsFixture::SetUp();
        auto* device = new RecordingDevice();
        auto* deviceInfo = new TestDeviceInfo();
        // Tests that need a refused picture make it wider than 64 pixels: 65 and 80 are used.
        deviceInfo->setMaxTextureSize(64);
        device->setDeviceInfo(deviceInfo);
        engine::backend::Device::setInstance(device);
        // Reads the limits of the current device, so the device has to be installed first.
        engine::Configuration::getInstance()->gatherDeviceInfo();
        cache = new TextureCache();
    }
    void TearDown() override
    {
        // Ends the loading before the cache is released. Both steps come before the device is
        // destroyed, since the textures still have backends made for it.
        cache->waitForQuit();
        cache->release();
        // Objects waiting in the autorelease pool are let go while the device still exists.
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Configuration::destroyInstance();
        engine::backend::Device::destroyInstance();
        FileUtilsFixture::TearDown();
    }
    std::string writeImage(const std::string& name, const Bytes& bytes)
    {
        // Built from a pair of iterators, so zero bytes inside the picture do not end the string
        // early.
        return makeResource(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string writePng(const std::string& name, int width = 2, int height = 2)
    {
        // Every pixel is the same grey, 90, so these pictures differ only in size.
        return writeImage(name, encodePng(width, height, PNG_COLOR_TYPE_GRAY, 8,
                                          Bytes(std::size_t(width) * height, 90)));
    }
    // Runs frames until `done` holds.
    template <class Done>
    void runFramesUntil(Done done)
    {
        // Each step is one scheduler update on the test's own thread, which is where the callbacks
        // of asynchronous loads are run.
        tilvan::test::stepUntil(done, [] { engine::Director::getInstance()->getScheduler()->update(0.016f); });
    }

    TextureCache* cache = nullptr;
};

}  // namespace

TEST_F(TextureCacheTest, SamePathGivesOneTextureUnderItsFullPath)
{
    const std::string fullPath = writePng("a.png");
    Texture2D* first = cache->addImage("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->addImage("a.png"), first);
    EXPECT_EQ(cache->addImage(fullPath), first);
    // Three requests have left the count at 1: addImage hands out the cache's texture without
    // adding a reference for the caller.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("a.png"), first);
    EXPECT_EQ(cache->getTextureForKey(fullPath), first);
    EXPECT_EQ(cache->getKeyForTexture(first), fullPath);

    Image image;
    ASSERT_TRUE(image.initWithImageFile("a.png"));
    // The key is used as it stands, not turned into a full path, so this second texture sits
    // beside the one loaded from the file.
    Texture2D* keyed = cache->addImageWithKey(&image, "a.png");
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed, first);
    // A request by file name still finds the entry under the full path, not the one keyed "a.png"
    // above.
    EXPECT_EQ(cache->addImage("a.png"), first);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");

    cache->removeTextureForKey(fullPath);
    EXPECT_EQ(cache->getTextureForKey(fullPath), nullptr);
}

// A picture that cannot be had, missing, damaged or too large for the device, is answered by
// the one texture that stands in for all such pictures: it holds no pixels (so nothing draws
// it) and measures nothing, it is cached under no name, and each picture is said once.
TEST_F(TextureCacheTest, PicturesThatCannotBeHadShareAStandInAndAreSaidOnce)
{
    makeResource("junk.png", "not an image at all");
    // One pixel over the device's limit of 64: the file decodes, but the device cannot hold it.
    writePng("huge.png", 65, 1);
    const engine::test::LogCapture log;
    Texture2D* standIn = cache->addImage("missing.png");
    ASSERT_NE(standIn, nullptr);
    // "missing.png" and "junk.png" have both been asked for twice by the end, which is what shows
    // that each is said once.
    for (const char* name : {"missing.png", "junk.png", "huge.png", "junk.png", ""})
        EXPECT_EQ(cache->addImage(name), standIn) << name;
    EXPECT_EQ(standIn->getBackendTexture(), nullptr);
    EXPECT_EQ(standIn->getContentSizeInPixels(), engine::Size::ZERO);
    EXPECT_EQ(cache->getTextureForKey("missing.png"), nullptr);
    EXPECT_EQ(cache->getCachedTextureInfo(),
              "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    std::vector<std::string> said;
    // Keeps just the cache's own lines, since a failed load may log from other places too.
    for (const std::string& line : log.getLines())
        if (line.rfind("TextureCache: ", 0) == 0)
            said.push_back(line);
    EXPECT_EQ(said, (std::vector<std::string>{
                        "TextureCache: picture \"missing.png\" not found; nothing is drawn for it\n",
                        "TextureCache: picture \"junk.png\" cannot be read; nothing is drawn for it\n",
                        "TextureCache: picture \"huge.png\" cannot be read; nothing is drawn for it\n",
                        "TextureCache: picture \"\" not found; nothing is drawn for it\n"}));
}

TEST_F(TextureCacheTest, DumpListsEveryTexture)
{
    writePng("dump.png", 32, 32);
    Texture2D* texture = cache->addImage("dump.png");
    ASSERT_NE(texture, nullptr);
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("dump.png\" rc=1 id="), std::string::npos);
    // The grey file has become RGBA: 32 * 32 pixels at 4 bytes are 4096 bytes, or 4 KB. In MB that
    // rounds to 0.00.
    EXPECT_NE(info.find(" 32 x 32 @ 32 bpp => 4 KB\n"), std::string::npos);
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 1 textures, for 4 KB (0.00 MB)\n"),
              std::string::npos);
}

// The game asks for RGBA8888 for its pictures; grey art is still held, and counted, at two
// bytes a pixel.
TEST_F(TextureCacheTest, GreyArtIsHeldAtHalfTheBytesOfColour)
{
    const engine::backend::PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(engine::backend::PixelFormat::RGBA8888);
    writeImage("grey.png", encodePng(32, 32, PNG_COLOR_TYPE_GRAY_ALPHA, 8, Bytes(32 * 32 * 2, 200)));
    writeImage("colour.png", encodePng(32, 32, PNG_COLOR_TYPE_RGB_ALPHA, 8, Bytes(32 * 32 * 4, 200)));
    Texture2D* grey = cache->addImage("grey.png");
    Texture2D* colour = cache->addImage("colour.png");
    // Put back before the assertions, because a failing ASSERT leaves the test at once and the
    // default would stay changed for later ones.
    Texture2D::setDefaultAlphaPixelFormat(previous);
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(grey->getPixelFormat(), engine::backend::PixelFormat::AI88);
    EXPECT_EQ(colour->getPixelFormat(), engine::backend::PixelFormat::RGBA8888);
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("grey.png\" rc=1"), std::string::npos);
    // 32 * 32 pixels at 2 bytes are 2 KB; with the 4 KB of the colour picture the total is 6 KB.
    EXPECT_NE(info.find(" 32 x 32 @ 16 bpp => 2 KB\n"), std::string::npos) << info;
    EXPECT_NE(info.find(" 32 x 32 @ 32 bpp => 4 KB\n"), std::string::npos) << info;
    EXPECT_NE(info.find("2 textures, for 6 KB"), std::string::npos) << info;
}

// The decoder hands grey with alpha over straight; the cache holds it premultiplied, as it holds
// colour, whether it is asked for at once or ahead.
TEST_F(TextureCacheTest, GreyArtIsHeldPremultiplied)
{
    writeImage("now.png", encodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 200, 255, 0}));
    writeImage("ahead.png", encodePng(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 200, 255, 0}));
    Texture2D* ahead = nullptr;
    cache->addImageAsync("ahead.png", [&ahead](Texture2D* texture) { ahead = texture; });
    // The callback sets the pointer, and the texture stays alive after it because the cache holds
    // it.
    runFramesUntil([&ahead] { return ahead != nullptr; });
    for (Texture2D* texture : {cache->addImage("now.png"), ahead}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelFormat(), engine::backend::PixelFormat::AI88);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        auto* stored = dynamic_cast<engine::test::RecordingTexture*>(texture->getBackendTexture());
        ASSERT_NE(stored, nullptr);
        ASSERT_EQ(stored->uploads.size(), 1u);
        // The first pixel is 200 * 200 / 255 = 156.9, rounded to 157, with its alpha of 200 kept.
        // The second has alpha 0, so its 255 becomes 0.
        EXPECT_EQ(stored->uploads[0].bytes, (std::vector<uint8_t>{157, 200, 0, 0}));
    }
}

// A picture drawn small is decoded small, whether asked for at once or ahead; its texture still
// measures the file, so frames cut from it land where they did.
TEST_F(TextureCacheTest, PicturesDrawnSmallAreDecodedSmallAndMeasureTheirFile)
{
    struct Case {
        const char* name;
        float drawnScale;
        // Side of the stored bitmap for a file 32 pixels wide. At 0.4 the picture is drawn 12.8
        // wide and 16 is enough; at 0.2 it is drawn 6.4 wide and 8 is enough.
        uint32_t stored;
    };
    const Case cases[] = {
        {"never said", 0.0f, 32},
        {"drawn whole", 1.0f, 32},
        {"drawn at half is kept whole: it would be enlarged", 0.5f, 32},
        {"drawn at 0.4", 0.4f, 16},
        {"drawn at 0.2", 0.2f, 8},
        {"drawn tiny stops at an eighth", 0.01f, 4},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string now = "now" + std::to_string(index) + ".png";
        // The number goes up only here, so both files of a case share it. Each case needs new
        // names, or the cache would answer with the texture of the case before.
        const std::string ahead = "ahead" + std::to_string(index++) + ".png";
        writePng(now, 32, 32);
        writePng(ahead, 32, 32);
        // Zero stands for a picture whose scale was never set, so the cache is told nothing.
        if (c.drawnScale > 0.0f) {
            // Said before the picture is asked for, because the scale decides how large it is
            // decoded.
            cache->setLargestDrawnScale(now, c.drawnScale);
            cache->setLargestDrawnScale(ahead, c.drawnScale);
        }
        Texture2D* loaded = nullptr;
        cache->addImageAsync(ahead, [&loaded](Texture2D* texture) { loaded = texture; });
        runFramesUntil([&loaded] { return loaded != nullptr; });
        for (Texture2D* texture : {cache->addImage(now), loaded}) {
            ASSERT_NE(texture, nullptr);
            // The backend has the reduced size, while the texture goes on reporting the file's 32
            // pixels.
            EXPECT_EQ(texture->getBackendTexture()->getWidth(), c.stored);
            EXPECT_EQ(texture->getBackendTexture()->getHeight(), c.stored);
            EXPECT_EQ(texture->getPixelsWide(), 32);
            EXPECT_EQ(texture->getContentSizeInPixels().width, 32.0f);
        }
    }
    // The report counts what the textures hold.
    const std::string info = cache->getCachedTextureInfo();
    // Number 5 is the last case, stored as 4 x 4.
    const std::size_t line = info.find("now5.png\" rc=1");
    ASSERT_NE(line, std::string::npos) << info;
    // Finds the first " x " after the name, steps back one character to the width's last digit and
    // takes six characters. An unreduced picture would give "2 x 32" here.
    EXPECT_EQ(info.substr(info.find(" x ", line) - 1, 6), "4 x 4 ") << info;
}

// Pictures asked for together are decoded side by side; each ends up as addImage would make
// it, once, under its full path, at the size it is drawn at, and the failures are skipped.
TEST_F(TextureCacheTest, PicturesAskedForTogetherAreEachLoadedOnce)
{
    // The widths are 8, 16, 24, 32, 40 and 48, so each texture can be matched to its file by size.
    for (int i = 0; i < 6; ++i)
        writePng("together" + std::to_string(i) + ".png", 8 + 8 * i, 16);
    makeResource("junk.png", "not an image at all");
    // Drawn 48 * 0.2 = 9.6 wide, so it is stored at a quarter, 12 wide.
    cache->setLargestDrawnScale("together5.png", 0.2f);
    Texture2D* before = cache->addImage("together0.png");
    ASSERT_NE(before, nullptr);

    // The list mixes in one picture already cached, one asked for twice, one missing and one
    // damaged.
    cache->addImages({"together0.png", "together1.png", "missing.png", "together2.png", "junk.png",
                      "together1.png", "together3.png", "together4.png", "together5.png"});
    // "together0.png" to "together5.png"; the repeat adds nothing, and the two failures are not
    // cached.
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 6>");
    EXPECT_EQ(cache->addImage("together0.png"), before) << "one in the cache already stays as it is";
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        Texture2D* texture = cache->getTextureForKey("together" + std::to_string(i) + ".png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(cache->addImage("together" + std::to_string(i) + ".png"), texture);
        // The parallel loading must leave no reference of its own behind.
        EXPECT_EQ(texture->getReferenceCount(), 1u);
        EXPECT_EQ(texture->getPixelsWide(), 8 + 8 * i);
        EXPECT_EQ(texture->getBackendTexture()->getWidth(), i == 5 ? 12u : uint32_t(8 + 8 * i));
    }
    EXPECT_EQ(cache->getTextureForKey("junk.png"), nullptr);
}

TEST_F(TextureCacheTest, AsyncCallbacksArriveInOrderOnTheMainThread)
{
    writePng("one.png");
    writePng("two.png");
    makeResource("bad.png", "garbage");
    writePng("big.png", 80, 2);
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::string> order;
    std::vector<Texture2D*> textures;
    auto record = [&](const std::string& name) {
        // The name is captured by value: the string passed to record is a temporary and is gone by
        // the time the callback runs.
        return [&, name](Texture2D* texture) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            order.push_back(name);
            textures.push_back(texture);
        };
    };
    cache->addImageAsync("missing.png", record("missing"));
    // No frame has run yet, so a missing file is answered inside the call itself.
    EXPECT_EQ(order, (std::vector<std::string>{"missing"}));
    // "one" is asked for twice while nothing is cached; both callbacks must get the same texture.
    for (const char* name : {"one", "two", "bad", "big", "one"}) {
        cache->addImageAsync(std::string(name) + ".png", record(name));
    }
    runFramesUntil([&] { return order.size() == 6; });
    // The order is that of the requests, with failures keeping their place among the successes.
    ASSERT_EQ(order, (std::vector<std::string>{"missing", "one", "two", "bad", "big", "one"}));
    Texture2D* standIn = cache->addImage("missing.png");
    EXPECT_EQ(textures[0], standIn);
    EXPECT_NE(textures[1], nullptr);
    EXPECT_NE(textures[1], standIn);
    EXPECT_NE(textures[2], nullptr);
    EXPECT_EQ(textures[3], standIn);
    // A texture the device refused is a failure, not a texture to hand out or cache.
    EXPECT_EQ(textures[4], standIn);
    EXPECT_EQ(cache->getTextureForKey("big.png"), nullptr);
    EXPECT_EQ(textures[5], textures[1]);
    EXPECT_EQ(cache->getTextureForKey("one.png"), textures[1]);

    // Cached: called before returning.
    cache->addImageAsync("two.png", record("again"));
    EXPECT_EQ(order.back(), "again");
    EXPECT_EQ(textures.back(), textures[2]);
}

TEST_F(TextureCacheTest, UnboundRequestsStillCacheTheirTexture)
{
    writePng("quiet.png");
    writePng("loud.png");
    int quietCalls = 0;
    int loudCalls = 0;
    // The last argument names the request, so that unbindImageAsync can find it.
    cache->addImageAsync("quiet.png", [&](Texture2D*) { ++quietCalls; }, "quiet");
    cache->unbindImageAsync("quiet");
    cache->addImageAsync("loud.png", [&](Texture2D*) { ++loudCalls; });
    // Callbacks come in the order of the requests, so once "loud" has been called, "quiet" has had
    // its turn.
    runFramesUntil([&] { return loudCalls == 1; });
    EXPECT_EQ(quietCalls, 0);
    EXPECT_NE(cache->getTextureForKey("quiet.png"), nullptr);

    // A second round after the first drained is scheduled afresh.
    writePng("later.png");
    int laterCalls = 0;
    cache->addImageAsync("later.png", [&](Texture2D* texture) { laterCalls += texture ? 1 : 0; });
    runFramesUntil([&] { return laterCalls == 1; });
    EXPECT_EQ(laterCalls, 1);
}

// Once the wait returns the loader has every picture decoded: the next frames hand all of them out.
TEST_F(TextureCacheTest, WaitingForAsyncLoadsLeavesNothingInTheLoadersHands)
{
    cache->waitForAsyncLoads(); // nothing asked for: returns at once
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back(writePng("wait" + std::to_string(i) + ".png", 32, 32));
    int calls = 0;
    for (const std::string& name : names)
        cache->addImageAsync(name, [&calls](Texture2D* texture) { calls += texture != nullptr ? 1 : 0; });
    // Without this wait the two frames below could run before the loader is done, and the count
    // would fall short of 6.
    cache->waitForAsyncLoads();
    // The first update starts the cache's timer, the second runs it.
    for (int frame = 0; frame < 2; ++frame)
        engine::Director::getInstance()->getScheduler()->update(0.016f);
    EXPECT_EQ(calls, 6);
}

TEST_F(TextureCacheTest, EtcCompanionAndNinePatchFiles)
{
    // A PKM header of 16 bytes: the magic, the version, two bytes of type, then the padded and the
    // real sizes as big-endian pairs, all 4.
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 4, 0, 4};
    // A 4 x 4 picture is one ETC1 block of 8 bytes.
    pkm.resize(16 + 8, 0);
    writeImage("a.pkm", pkm);
    // The companion is found by name, the picture's own with "@alpha" added. "b.pkm" has none and
    // must load without it.
    writeImage("a.pkm@alpha", pkm);
    writeImage("b.pkm", pkm);
    Texture2D* withCompanion = cache->addImage("a.pkm");
    Texture2D* without = cache->addImage("b.pkm");
    ASSERT_NE(withCompanion, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(withCompanion->hasAlphaTexture());
    EXPECT_FALSE(without->hasAlphaTexture());

    // The marks read the same from colour and from grey art.
    Bytes rgba(5 * 5 * 4, 0);
    // The marks are opaque pixels in the top row, at x = 1 and x = 2; all the other pixels are
    // transparent.
    rgba[1 * 4 + 3] = 255;
    rgba[2 * 4 + 3] = 255;
    Bytes greyAlpha(5 * 5 * 2, 0);
    // The same two pixels, with alpha as the second of two bytes instead of the fourth of four.
    greyAlpha[1 * 2 + 1] = 255;
    greyAlpha[2 * 2 + 1] = 255;
    writeImage("button.9.png", encodePng(5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
    writeImage("grey.9.png", encodePng(5, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 8, greyAlpha));
    for (const char* name : {"button.9.png", "grey.9.png"}) {
        SCOPED_TRACE(name);
        Texture2D* patch = cache->addImage(name);
        ASSERT_NE(patch, nullptr);
        ASSERT_TRUE(patch->hasNinePatchInfo());
        // Null asks for the texture's default inset. Marks at x = 1 and 2 give a start of 1 and a
        // width of 2, so x is counted with the border column included.
        EXPECT_EQ(patch->getSpriteFrameCapInset(nullptr).origin.x, 1.0f);
        EXPECT_EQ(patch->getSpriteFrameCapInset(nullptr).size.width, 2.0f);
    }
}

TEST_F(TextureCacheTest, RemovedTexturesAreLoadedAfreshAndLiveOnWhileRetained)
{
    writePng("r.png", 2, 2);
    Texture2D* first = cache->addImage("r.png");
    ASSERT_NE(first, nullptr);
    // Keeps the texture alive past its removal from the cache, so that its count and size can
    // still be read.
    first->retain();
    writePng("r.png", 4, 4);
    // The file on disk is now 4 x 4, but a cached texture is handed out without reading it again.
    EXPECT_EQ(cache->addImage("r.png"), first);

    cache->removeTextureForKey("r.png");
    // The cache has dropped its reference, and the test's own is the one left.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    Texture2D* second = cache->addImage("r.png");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPixelsWide(), 4);
    EXPECT_EQ(first->getPixelsWide(), 2);
    // Removing a key that is not there must do nothing.
    cache->removeTextureForKey("absent.png");

    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureForKey("r.png"), nullptr);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
    first->release();
}

TEST_F(TextureCacheTest, TextureLoadedWhileItsAsyncRequestWaitsIsTheOneHandedOut)
{
    writePng("m.png");
    Texture2D* handed = nullptr;
    int calls = 0;
    cache->addImageAsync("m.png", [&](Texture2D* texture) {
        handed = texture;
        ++calls;
    });
    // Loads the same picture while the request is still waiting for a frame. The request must then
    // hand out this texture rather than cache a second one over it.
    Texture2D* loaded = cache->addImage("m.png");
    ASSERT_NE(loaded, nullptr);
    runFramesUntil([&] { return calls == 1; });
    EXPECT_EQ(handed, loaded);
    EXPECT_EQ(loaded->getReferenceCount(), 1u);
}

TEST_F(TextureCacheTest, ReleasedCacheIsNeverCalledByTheScheduler)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    writePng("p.png");
    // Released with a load still pending: the callback is dropped with the request.
    cache->addImageAsync("p.png", [](Texture2D*) { ADD_FAILURE() << "called after release"; });
    // Drops the cache without waitForQuit, so the release itself has to deal with the waiting
    // request.
    cache->release();
    // If the cache were still registered with the scheduler, this update would call into a
    // destroyed object.
    scheduler->update(0.016f);

    // Released after its loads drained, which must have left the scheduler too.
    cache = new TextureCache();
    int calls = 0;
    cache->addImageAsync("p.png", [&](Texture2D*) { ++calls; });
    runFramesUntil([&] { return calls == 1; });
    cache->release();
    scheduler->update(0.016f);
    // TearDown waits for and releases whatever cache points to, so it needs a live one.
    cache = new TextureCache();
}

TEST_F(TextureCacheTest, RequestsAfterQuitAreNeverDecoded)
{
    writePng("before.png");
    writePng("after.png");
    int before = 0;
    int after = 0;
    cache->addImageAsync("before.png", [&](Texture2D*) { ++before; });
    // One completed load first shows that loading worked before the quit.
    runFramesUntil([&] { return before == 1; });
    // TearDown calls this a second time, so quitting twice has to be harmless.
    cache->waitForQuit();
    cache->addImageAsync("after.png", [&](Texture2D*) { ++after; });
    // There is no event to wait for when nothing should happen, so the test gives a wrong load 20
    // frames and at least 40 ms to show itself.
    for (int frame = 0; frame < 20; ++frame) {
        engine::Director::getInstance()->getScheduler()->update(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(after, 0);
    EXPECT_EQ(cache->getTextureForKey("after.png"), nullptr);
}
