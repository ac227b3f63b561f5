/*
 * Checks that a progress bar is centred on its node, that its fill grows from a fixed left edge,
 * and how its layers come out in drawn pixels.
 */
#include <gtest/gtest.h>

#include "game/app/LayoutMetrics.h"
#include "game/visual/PowerUpProgress.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

class PowerUpDisplayTest : public BuiltArtFrameTest<400, 80> {
protected:
    void TearDown() override
    {
        // The test changes gridUnit on a shared instance, which must not carry over to later
        // tests.
        LayoutMetrics::destroyInstance();
        BuiltArtFrameTest<400, 80>::TearDown();
    }
};

TEST_F(PowerUpDisplayTest, TheChargeBarFillsFromItsLeftEdgeOverItsShadow)
{
    // Set before init(), which sizes the bar from it: the height read below is 10.
    LayoutMetrics::getInstance()->gridUnit = 10;
    auto* bar = new PowerUpProgress();
    bar->autorelease();
    ASSERT_TRUE(bar->init(300));
    const auto& parts = bar->getChildren();
    ASSERT_EQ(parts.size(), 3u);
    Node* shadow = parts.at(0);
    Node* fill = parts.at(2);
    EXPECT_NEAR(shadow->getPositionX(), 49.8f, 1e-4);
    EXPECT_FLOAT_EQ(shadow->getPositionY(), -10);
    EXPECT_EQ(shadow->getOpacity(), 89);
    EXPECT_EQ(shadow->getContentSize(), Size(300, 10));
    EXPECT_FLOAT_EQ(fill->getBoundingBox().getMinX(), -150);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0);

    // Drawn at (200, 40) with half the charge: the left half black, the right half white.
    bar->setProgress(0.5f);
    bar->setPosition(200, 40);
    const Frame frame = draw({bar});
    // The bar covers x 50 to 350 and the fill ends at 200; the probes stand 5 pixels from these
    // edges.
    EXPECT_EQ(frame.fromBottom(55, 40), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(frame.fromBottom(195, 40), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(frame.fromBottom(205, 40), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(frame.fromBottom(345, 40), (Pixel{255, 255, 255, 255}));
}

}  // namespace
}  // namespace engine::test
