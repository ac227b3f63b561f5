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
#include "tests/engine/content/ContentTestSupport.h"
#include "tests/support/FileUtilsFixture.h"

using engine::Image;
using engine::Texture2D;
using engine::TextureCache;
using namespace engine::test;

namespace {

class TextureCacheTest : public tilvan::test::FileUtilsFixture {
protected:
    void SetUp() override
    {
        FileUtilsFixture::SetUp();
        engine::backend::Device::setInstance(new RecordingDevice());
        deviceInfo.setMaxTextureSize(64);
        engine::Configuration::getInstance()->gatherDeviceInfo(deviceInfo);
        cache = new TextureCache();
    }
    void TearDown() override
    {
        cache->waitForQuit();
        cache->release();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Configuration::destroyInstance();
        engine::backend::Device::destroyInstance();
        FileUtilsFixture::TearDown();
    }
    std::string writeImage(const std::string& name, const Bytes& bytes)
    {
        return makeResource(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string writePng(const std::string& name, int width = 2, int height = 2)
    {
        return writeImage(name, encodePng(width, height, PNG_COLOR_TYPE_GRAY, 8,
                                          Bytes(std::size_t(width) * height, 90)));
    }
    // Runs frames until `done` holds or a generous time has passed.
    template <class Done>
    void runFramesUntil(Done done)
    {
        for (int frame = 0; frame < 2000 && !done(); ++frame) {
            engine::Director::getInstance()->getScheduler()->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TestDeviceInfo deviceInfo;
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
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getTextureForKey("a.png"), first);
    EXPECT_EQ(cache->getTextureForKey(fullPath), first);
    EXPECT_EQ(cache->getKeyForTexture(first), fullPath);

    Image image;
    ASSERT_TRUE(image.initWithImageFile("a.png"));
    Texture2D* keyed = cache->addImageWithKey(&image, "a.png");
    ASSERT_NE(keyed, nullptr);
    EXPECT_NE(keyed, first);
    EXPECT_EQ(cache->addImage("a.png"), first);
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 2>");

    cache->removeTextureForKey(fullPath);
    EXPECT_EQ(cache->getTextureForKey(fullPath), nullptr);
}

TEST_F(TextureCacheTest, FailuresCacheNothing)
{
    makeResource("junk.png", "not an image at all");
    writePng("huge.png", 65, 1);
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("junk.png"), nullptr);
    // Decodes, but the device refuses a texture that large.
    EXPECT_EQ(cache->addImage("huge.png"), nullptr);
    EXPECT_EQ(cache->getCachedTextureInfo(),
              "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, DumpListsEveryTexture)
{
    writePng("dump.png", 32, 32);
    Texture2D* texture = cache->addImage("dump.png");
    ASSERT_NE(texture, nullptr);
    const std::string info = cache->getCachedTextureInfo();
    EXPECT_NE(info.find("dump.png\" rc=1 id="), std::string::npos);
    EXPECT_NE(info.find(" 32 x 32 @ 32 bpp => 4 KB\n"), std::string::npos);
    EXPECT_NE(info.find("TextureCache dumpDebugInfo: 1 textures, for 4 KB (0.00 MB)\n"),
              std::string::npos);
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
        return [&, name](Texture2D* texture) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            order.push_back(name);
            textures.push_back(texture);
        };
    };
    cache->addImageAsync("missing.png", record("missing"));
    EXPECT_EQ(order, (std::vector<std::string>{"missing"}));
    for (const char* name : {"one", "two", "bad", "big", "one"}) {
        cache->addImageAsync(std::string(name) + ".png", record(name));
    }
    runFramesUntil([&] { return order.size() == 6; });
    ASSERT_EQ(order, (std::vector<std::string>{"missing", "one", "two", "bad", "big", "one"}));
    EXPECT_NE(textures[1], nullptr);
    EXPECT_NE(textures[2], nullptr);
    EXPECT_EQ(textures[3], nullptr);
    // A texture the device refused is a failure, not a texture to hand out or cache.
    EXPECT_EQ(textures[4], nullptr);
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
    cache->addImageAsync("quiet.png", [&](Texture2D*) { ++quietCalls; }, "quiet");
    cache->unbindImageAsync("quiet");
    cache->addImageAsync("loud.png", [&](Texture2D*) { ++loudCalls; });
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

TEST_F(TextureCacheTest, EtcCompanionAndNinePatchFiles)
{
    Bytes pkm = {'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 4, 0, 4, 0, 4, 0, 4};
    pkm.resize(16 + 8, 0);
    writeImage("a.pkm", pkm);
    writeImage("a.pkm@alpha", pkm);
    writeImage("b.pkm", pkm);
    Texture2D* withCompanion = cache->addImage("a.pkm");
    Texture2D* without = cache->addImage("b.pkm");
    ASSERT_NE(withCompanion, nullptr);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(withCompanion->hasAlphaTexture());
    EXPECT_FALSE(without->hasAlphaTexture());

    Bytes rgba(5 * 5 * 4, 0);
    rgba[1 * 4 + 3] = 255;
    rgba[2 * 4 + 3] = 255;
    writeImage("button.9.png", encodePng(5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba));
    Texture2D* patch = cache->addImage("button.9.png");
    ASSERT_NE(patch, nullptr);
    ASSERT_TRUE(patch->hasNinePatchInfo());
    EXPECT_EQ(patch->getSpriteFrameCapInset(nullptr).origin.x, 1.0f);
    EXPECT_EQ(patch->getSpriteFrameCapInset(nullptr).size.width, 2.0f);
}
