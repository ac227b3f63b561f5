/*
 * Steps a banner of two colour bands, a label and drawn strokes through its delay, growth, hold
 * and shrinking, and checks when its sounds and callbacks come and what it draws. Sounds and
 * callbacks go to one log, so their order can be compared; run() moves the log into a list stamped
 * with frame times, which timeOf() and countOf() search. Lines logged by the constructor wait in
 * the log until the first take().
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/content/DrawNode.h"
#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/visual/LevelClearedEffect.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/FrameStep.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
using engine::test::Pixel;
const engine::Color3B kFront{255, 0, 0};
const engine::Color3B kBack{0, 255, 0};
const engine::Color3B kText{255, 255, 255};

class LevelClearedEffectTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<320, 240>> {
protected:
    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        LayoutMetrics::destroyInstance();
        parent->setPosition(0, 0);
    }
    void TearDown() override
    {
        ButtonFixtureOn::TearDown();
        LayoutMetrics::destroyInstance();
        // Atlases go before FreeType is shut down, since font faces do not outlive the library
        // they were opened with.
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    LevelClearedEffect* make(float extraHeight, float hold, float delay, bool withShown = true)
    {
        auto* effect = new LevelClearedEffect(
            "Level cleared", kFront, kBack, kText,
            withShown ? std::function<void()>([this] { log.push_back("shown"); }) : nullptr,
            [this] { log.push_back("finished"); }, 40.0f, extraHeight, hold, delay);
        effect->autorelease();
        effect->setPosition(160, 120);
        parent->addChild(effect);
        return effect;
    }

    // Steps until `seconds` have passed, noting each logged line with the time of its frame.
    void run(LevelClearedEffect* effect, float seconds)
    {
        // `seconds` is a point on the clock, not a duration, so successive calls carry on from one
        // another. The half-step margin stops the loop on the nearest frame: with steps of 1/64,
        // 0.4 is 25.6 frames and 26 are run.
        for (; clock < seconds - kFrameStep / 2; clock += kFrameStep) {
            effect->update(kFrameStep);
            for (const std::string& line : take())
                timed.push_back({clock + kFrameStep, line});
            // Entry i belongs to the frame that ends at (i + 1) * kFrameStep, which holds while
            // run() alone steps the effect.
            strokesDrawn.push_back(effect->getDrawNode()->getTriangleCount() > 0);
        }
    }
    float timeOf(const std::string& line) const
    {
        for (const auto& [time, each] : timed)
            if (each == line)
                return time;
        return -1.0f;
    }
    int countOf(const std::string& line) const
    {
        int n = 0;
        for (const auto& entry : timed)
            n += entry.second == line ? 1 : 0;
        return n;
    }

    float clock = 0.0f;
    std::vector<std::pair<float, std::string>> timed;
    std::vector<bool> strokesDrawn;
};

TEST_F(LevelClearedEffectTest, WithoutDelayTheStartSoundPlaysInTheConstructorOnly)
{
    LevelClearedEffect* effect = make(10.0f, 1.0f, 0.0f);
    EXPECT_EQ(take(), (Lines{"sound 98"}));
    EXPECT_FALSE(effect->isFinished());
    run(effect, 2.0f);
    EXPECT_EQ(countOf("sound 98"), 0);
    EXPECT_TRUE(effect->isFinished());
}

TEST_F(LevelClearedEffectTest, GrowsAfterItsDelayStrokesOnceAndShrinksAfterItsHold)
{
    constexpr float kDelay = 0.25f;
    constexpr float kHold = 1.0f;
    LevelClearedEffect* effect = make(10.0f, kHold, kDelay);
    EXPECT_TRUE(take().empty());
    ASSERT_NE(effect->getBackBand(), nullptr);

    run(effect, kDelay + 0.5f);
    EXPECT_NEAR(timeOf("sound 98"), kDelay, kFrameStep / 2);
    // The frame the delay ends on already counts towards the growth.
    EXPECT_NEAR(timeOf("sound 99"), kDelay + 0.2f, kFrameStep);
    EXPECT_NEAR(timeOf("shown"), timeOf("sound 99"), 1e-6f);
    EXPECT_EQ(effect->getFrontBand()->getScaleX(), 1.0f);
    EXPECT_EQ(effect->getBackBand()->getScaleX(), 1.0f);
    EXPECT_NEAR(effect->getLabel()->getScale(), 1.0f, 1e-6f);

    // The hold is counted from the end of the delay and includes the growth, so the band stands at
    // full width from about 0.45 to 1.25.
    run(effect, kDelay + kHold - kFrameStep);
    EXPECT_EQ(effect->getFrontBand()->getScaleX(), 1.0f) << "held until hold + delay";
    run(effect, kDelay + kHold);
    EXPECT_LT(effect->getFrontBand()->getScaleX(), 1.0f);
    // Strokes ran from the band's full width for at most half a second, then were gone.
    const auto firstStroke = std::find(strokesDrawn.begin(), strokesDrawn.end(), true) - strokesDrawn.begin();
    // The reverse search finds the last true: for {0, 1, 1, 0} it stops at reverse offset 1, and 4
    // - 1 - 1 gives index 2.
    const auto lastStroke = strokesDrawn.rend() - std::find(strokesDrawn.rbegin(), strokesDrawn.rend(), true) - 1;
    EXPECT_NEAR((firstStroke + 1) * kFrameStep, timeOf("shown"), 1e-6f);
    // 0.7 is 0.2 of growth plus at most 0.5 of strokes, with one frame of slack.
    EXPECT_LE((lastStroke + 1) * kFrameStep, kDelay + 0.7f + kFrameStep);
    EXPECT_GT((lastStroke + 1) * kFrameStep, kDelay + 0.5f);
    EXPECT_EQ(countOf("shown"), 1);
    EXPECT_EQ(countOf("sound 99"), 1);

    run(effect, kDelay + kHold + 0.1f);
    EXPECT_LT(effect->getFrontBand()->getScaleX(), 1.0f);
    EXPECT_EQ(effect->getBackBand()->getScaleX(), effect->getFrontBand()->getScaleX());
    EXPECT_FALSE(effect->isFinished());
    // One frame a turn leaves clock on the frame that finished the effect; the 3 second cap ends
    // the loop if it never finishes.
    while (!effect->isFinished() && clock < 3.0f)
        run(effect, clock + kFrameStep);
    EXPECT_NEAR(clock, kDelay + kHold + 0.2f, kFrameStep);
    // The times can be compared exactly because run() stamps a line with the same sum it then
    // stores in clock.
    EXPECT_EQ(timed.back(), std::make_pair(clock, std::string("finished")));
    EXPECT_EQ(timed[timed.size() - 2], std::make_pair(clock, std::string("sound 100")));
    EXPECT_EQ(effect->getFrontBand()->getScaleX(), 0.0f);
    EXPECT_EQ(effect->getLabel()->getScale(), 0.0f);
    run(effect, clock + 1.0f);
    EXPECT_EQ(countOf("finished"), 1);
}

TEST_F(LevelClearedEffectTest, WithoutExtraHeightOnShownOrDebugUiTheRestStillRuns)
{
    GameDataManager::getInstance()->toggleDebugUiHidden();
    LevelClearedEffect* effect = make(0.0f, 1.0f, 0.0f, false);
    // Toggled back at once: the label stays hidden below, so the setting counts when the effect is
    // built, and the shared manager is left as it was found.
    GameDataManager::getInstance()->toggleDebugUiHidden();
    EXPECT_EQ(effect->getBackBand(), nullptr);
    run(effect, 0.4f);
    EXPECT_EQ(countOf("sound 99"), 0);
    EXPECT_TRUE(strokesDrawn.back()) << "the strokes run without an on-shown callback";
    EXPECT_FALSE(effect->getLabel()->isVisible());
    run(effect, 1.5f);
    EXPECT_FALSE(effect->getLabel()->isVisible());
    EXPECT_TRUE(effect->isFinished());
}

TEST_F(LevelClearedEffectTest, TheBandsSpanTheWindowOnceShown)
{
    // The extra height is split between the two sides: 20 gives 10 above and 10 below, so the back
    // band spans y 90 to 150 and the front band 100 to 140.
    LevelClearedEffect* effect = make(20.0f, 1.0f, 0.1f);
    run(effect, 0.1f + 0.2f);
    ASSERT_EQ(effect->getFrontBand()->getScaleX(), 1.0f);
    const engine::test::Frame frame = draw({parent});
    ASSERT_EQ(frame.width, 320);
    const Pixel red{255, 0, 0, 255};
    const Pixel green{0, 255, 0, 255};
    // Front band 40 high around y = 120, the back band 10 more above and below it.
    for (int x : {0, 160 - 100, 319}) {
        EXPECT_EQ(frame.fromBottom(x, 101), red) << x;
        EXPECT_EQ(frame.fromBottom(x, 138), red) << x;
        EXPECT_EQ(frame.fromBottom(x, 95), green) << x;
        EXPECT_EQ(frame.fromBottom(x, 145), green) << x;
    }
    EXPECT_EQ(frame.fromBottom(160, 200), (Pixel{0, 0, 255, 255}));
    EXPECT_GT(frame.countInside(Pixel{255, 255, 255, 255}, 60, 100, 200, 40), 20) << "the text over the band";
}

}  // namespace
}  // namespace tilvan::test
