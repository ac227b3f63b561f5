/*
 * Checks the finished flag of tile effects, the helpers that collect and release sprite frames,
 * and a breaking effect that plays such frames. Frames are looked up in the shared
 * SpriteFrameCache, so a test that reads them loads the sheet first. The breaking effect is driven
 * through the Director's action manager rather than a running scene, which is why the test calls
 * onEnter and onExit itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/SpriteFrame.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "game/visual/BreakingEffectNode.h"
#include "game/visual/SpriteFrames.h"
#include "game/visual/TileEffectNode.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class TileEffectNodeTest : public BuiltArtFrameTest<64, 64> {
protected:
    static SpriteFrame* cached(const char* name)
    {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

// An effect that completes its construction, as every effect of the board does.
class SettledEffect : public TileEffectNode {
public:
    // Clears the inherited flag, so the effect reports unfinished until end() sets it.
    SettledEffect() { finished = false; }
    void end() { finished = true; }
};

TEST_F(TileEffectNodeTest, AnEffectAnswersFromItsFlag)
{
    SettledEffect effect;
    EXPECT_FALSE(effect.isFinished());
    effect.end();
    EXPECT_TRUE(effect.isFinished());
}

TEST_F(TileEffectNodeTest, FramesComeInNumberOrderRetainedAndSkipMissingNames)
{
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tile-break.plist");
    SpriteFrame* first = cached("tile-break-000.png");
    SpriteFrame* last = cached("tile-break-022.png");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // The cache already holds references of its own, so the test compares against this count
    // instead of a fixed number.
    const unsigned int before = first->getReferenceCount();

    // Numbers 0 to 22 give 23 frames. The list adds one reference to a frame, which
    // releaseSpriteFrames drops again while emptying the list.
    std::vector<SpriteFrame*> frames = buildSpriteFrames("tile-break-%03d.png", 0, 23);
    ASSERT_EQ(frames.size(), 23u);
    EXPECT_EQ(frames.front(), first);
    EXPECT_EQ(frames.back(), last);
    EXPECT_EQ(frames[7], cached("tile-break-007.png"));
    EXPECT_EQ(first->getReferenceCount(), before + 1);
    releaseSpriteFrames(frames);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(first->getReferenceCount(), before);

    struct Case {
        const char* pattern;
        int first;
        int count;
        std::size_t expected;
    };
    // Missing names shorten the result instead of leaving null entries: from 20 with a count of 5,
    // only 020, 021 and 022 are found. A count of zero or a null pattern gives an empty list.
    const Case cases[] = {
        {"tile-break-%03d.png", 0, 0, 0},
        {"tile-break-%03d.png", 20, 5, 3},  // 023 and 024 do not exist
        {"no-such-frame-%d.png", 0, 4, 0},
        {nullptr, 0, 4, 0},
    };
    for (const Case& c : cases) {
        std::vector<SpriteFrame*> some = buildSpriteFrames(c.pattern, c.first, c.count);
        EXPECT_EQ(some.size(), c.expected) << (c.pattern ? c.pattern : "null") << " from " << c.first;
        if (c.expected == 3) {
            EXPECT_EQ(some.back(), last);
        }
        releaseSpriteFrames(some);
    }
}

TEST_F(TileEffectNodeTest, TheBreakPlaysItsFramesInAboutAThirdOfASecond)
{
    auto* effect = new BreakingEffectNode(Color3B(200, 40, 10));
    effect->autorelease();
    // Called by hand because the effect has no parent in a running scene that would do it; the
    // matching onExit closes the test.
    effect->onEnter();
    ActionManager* actions = Director::getInstance()->getActionManager();
    EXPECT_FALSE(effect->isFinished());
    EXPECT_EQ(effect->getContentSize(), Size(320, 320));
    // The frame that starts the action does not count; 23 frames at 60 a second, 1.25 times as fast.
    actions->update(0.0f);
    // 23 / 60 / 1.25 is about 0.307 s. Thirty steps of 0.01 s reach 0.30 s, just short of it, and
    // the next one reaches 0.31 s and passes the end.
    for (int i = 0; i < 30; ++i)
        actions->update(0.01f);
    EXPECT_FALSE(effect->isFinished());
    actions->update(0.01f);
    EXPECT_TRUE(effect->isFinished());
    effect->onExit();
}

TEST_F(TileEffectNodeTest, ABreakWithoutItsSheetIsFinishedAtOnce)
{
    // Dropping the instance and pointing the root at a folder that does not exist leaves the
    // effect no sheet to load. It must then report finished without ever entering a scene, or
    // whoever waits for its end would wait forever.
    FileUtils::destroyInstance();
    FileUtils::setDefaultResourceRootPath("/nonexistent");
    auto* effect = new BreakingEffectNode(Color3B(200, 40, 10));
    effect->autorelease();
    EXPECT_TRUE(effect->isFinished());
    EXPECT_TRUE(effect->getChildren().empty());
}

}  // namespace
}  // namespace engine::test
