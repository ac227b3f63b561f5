#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Color3B.h"
#include "engine/base/PoolManager.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/backend/Types.h"
#include "engine/scene/Scene.h"
#include "game/scenes/ShaderWarmUp.h"
#include "game/visual/RectangleSprite.h"
#include "tests/support/BuiltArtFrame.h"

namespace tilvan::test {
namespace {

constexpr float kWarmUpDt = 1.0f / 60.0f;

bool isPowerOfTwo(int side)
{
    return side > 0 && (side & (side - 1)) == 0;
}

// What the driver builds a sprite's code for: the texture's format and whether its sides are
// powers of two, tiled (repeating) coordinates, the tinting program, blending of the straight
// or premultiplied kind, the stencil test of a clip, and a texture sampled without blending (an
// opaque picture that is not plain white, which is drawn without its texture).
struct SpriteKind {
    engine::backend::PixelFormat format;
    bool powerOfTwo;
    bool tiled;
    bool tinted;
    bool faded;
    bool premultiplied;
    bool clipped;
    bool sampledOpaque;

    auto tie() const { return std::tie(format, powerOfTwo, tiled, tinted, faded, premultiplied, clipped, sampledOpaque); }
    bool operator<(const SpriteKind& other) const { return tie() < other.tie(); }
};

void collectKinds(engine::Node& node, bool clipped, std::set<SpriteKind>& kinds)
{
    clipped = clipped || dynamic_cast<engine::ClippingNode*>(&node) != nullptr;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(&node); sprite != nullptr && sprite->getTexture() != nullptr) {
        const engine::Texture2D& texture = *sprite->getTexture();
        kinds.insert({texture.getPixelFormat(),
                      isPowerOfTwo(texture.getPixelsWide()) && isPowerOfTwo(texture.getPixelsHigh()),
                      dynamic_cast<RectangleSprite*>(sprite) != nullptr, sprite->getColor() != engine::Color3B::WHITE,
                      sprite->getOpacity() < 255, sprite->getBlendFunc() == engine::BlendFunc::ALPHA_PREMULTIPLIED,
                      clipped,
                      texture.getBackendTexture()->isOpaque() && !texture.getBackendTexture()->isPlainWhite()});
    }
    for (engine::Node* child : node.getChildren())
        collectKinds(*child, clipped, kinds);
}

class ShaderWarmUpTest : public engine::test::BuiltArtFrameTest<96, 96> {
protected:
    void TearDown() override
    {
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
        BuiltArtFrameTest::TearDown();
    }

    // Plays the examples to the end as the splash does, drawing each frame, and returns the
    // kinds of sprite the frames showed.
    std::set<SpriteKind> playToTheEnd(int& framesDrawn)
    {
        engine::Scene* scene = engine::Scene::create();
        ShaderWarmUp* warmUp = ShaderWarmUp::create();
        EXPECT_NE(warmUp, nullptr);
        std::set<SpriteKind> kinds;
        if (scene == nullptr || warmUp == nullptr)
            return kinds;
        // It removes itself at the end; the test looks at it after that.
        warmUp->retain();
        scene->addChild(warmUp);
        scene->onEnter();
        const std::size_t limit = warmUp->kinds() + 2;
        for (std::size_t frame = 0; frame < limit && warmUp->getParent() != nullptr; ++frame) {
            warmUp->update(kWarmUpDt);
            collectKinds(*warmUp, false, kinds);
            draw({scene});
            ++framesDrawn;
        }
        EXPECT_EQ(warmUp->getParent(), nullptr) << "the examples never ended";
        scene->onExit();
        warmUp->release();
        return kinds;
    }
};

TEST_F(ShaderWarmUpTest, CoversEveryKindOfSpriteTheGameFirstDrawsAfterTheMenu)
{
    int framesDrawn = 0;
    const std::set<SpriteKind> kinds = playToTheEnd(framesDrawn);
    EXPECT_GT(framesDrawn, 0);
    using engine::backend::PixelFormat;
    const struct {
        const char* where;
        SpriteKind kind;
    } needed[] = {
        {"grey art inside a clip", {PixelFormat::AI88, true, false, true, false, true, true, false}},
        {"grey art with odd sides inside a clip", {PixelFormat::AI88, false, false, true, false, true, true, false}},
        {"a card's tiled backdrop", {PixelFormat::AI88, true, true, true, true, true, false, false}},
        {"a plain rectangle inside a clip", {PixelFormat::RGBA8888, true, true, false, false, false, true, false}},
        {"a tinted rectangle inside a clip", {PixelFormat::RGBA8888, true, true, true, false, false, true, false}},
        {"a faded rectangle inside a clip", {PixelFormat::RGBA8888, true, true, true, true, false, true, false}},
        // A picture drawn into a texture has the drawable's own format.
        {"a picture of the screen faded in", {PixelFormat::AUTO, false, false, true, true, true, false, false}},
        // The tempo covers: opaque pictures shown untinted, sampled without blending.
        {"an opaque picture shown untinted", {PixelFormat::RGBA8888, true, false, false, false, true, false, true}},
    };
    for (const auto& need : needed)
        EXPECT_TRUE(kinds.count(need.kind) == 1) << need.where;
}

}  // namespace
}  // namespace tilvan::test
