/*
 * Steps a banner frame by frame over a score sprite and a message label, and checks what it does
 * to them and when. SetUp builds the small scene with the banner in it and swaps the banner's
 * shake callback for one that logs. Time moves only through update(), with a clock kept beside it,
 * so stage times come from counted frames and not from real time. One test also draws the scene
 * and reads pixels back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/board/BaseGameScene.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/VentureGameComplete.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

constexpr float kScoreScale = 1.5f;
const engine::Color3B kMessageColour{200, 0, 0};

class VentureGameCompleteTest : public engine::test::BuiltArtFrameTest<360, 640> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest::SetUp();
        LayoutMetrics::destroyInstance();
        scene = engine::Node::create();
        scene->retain();
        score = RectangleSprite::create({60, 24});
        score->setPosition(180, 400);
        // Neither 1 nor kScoreScale, so an untouched score can be told from one the banner has
        // scaled.
        score->setScale(0.7f);
        scene->addChild(score);
        message = LocManager::getInstance()->createLabelWithText("", 0, 30);
        message->setPosition(180, 300);
        message->setColor(kMessageColour);
        message->setOpacity(200);
        message->setVisible(false);
        scene->addChild(message);
        banner = new VentureGameComplete();
        EXPECT_TRUE(banner->init(nullptr, score, message, kScoreScale));
        banner->autorelease();
        scene->addChild(banner, 109);
        // The stepping loops advance the clock before update(), so an entry carries the time at
        // the end of its frame.
        banner->shakeScreen = [this](int level) { shakes.push_back({clock, level}); };
    }
    void TearDown() override
    {
        // Balances the retain in SetUp, before the base fixture and the font caches are taken
        // down.
        scene->release();
        BuiltArtFrameTest::TearDown();
        LayoutMetrics::destroyInstance();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    // Stops on the frame nearest to `seconds`, thanks to the half-step margin. For 1.2 it goes on
    // from 76/64 = 1.1875, which is under 1.1922, and ends at 77/64 = 1.2031. The clock is never
    // set back, so later calls in a test need larger values.
    void runUntil(float seconds)
    {
        while (clock < seconds - kFrameStep / 2) {
            clock += kFrameStep;
            banner->update(kFrameStep);
        }
    }

    engine::Node* scene = nullptr;
    RectangleSprite* score = nullptr;
    engine::Label* message = nullptr;
    VentureGameComplete* banner = nullptr;
    float clock = 0.0f;
    std::vector<std::pair<float, int>> shakes;
};

TEST_F(VentureGameCompleteTest, SuccessThenTwoShakesThenFinished)
{
    runUntil(0.5f - kFrameStep);
    EXPECT_FALSE(message->isVisible());
    EXPECT_EQ(message->getString(), "");
    runUntil(0.5f);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->getString(), "success!");
    ASSERT_NE(banner->getMessageRule(), nullptr);
    EXPECT_EQ(banner->getMessageRule()->getScaleX(), 0.0f) << "the text comes before its rule grows";
    EXPECT_EQ(banner->getMessageRule()->getColor(), kMessageColour);
    EXPECT_EQ(banner->getMessageRule()->getOpacity(), 200);

    // Each stage's last frame may run over by less than a frame, which is dropped.
    runUntil(2.0f);
    // Ends the test if a shake is missing, since the entries are indexed next.
    ASSERT_EQ(shakes.size(), 2u);
    EXPECT_NEAR(shakes[0].first, 0.7f, 2 * kFrameStep);
    EXPECT_NEAR(shakes[1].first, 1.15f, 3 * kFrameStep);
    EXPECT_EQ(shakes[0].second, 2);
    EXPECT_EQ(shakes[1].second, 2);
    EXPECT_TRUE(banner->isFinished());
    EXPECT_FLOAT_EQ(banner->getMessageRule()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(banner->getScoreRule()->getScaleX(), 1.0f);
    EXPECT_NEAR(score->getScale(), elasticOut(1.0) * kScoreScale, 1e-5);
}

TEST_F(VentureGameCompleteTest, TheScoreKeepsItsScaleUntilItsRuleIsHalfGrownAndTheEndStays)
{
    float finishedAt = 0.0f;
    float scaleMovedAt = 0.0f;
    while (clock < 2.0f) {
        clock += kFrameStep;
        banner->update(kFrameStep);
        // Zero means not seen yet, as the clock is at least one step by now. The exact compare
        // works because the score holds the very value SetUp gave it until the banner writes
        // another.
        if (scaleMovedAt == 0.0f && score->getScale() != 0.7f)
            scaleMovedAt = clock;
        if (finishedAt == 0.0f && banner->isFinished())
            finishedAt = clock;
    }
    // The score's stage runs from 0.95 s to 1.15 s.
    EXPECT_NEAR(scaleMovedAt, 1.05f, 3 * kFrameStep);
    // The allowance grows with the stages passed: two frames at the first shake, three at the
    // second, four here, or 0.0625 s.
    EXPECT_NEAR(finishedAt, 1.4f, 4 * kFrameStep);
    const float scale = score->getScale();
    // A further whole second after the end must neither move the score nor shake again.
    banner->update(1.0f);
    EXPECT_EQ(score->getScale(), scale);
    EXPECT_EQ(shakes.size(), 2u);
}

TEST_F(VentureGameCompleteTest, EachRuleIsBrokenAroundItsNode)
{
    runUntil(1.2f);
    const float u = LayoutMetrics::getInstance()->gridUnit;
    const std::vector<engine::Rect> gaps = drawnRects(banner->getStencil());
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_NEAR(centreOf(gaps[0]).y, 300.0f, 1e-3f);
    EXPECT_NEAR(gaps[0].size.width, 8 * u + message->getContentSize().width, 1e-3f);
    EXPECT_NEAR(centreOf(gaps[1]).y, 400.0f, 1e-3f);
    EXPECT_NEAR(gaps[1].size.width, 8 * u + 60 * 0.7f, 1e-3f) << "the score's scale when its rule came";
    EXPECT_NEAR(gaps[1].size.height, 4 * u, 1e-3f);
    EXPECT_NEAR(centreOf(gaps[1]).x, 180.0f, 1e-3f);

    const engine::test::Frame frame = draw({scene});
    // fromBottom() does not check its range, so an empty frame must stop the test before pixels
    // are read.
    ASSERT_EQ(frame.width, 360);
    const engine::test::Pixel white{255, 255, 255, 255};
    EXPECT_EQ(frame.fromBottom(5, 400), white);
    EXPECT_EQ(frame.fromBottom(354, 400), white);
    const engine::test::Pixel sky{0, 0, 255, 255};
    EXPECT_NE(frame.fromBottom(5, 300), sky) << "the message's rule";
    const float messageGap = (8 * u + message->getContentSize().width) / 2;
    // One pixel inside either edge of the gap, where the rule must not show.
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 - messageGap) + 1, 300), sky);
    EXPECT_EQ(frame.fromBottom(static_cast<int>(180 + messageGap) - 1, 300), sky);
}

TEST_F(VentureGameCompleteTest, ASceneGivenToInitIsTheOneThatShakes)
{
    auto* board = new BaseGameScene();
    auto* own = new VentureGameComplete();
    ASSERT_TRUE(own->init(board, score, message, 1.0f));
    EXPECT_TRUE(static_cast<bool>(own->shakeScreen));
    own->release();
    board->release();
}

}  // namespace
}  // namespace tilvan::test
