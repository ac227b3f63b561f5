/*
 * Checks the rounded button and its toggle variant: the order of sounds and callbacks, the held
 * look, cancelling, label shrinking and the right-to-left layout. Touches enter through the
 * fixture, and callbacks and sounds share one log, so a single list comparison fixes their
 * relative order. Colours are read from the panels and, in one test, from drawn pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/content/FontAtlasCache.h"
#include "engine/content/FontFreeType.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/ui/RoundedToggleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleSprite.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/support/BuiltArtFrame.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
const engine::Color3B kAccent{80, 120, 240};
const engine::Color3B kContent{255, 255, 255};
const engine::Color3B kHeldContent{10, 20, 30};
const engine::Color3B kSwitch{200, 200, 0};

class RoundedButtonTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<256, 64>> {
protected:
    void TearDown() override
    {
        // One test switches to Arabic, so the language is put back for the next. The font atlases
        // are purged after the base has torn down its nodes, and FreeType goes last because the
        // cached atlases use fonts opened through it.
        LocManager::getInstance()->setLanguage("en");
        ButtonFixtureOn::TearDown();
        engine::FontAtlasCache::purgeCachedData();
        engine::FontFreeType::shutdownFreeType();
    }

    // A 200 x 40 button at the parent's origin, its lower left corner there.
    template <class Button = RoundedButton>
    Button* make(const std::string& text = "Play")
    {
        auto* button = new Button();
        // Naming the base class runs the plain button's set-up even when Button is a derived type.
        button->RoundedButton::init({200, 40}, text, "missing-icon", kAccent, kContent, kHeldContent, 30, 4, false,
                                    [this] { log.push_back("press"); }, [this] { log.push_back("release"); });
        button->autorelease();
        parent->addChild(button);
        return button;
    }

    RoundedToggleButton* makeToggle()
    {
        auto* button = new RoundedToggleButton();
        // The release action reads the switch at the moment it runs, so the logged word shows
        // whether the flip came before the callback.
        button->init({200, 40}, "Sound", "missing-icon", "OnToggle.png", "OffToggle.png", kAccent, kContent, 4,
                     kHeldContent, kSwitch, 30, false, [this] { log.push_back("press"); },
                     [this, button] { log.push_back(button->isOn() ? "release on" : "release off"); });
        button->autorelease();
        parent->addChild(button);
        return button;
    }

    // The face is the inner panel and the rim the outer one. One body piece is sampled for the
    // whole panel.
    static engine::Color3B faceColor(RoundedButton* button) { return button->getInnerPanel()->getHorizontalBody()->getColor(); }
    static engine::Color3B rimColor(RoundedButton* button) { return button->getOuterPanel()->getHorizontalBody()->getColor(); }
};

TEST_F(RoundedButtonTest, TapsSoundAroundTheCallbacksAndHeldSwapsThePanelColours)
{
    RoundedButton* button = make();
    ASSERT_NE(button->getLabel(), nullptr);
    // Fits a factor of 1.125 with a cap: 80 becomes 90, 120 becomes 135, and 240 would become 270
    // but stops at 255.
    EXPECT_EQ(button->getAccentLightColor(), (engine::Color3B{90, 135, 255}));
    touch(Code::BEGAN, 100, 20);
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "press"}));
    EXPECT_EQ(faceColor(button), button->getAccentLightColor());
    EXPECT_EQ(rimColor(button), kAccent);
    EXPECT_EQ(button->getLabel()->getColor(), kHeldContent);
    // Half of 255, rounded down.
    EXPECT_EQ(button->getLabel()->getOpacity(), 127);
    touch(Code::ENDED, 100, 20);
    EXPECT_EQ(take(), (Lines{"release", "sound 3"}));
    EXPECT_EQ(faceColor(button), kAccent);
    EXPECT_EQ(button->getLabel()->getOpacity(), 255);

    tap(100, 20, true);
    EXPECT_EQ(take(), (Lines{"sound 5", "press", "release", "sound 2"}));
}

TEST_F(RoundedButtonTest, AHeldButtonIsDrawnWithRimAndFaceColoursSwapped)
{
    // Lifts the 40-unit button to the middle of the 64-pixel canvas, from 12 to 52. Row 32 then
    // crosses its centre, clear of the rounded corners.
    parent->setPosition(0, 12);
    RoundedButton* button = make();
    const engine::Color3B light = button->getAccentLightColor();
    auto pixel = [](const engine::Color3B& c) { return engine::test::Pixel{c.r, c.g, c.b, 255}; };
    // Rim at the left edge, face well right of the label.
    const auto rest = draw({parent});
    EXPECT_EQ(rest.fromBottom(1, 32), pixel(light));
    EXPECT_EQ(rest.fromBottom(150, 32), pixel(kAccent));
    button->press(false);
    const auto held = draw({parent});
    EXPECT_EQ(held.fromBottom(1, 32), pixel(kAccent));
    EXPECT_EQ(held.fromBottom(150, 32), pixel(light));
}

TEST_F(RoundedButtonTest, AReleaseOutsideWithoutAMoveRestoresTheLookSilently)
{
    RoundedButton* button = make();
    touch(Code::BEGAN, 100, 20);
    take();
    // x = 300 lies beyond the 200-unit width. With no move in between, the release itself has to
    // notice that the finger has left.
    touch(Code::ENDED, 300, 20);
    EXPECT_EQ(take(), Lines{});
    EXPECT_EQ(faceColor(button), kAccent);
    button->setEnabled(false);
    tap(100, 20);
    EXPECT_EQ(take(), Lines{}) << "a disabled button does not claim touches";
}

TEST_F(RoundedButtonTest, OnlyTheFirstCancelOfAFreshButtonSounds)
{
    RoundedButton* button = make();
    button->cancelPress();
    button->cancelPress();
    EXPECT_EQ(take(), (Lines{"sound 4"}));
    touch(Code::BEGAN, 100, 20);
    // Leaving the button cancels the press with sound 4. Coming back does not arm it again, so the
    // release inside stays without effect.
    touch(Code::MOVED, 300, 20);
    touch(Code::MOVED, 100, 20);
    touch(Code::ENDED, 100, 20);
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "press", "sound 4"}));
}

TEST_F(RoundedButtonTest, ALabelTooTallIsShrunkAndTimedAFittingOneIsLeftAlone)
{
    const float unit = LayoutMetrics::getInstance()->gridUnit;
    // The height left for text: the 40-unit button less its border of 4 and four grid units.
    const float room = (40 - 4) - 4 * unit;
    testing::internal::CaptureStdout();
    RoundedButton* fitting = make("Play");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(fitting->getLabel(), nullptr);
    EXPECT_FLOAT_EQ(fitting->getLabel()->getTTFConfig().fontSize, 20);

    testing::internal::CaptureStdout();
    RoundedButton* tall = make("many words that wrap over several lines of this narrow button face");
    const std::string printed = testing::internal::GetCapturedStdout();
    // A match at index 0 means the output starts with this prefix. Together with the single line
    // break it shows one report for the whole shrinking, not one per step.
    EXPECT_EQ(printed.rfind("[SHRINK] TIME:", 0), 0u) << printed;
    EXPECT_EQ(printed.substr(printed.size() - 3), "ms\n");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    const float size = tall->getLabel()->getTTFConfig().fontSize;
    // The size drops from 20 in steps of a tenth, 2 points each, so a size of 14 would be step 3.
    // The result must be a whole step from 1 to 9.
    const float tenths = (20 - size) / 2;
    EXPECT_NEAR(tenths, std::round(tenths), 1e-3);
    EXPECT_GE(tenths, 1);
    EXPECT_LE(tenths, 9);
    // Either the label now fits, or it stopped at the ninth step, size 2, and may still be too
    // tall.
    EXPECT_TRUE(tall->getLabel()->getContentSize().height <= room || tenths == 9);
}

TEST_F(RoundedButtonTest, ArabicPutsTheIconRightTheLabelBeforeItAndTheSwitchLeft)
{
    LocManager::getInstance()->setLanguage("ar");
    ASSERT_EQ(LocManager::getInstance()->getLanguage(), "ar");
    RoundedButton* button = make();
    ASSERT_NE(button->getLabel(), nullptr);
    EXPECT_EQ(button->getLabel()->getAnchorPoint(), (engine::Vec2{1, 0.5f}));
    EXPECT_EQ(button->getLabel()->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
    // 200 - 20 - 24 = 156, the mirror image of the left-to-right position 20 + 24 = 44 checked
    // below. The switch mirrors the same way, from 180 to 20.
    EXPECT_FLOAT_EQ(button->getLabel()->getPositionX(), 200 - 20 - 0.6f * 40);
    RoundedToggleButton* toggle = makeToggle();
    ASSERT_NE(toggle->getOffSprite(), nullptr);
    EXPECT_FLOAT_EQ(toggle->getOffSprite()->getPositionX(), 20);

    // New buttons are made after the switch, since the check concerns the layout a button gets
    // when it is built.
    LocManager::getInstance()->setLanguage("en");
    RoundedButton* left = make();
    EXPECT_FLOAT_EQ(left->getLabel()->getPositionX(), 20 + 0.6f * 40);
    EXPECT_FLOAT_EQ(makeToggle()->getOffSprite()->getPositionX(), 180);
}

TEST_F(RoundedButtonTest, AToggleFlipsOnlyOnAReleaseInsideAndItsActionSeesTheNewState)
{
    RoundedToggleButton* toggle = makeToggle();
    ASSERT_NE(toggle->getOnSprite(), nullptr);
    EXPECT_FALSE(toggle->isOn());
    touch(Code::BEGAN, 100, 20);
    EXPECT_EQ(toggle->getOffSprite()->getColor(), kAccent);
    // Unlike the plain button, the toggle survives a finger that leaves and returns. No cancel
    // sound is logged and the release inside still flips it.
    touch(Code::MOVED, 300, 20);
    touch(Code::MOVED, 100, 20);
    touch(Code::ENDED, 100, 20);
    EXPECT_EQ(take(), (Lines{"sound 1", "sound 2", "press", "release on", "sound 3"}));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->getOnSprite()->getColor(), kSwitch);

    touch(Code::BEGAN, 100, 20);
    touch(Code::ENDED, 300, 20);
    EXPECT_TRUE(toggle->isOn()) << "a release outside leaves the switch";
    // Sets the state directly, without a touch.
    toggle->setOn(false);
    EXPECT_FALSE(toggle->isOn());
}

}  // namespace
}  // namespace tilvan::test
