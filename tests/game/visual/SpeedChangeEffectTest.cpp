/*
 * Steps a speed change banner by hand, one fixed frame at a time, and checks on which update its
 * streaks, its ending and its close fall. The fixture builds banners through make(), advances them
 * with frames() and keeps them in a list that TearDown releases. Expected frames are counted from
 * the banner's creation, so an extra update anywhere shifts them. The counts rest on a step of
 * 1/64 s, by which 0.09375 s is 6 frames and 0.1875 s is 12.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/visual/Easing.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SpeedChangeEffect.h"
#include "game/visual/SpeedLine.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

constexpr float kUnit = 4.0f;
// Opening: 12 frames wide, 6 tall; the stripe passes 0.325 on its 4th frame.
constexpr int kStreakFrame = 12 + 6 + 4;

class SpeedChangeEffectTest : public engine::test::BuiltArtFrameTest<360, 640> {
protected:
    void SetUp() override
    {
        BuiltArtFrameTest::SetUp();
        LayoutMetrics::destroyInstance();
    }
    void TearDown() override
    {
        // The banners come from plain new and are never autoreleased, so the fixture gives up its
        // reference here, while the engine set up by the base class is still there.
        for (SpeedChangeEffect* banner : made)
            banner->release();
        BuiltArtFrameTest::TearDown();
        LayoutMetrics::destroyInstance();
        // Cached atlases go before the FreeType library that their glyphs are drawn with.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    SpeedChangeEffect* make(bool flipped, bool trackComplete = false, float show = 2.0f)
    {
        auto* banner = new SpeedChangeEffect({360, 640}, {360, 400}, 7, flipped, 2, trackComplete, kUnit, show);
        made.push_back(banner);
        banner->setAnchorPoint({0.0f, 0.5f});
        banner->setPosition(0, 320);
        return banner;
    }
    static void frames(SpeedChangeEffect* banner, int count)
    {
        for (int i = 0; i < count; ++i)
            banner->update(kFrameStep);
    }

    // Holds one reference for each banner made, released in TearDown.
    std::vector<SpeedChangeEffect*> made;
};

TEST_F(SpeedChangeEffectTest, TheStreaksStartOnceWhenTheStripeReachesItsMark)
{
    SpeedChangeEffect* banner = make(false);
    // Runs 12 + 6 + 3 = 21 updates, one short of the mark, so that the single update further down
    // pins the start to exactly frame 22.
    frames(banner, kStreakFrame - 1);
    EXPECT_TRUE(banner->getStreaks().empty());
    EXPECT_FALSE(banner->getLabel()->isVisible());
    EXPECT_TRUE(banner->getStripe()->isVisible());
    EXPECT_FLOAT_EQ(banner->getScaleY(), 1.0f);
    frames(banner, 1);
    EXPECT_EQ(banner->getStreaks().size(), 6u);
    EXPECT_TRUE(banner->getLabel()->isVisible());
    // Forty more updates would add further streaks if the mark could trigger twice; the count has
    // to stay at 6. By then the stripe and the label have also reached their resting scales.
    frames(banner, 40);
    EXPECT_EQ(banner->getStreaks().size(), 6u);
    EXPECT_FLOAT_EQ(banner->getStripe()->getScaleX(), 1.0f);
    EXPECT_NEAR(banner->getLabel()->getScale(), banner->getLabelScale(), 1e-3f);

    // Outwards on both sides of the number, 8 units apart.
    const auto& streaks = banner->getStreaks();
    // Streaks 0 to 2 lie left of the centre x of 180 (half of 360) and 3 to 5 right of it, with
    // higher indices further out. Neighbours are 8 * 4 = 32 apart.
    EXPECT_NEAR(180 - streaks[0]->getPositionX(), streaks[3]->getPositionX() - 180, 1e-3f);
    EXPECT_NEAR(streaks[0]->getPositionX() - streaks[1]->getPositionX(), 8 * kUnit, 1e-3f);
    EXPECT_NEAR(streaks[5]->getPositionX() - streaks[4]->getPositionX(), 8 * kUnit, 1e-3f);
}

TEST_F(SpeedChangeEffectTest, StreaksRunDownwardsAndFlippedOnesUpwards)
{
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        SpeedChangeEffect* banner = make(flipped);
        frames(banner, kStreakFrame);
        SpeedLine* first = banner->getStreaks().front();
        EXPECT_EQ(first->getRotation(), flipped ? 180.0f : 0.0f);
        RectangleSprite* bar = first->getBar();
        const engine::Size size = bar->getContentSize();
        // Measured in world space, so that the 180 degree turn of a flipped streak shows up as a
        // reversed direction.
        const auto centreY = [&] { return bar->localToWorld(engine::Vec2{size.width / 2, size.height / 2}).y; };
        // One cycle of the first streak: it grows for 0.25 s, then shrinks for 0.25 s.
        float last = centreY();
        float travelled = 0.0f;
        // A full cycle is 0.5 s, or 32 frames; 31 steps stop just before it ends, because a
        // restart would make the centre jump back. The centre must keep moving the same way
        // through both growing and shrinking.
        for (int i = 0; i < 31; ++i) {
            frames(banner, 1);
            const float now = centreY();
            travelled += now - last;
            if (flipped)
                EXPECT_GE(now, last - 1e-3f) << i;
            else
                EXPECT_LE(now, last + 1e-3f) << i;
            last = now;
        }
        // The threshold is 0.8 * 0.85 * 100 / 2 = 34. The sum is signed, hence the absolute value
        // for the downward case.
        EXPECT_GT(std::abs(travelled), 0.8f * 0.85f * 100 / 2) << "most of the bar's length";
    }
}

TEST_F(SpeedChangeEffectTest, TheTrackCompleteTextShowsAtHalfTheNumbersScale)
{
    SpeedChangeEffect* number = make(false);
    SpeedChangeEffect* complete = make(false, true);
    EXPECT_EQ(number->getLabel()->getString(), "7");
    EXPECT_EQ(complete->getLabel()->getString(),
              LocManager::getInstance()->getText("tempo_trackCompleteSansExc", "complete"));
    EXPECT_FLOAT_EQ(number->getLabelScale(), 100.0f / 150.0f);
    EXPECT_FLOAT_EQ(complete->getLabelScale(), number->getLabelScale() / 2);
}

TEST_F(SpeedChangeEffectTest, EndsAtTwoThirdsOfTheShowAndClosesAfterIt)
{
    constexpr float kShow = 1.0f;
    SpeedChangeEffect* banner = make(false, false, kShow);
    int endingFrame = 0;
    int finishedFrame = 0;
    // The cap of 128 frames, 2 s, keeps the loop finite if the banner never finishes;
    // finishedFrame would then stay 0 and fail below.
    for (int frame = 1; frame <= 128 && finishedFrame == 0; ++frame) {
        banner->update(kFrameStep);
        EXPECT_NEAR(banner->getProgress(), std::fmin(frame * kFrameStep / kShow, 1.0f), 1e-5f);
        if (banner->isEnding() && endingFrame == 0)
            endingFrame = frame;
        if (banner->isFinished())
            finishedFrame = frame;
    }
    // 0.65 of 64 frames is 41.6, so the first update at or past that point is the 42nd.
    EXPECT_EQ(endingFrame, static_cast<int>(std::ceil(0.65f * kShow / kFrameStep)));
    EXPECT_FALSE(banner->getLabel()->isVisible()) << "hidden once the show is over";
    // The band closes in 0.09375 s, from the update the show ends on, then narrows in 0.1875 s.
    EXPECT_EQ(finishedFrame, 63 + 6 + 12);
    EXPECT_EQ(banner->getScaleX(), 0.0f);
}

TEST_F(SpeedChangeEffectTest, AShowShorterThanTheOpeningEndsWithTheClosingScales)
{
    SpeedChangeEffect* banner = make(false, false, 0.05f);
    frames(banner, 11);
    // The show of 0.05 s lasts 3.2 frames and so ends on update 4. The band closes during updates
    // 4 to 9 and narrows from update 10, which makes this the third of 12 narrowing steps. The
    // closing scale must win over the full width the opening would set.
    frames(banner, 1);  // the opening reaches its full width on this frame
    EXPECT_LT(banner->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(banner->getScaleX(), easeInQuadUnit(1.0f - 3.0f / 12.0f));
    // 12 + 9 = 21 updates, which is the same sum as 3 + 6 + 12 for a show ending on update 4.
    frames(banner, 9);
    EXPECT_TRUE(banner->isFinished());
    EXPECT_EQ(banner->getScaleX(), 0.0f);
}

}  // namespace
}  // namespace tilvan::test
