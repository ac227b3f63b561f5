/*
 * Checks the wipe that hides a change of look behind a picture of the old one. A test paints the
 * board red, captures it, repaints it green and then counts red and green pixels while the wipe's
 * clock is moved by hand. The order matters: the capture must come before the repaint, and update
 * moves nothing until start has been called. The board fills the whole window, so a pixel count
 * tells how far the wipe has come.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/DrawNode.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Texture2D.h"
#include "engine/core/Director.h"
#include "game/app/IOSUtilities.h"
#include "game/app/SettingsStore.h"
#include "game/visual/ScreenWipe.h"
#include "tests/game/ui/ButtonFixture.h"
#include "tests/game/visual/DrawnShapes.h"
#include "tests/support/BuiltArtFrame.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
using engine::test::Pixel;
constexpr int kW = 200;
constexpr int kH = 100;
const Pixel kOld{255, 0, 0, 255};
const Pixel kNew{0, 255, 0, 255};

class ScreenWipeTest : public ButtonFixtureOn<engine::test::BuiltArtFrameTest<kW, kH>> {
protected:
    void SetUp() override
    {
        ButtonFixtureOn::SetUp();
        previousSettings = SettingsStore::getInstance().getFilePath();
        // The store is redirected first, so that whatever the next call may save lands in the
        // test's own folder.
        SettingsStore::getInstance().setFilePath(folder / "settings.json");
        IOSUtilities::setHighResolutionEnabled(true);
        parent->setPosition(0, 0);
        board = engine::DrawNode::create();
        parent->addChild(board);
        paint(engine::Color4F(1, 0, 0, 1));
    }
    void TearDown() override
    {
        // The store is a singleton that outlives the test, so its path goes back before folder is
        // destroyed with the fixture.
        SettingsStore::getInstance().setFilePath(previousSettings);
        ButtonFixtureOn::TearDown();
    }

    // The board's look: one colour over the whole window.
    void paint(const engine::Color4F& color)
    {
        board->clear();
        board->drawSolidRect({0, 0}, {kW, kH}, color);
    }
    // A frame in which the wipe is made and captures, as the board does from its update.
    std::unique_ptr<ScreenWipe> captured()
    {
        std::unique_ptr<ScreenWipe> wipe;
        drawFrame([&](engine::Renderer* renderer) {
            // The picture holds the colour the board was last painted in, so a test paints the new
            // look only after this helper returns.
            wipe = std::make_unique<ScreenWipe>(parent, 9999998);
            wipe->capture();
            parent->visit(renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
        });
        return wipe;
    }
    engine::test::Frame frame() { return draw({parent}); }

    TempDir folder;
    std::string previousSettings;
    engine::DrawNode* board = nullptr;
};

TEST_F(ScreenWipeTest, ThePictureOfTheOldLookCoversAllThenWipesAwayToTheRight)
{
    std::unique_ptr<ScreenWipe> wipe = captured();
    EXPECT_EQ(take(), (Lines{"sound 7"}));
    paint(engine::Color4F(0, 1, 0, 1));
    EXPECT_EQ(frame().count(kNew), kW * kH) << "hidden until started";
    EXPECT_TRUE(wipe->isBeforeReveal());

    wipe->start();
    // A step of zero gives the wipe's first state: the picture over all 200 x 100 pixels, with the
    // green board hidden under it.
    wipe->update(0.0f);
    EXPECT_EQ(frame().count(kOld), kW * kH);

    wipe->update(0.375f);  // half way: the edge at 0.75 of the width
    const engine::test::Frame half = frame();
    // The edge fits 1 - (1 - t)^2: at t = 0.375 / 0.75 = 0.5 that is 0.75, so 0.75 x 200 = 150
    // columns are new and the other 50 still old.
    EXPECT_EQ(half.countInside(kNew, 0, 0, 150, kH), 150 * kH);
    EXPECT_EQ(half.countInside(kOld, 150, 0, 50, kH), 50 * kH);
    EXPECT_FALSE(wipe->isDone());

    wipe->update(0.375f);
    EXPECT_TRUE(wipe->isDone());
    EXPECT_EQ(frame().count(kNew), kW * kH);

    const int before = parent->getChildCount();
    wipe.reset();
    EXPECT_EQ(parent->getChildCount(), before - 1) << "deleting the wipe takes its picture away";
}

TEST_F(ScreenWipeTest, TheBoardStaysBusyUntilSeventyPercentOfTheWipe)
{
    std::unique_ptr<ScreenWipe> wipe = captured();
    EXPECT_TRUE(wipe->isBeforeReveal());
    wipe->update(1.0f);
    EXPECT_TRUE(wipe->isBeforeReveal()) << "nothing runs before start";
    EXPECT_FALSE(wipe->isDone());
    wipe->start();
    // The limit is 0.7 x 0.75 = 0.525: the running sums 0.5 and 0.52 lie below it, 0.53 and 0.83
    // above. The last one also overshoots the end of the wipe.
    const struct {
        float elapsed;
        bool beforeReveal;
    } steps[] = {{0.5f, true}, {0.02f, true}, {0.01f, false}, {0.3f, false}};
    float elapsed = 0.0f;
    for (const auto& step : steps) {
        wipe->update(step.elapsed);
        elapsed += step.elapsed;
        EXPECT_EQ(wipe->isBeforeReveal(), step.beforeReveal) << elapsed;
    }
    // At 0.7 of the time the picture's left edge has passed 91 % of the width.
    const std::vector<engine::Rect> shown = drawnRects(wipe->getStencil());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].getMaxX(), kW);
}

TEST_F(ScreenWipeTest, WithoutHighResolutionThePictureHasTheFrameSizeScaledToTheWindow)
{
    IOSUtilities::setHighResolutionEnabled(false);
    engine::Director* director = engine::Director::getInstance();
    const engine::Size frameBefore = director->getFrameSize();
    // Half the window each way, so the capture is 100 x 50 pixels and needs a scale of 2 to cover
    // 200 x 100.
    director->setFrameSize({kW / 2, kH / 2});
    std::unique_ptr<ScreenWipe> wipe = captured();
    // The director is shared, so its size is restored before the first check can fail, and the
    // later frame is drawn at the usual size.
    director->setFrameSize(frameBefore);
    engine::Texture2D* texture = wipe->getPicture()->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), kW / 2);
    EXPECT_EQ(texture->getPixelsHigh(), kH / 2);
    EXPECT_FLOAT_EQ(wipe->getPicture()->getScale(), 2.0f);
    paint(engine::Color4F(0, 1, 0, 1));
    wipe->start();
    wipe->update(0.0f);
    EXPECT_EQ(frame().count(kOld), kW * kH) << "the smaller picture still covers the window";
}

}  // namespace
}  // namespace tilvan::test
