/*
 * Tests a box built from three pictures: a fill, an outline and a progress overlay. The helpers
 * reach these children by index, so the tests depend on the order in which init adds them. The
 * pop-in is driven by fixed steps of 1/64 s, which makes its delay and length whole numbers of
 * frames. The last test removes the art and expects init to fail while the other calls stay
 * harmless.
 */
#include <gtest/gtest.h>

#include "engine/content/SpriteFrameCache.h"
#include "game/visual/FillRect.h"
#include "game/visual/SkinPalette.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class FillRectTest : public BuiltArtFrameTest<64, 64> {
protected:
    // The sheet has to be in the cache before a box is made, because init returns false without
    // its art.
    void SetUp() override
    {
        BuiltArtFrameTest<64, 64>::SetUp();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("gameplay-common.plist");
    }

    static FillRect* make(bool square, float height)
    {
        auto* box = new FillRect();
        box->autorelease();
        EXPECT_TRUE(box->init(SkinType::tilvan2, square, height));
        return box;
    }

    // Children in the order they were added: fill, outline, progress overlay.
    static Node* fillOf(FillRect* box) { return box->getChildren().at(0); }
    static Node* outlineOf(FillRect* box) { return box->getChildren().at(1); }
    static Node* progressOf(FillRect* box) { return box->getChildren().at(2); }
};

TEST_F(FillRectTest, ANewBoxIsFullSizeUnlitWithFillAndProgressHidden)
{
    struct Case {
        bool square;
        Size art;
    };
    // Both pictures are 128 high, so a height of 64 scales them by 0.5: the square box becomes 64
    // by 64 and the other 32 by 64.
    for (const Case& c : {Case{true, Size(128, 128)}, Case{false, Size(64, 128)}}) {
        FillRect* box = make(c.square, 64);
        const Color3B background = getSkinBackgroundColor(SkinType::tilvan2);
        EXPECT_EQ(box->getContentSize(), c.art);
        EXPECT_EQ(box->getScaledSize(), Size(c.art.width / 2, 64));
        EXPECT_FLOAT_EQ(outlineOf(box)->getScale(), 0.5f);
        EXPECT_EQ(outlineOf(box)->getOpacity(), 51);
        EXPECT_EQ(outlineOf(box)->getColor(), background);
        EXPECT_FALSE(fillOf(box)->isVisible());
        EXPECT_FALSE(progressOf(box)->isVisible());
        EXPECT_TRUE(box->isPopInDone());

        // The box's own opacity does not reach the unlit outline, which stays at 51, a fifth of
        // 255.
        box->setOpacity(0);
        EXPECT_EQ(outlineOf(box)->getOpacity(), 51);
        box->setLit(true);
        EXPECT_EQ(outlineOf(box)->getOpacity(), 255);
        EXPECT_FALSE(progressOf(box)->isVisible());
        box->setLit(false);
        EXPECT_EQ(outlineOf(box)->getOpacity(), 51);
        // The progress overlay appears when the light goes off, not when it comes on.
        EXPECT_TRUE(progressOf(box)->isVisible());
        box->showFill();
        EXPECT_TRUE(fillOf(box)->isVisible());
        box->hideFill();
        EXPECT_FALSE(fillOf(box)->isVisible());
        box->incrementCount();
        box->incrementCount();
        box->decrementCount();
        EXPECT_EQ(box->count, 1);
    }
}

TEST_F(FillRectTest, APopInWaitsForItsDelayThenOvershootsAndSettles)
{
    FillRect* box = make(true, 64);
    // The returned time is 0.25, not the 0.75 of delay and pop together.
    EXPECT_FLOAT_EQ(box->popIn(0.5f, 0.25f), 0.25f);
    EXPECT_FALSE(box->isPopInDone());
    const float frame = 1.0f / 64.0f;
    // 32 frames of 1/64 s cover the 0.5 s delay, and the box stays at scale 0 throughout.
    for (int i = 0; i < 32; ++i) {
        box->update(frame);
        ASSERT_FLOAT_EQ(outlineOf(box)->getScale(), 0.0f) << "frame " << i;
    }
    float largest = 0.0f;
    int frames = 0;
    while (!box->isPopInDone() && frames < 100) {
        box->update(frame);
        ++frames;
        largest = std::max(largest, outlineOf(box)->getScale());
    }
    EXPECT_EQ(frames, 16);
    // The overshoot is relative to the resting scale: 0.5 * 1.25 = 0.625.
    EXPECT_FLOAT_EQ(largest, 0.5f * 1.25f);
    EXPECT_FLOAT_EQ(outlineOf(box)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(fillOf(box)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(progressOf(box)->getScale(), 0.5f);

    // Without a delay the pop starts on the next update.
    box->popIn(0.0f, 0.25f);
    box->update(frame);
    EXPECT_GT(outlineOf(box)->getScale(), 0.0f);
}

TEST_F(FillRectTest, ABoxWithoutItsArtRefusesToInitialise)
{
    // Destroying the cache drops the sheet that SetUp loaded, so init finds no frames and adds no
    // children.
    SpriteFrameCache::destroyInstance();
    auto* box = new FillRect();
    box->autorelease();
    EXPECT_FALSE(box->init(SkinType::tilvan1, true, 64));
    EXPECT_EQ(box->getChildCount(), 0u);
    // Its setters skip the missing pictures.
    box->setLit(true);
    box->setFillAmount(0.5f);
    box->showFill();
    box->popIn(0.1f, 0.25f);
    box->update(0.5f);
    EXPECT_EQ(box->getScaledSize(), Size(0, 0));
}

}  // namespace
}  // namespace engine::test
