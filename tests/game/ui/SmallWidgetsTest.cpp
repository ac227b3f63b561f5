/*
 * Checks the starting state, setters and drawn result of a few small widgets made from built art.
 * Most tests read the widgets' child sprites and values directly; the half-filled toggle is also
 * drawn into a 64 x 64 frame, whose pixels are counted against the backdrop. A toggle whose
 * picture is missing is covered too, since its setters then have no sprites to work on.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/Sprite.h"
#include "game/ui/ClipSprite.h"
#include "game/ui/CursorManager.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SpriteCheckbox.h"
#include "tests/support/BuiltArtFrame.h"

namespace engine::test {
namespace {

// Stands for a pixel that nothing was drawn on: inked() counts whatever differs from it, however
// faintly.
const Pixel kBackdrop{0, 0, 255, 255};

class SmallWidgetsTest : public BuiltArtFrameTest<64, 64> {
protected:
    FillToggle* makeToggle(const std::string& shape = "level_circle_small_outline.png")
    {
        // As large as the frame, so a toggle placed at (32, 32) covers it exactly and its half
        // height falls on row 32.
        auto* toggle = new FillToggle({64, 64}, shape, "level_circle_small_fill.png", 0.94f);
        toggle->autorelease();
        return toggle;
    }

    // Pixels not the backdrop in the rows [from, to) counted from the bottom.
    static int inked(const Frame& frame, int from, int to)
    {
        int count = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 64; ++x)
                count += frame.fromBottom(x, y) != kBackdrop;
        return count;
    }
};

TEST_F(SmallWidgetsTest, AFreshFillToggleShowsTheFaintOutlineUnderAFullFill)
{
    FillToggle* toggle = makeToggle();
    ASSERT_NE(toggle->outline, nullptr);
    ASSERT_NE(toggle->fill, nullptr);
    ASSERT_NE(toggle->icon, nullptr);
    // Run twice, on the fresh toggle and after the opacity changes, to show that those leave fill
    // amount, clipping and icon visibility alone.
    auto check = [&] {
        EXPECT_EQ(toggle->outline->getOpacity(), 63);
        EXPECT_EQ(toggle->fill->getOpacity(), 255);
        EXPECT_FLOAT_EQ(toggle->fill->clipPct, 1.0f);
        EXPECT_FLOAT_EQ(toggle->fillAmount, 1.0f);
        EXPECT_FALSE(toggle->icon->isVisible());
    };
    check();
    EXPECT_FLOAT_EQ(toggle->outline->getScaledContentSize().height, 64);
    EXPECT_FLOAT_EQ(toggle->fill->texCoordRange, 0.94f);
    // Raises the outline along with the icon; setOutlineOpacity() below then lowers the outline by
    // itself.
    toggle->setOpacity(255);
    EXPECT_EQ(toggle->outline->getOpacity(), 255);
    EXPECT_EQ(toggle->icon->getOpacity(), 255);
    toggle->setOutlineOpacity(63);
    check();
}

TEST_F(SmallWidgetsTest, AFillToggleAtHalfShowsItsRingFilledToHalfHeight)
{
    FillToggle* toggle = makeToggle();
    toggle->setPosition(32, 32);
    // The outline would ink the upper half as well, so it is taken away and only the fill is
    // counted.
    toggle->setOutlineOpacity(0);
    toggle->setFill(0.5f);
    const Frame frame = draw({toggle});
    // Rows 30 to 33 are counted by neither check, which leaves room for a soft edge at the cut in
    // row 32.
    EXPECT_GT(inked(frame, 4, 30), 100) << "the lower half is drawn";
    EXPECT_EQ(inked(frame, 34, 64), 0) << "the upper half is not";
}

TEST_F(SmallWidgetsTest, AFillToggleOfAMissingShapeStaysEmptyAndItsSettersAreSafe)
{
    testing::internal::CaptureStderr();
    FillToggle* toggle = makeToggle("no-such-circle.png");
    // Fetching the text also ends the capture, so later messages reach the real stderr again.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no-such-circle.png"), std::string::npos);
    EXPECT_EQ(toggle->outline, nullptr);
    EXPECT_EQ(toggle->fill, nullptr);
    EXPECT_EQ(toggle->icon, nullptr);
    EXPECT_TRUE(toggle->getChildren().empty());
    // With outline, fill and icon all null, each setter must skip its sprite; the amount is stored
    // all the same.
    toggle->setFill(0.3f);
    toggle->setShapeColor({1, 2, 3});
    toggle->setIconColor({1, 2, 3});
    toggle->setIconVisible(true);
    toggle->setOpacity(10);
    EXPECT_FLOAT_EQ(toggle->fillAmount, 0.3f);
}

TEST_F(SmallWidgetsTest, ACheckboxCoversItsBoxWhateverTheAnchor)
{
    auto* box = new SpriteCheckbox();
    box->autorelease();
    ASSERT_TRUE(box->init("level_circle_small_outline.png", "level_circle_small_fill.png", {9, 9, 9}, 35.75f));
    EXPECT_FLOAT_EQ(box->getContentSize().width, 40);
    EXPECT_FALSE(box->isChecked());
    for (Vec2 anchor : {Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 0.25f)}) {
        box->setAnchorPoint(anchor);
        // A bounding box is given in the parent's space, here the checkbox's own, whose origin is
        // its lower left corner for any anchor. The sprite must therefore stay at (0, 0) with a
        // width of 40.
        const Rect covered = box->offSprite->getBoundingBox();
        EXPECT_NEAR(covered.origin.x, 0, 1e-3);
        EXPECT_NEAR(covered.origin.y, 0, 1e-3);
        EXPECT_NEAR(covered.size.width, 40, 1e-3);
        EXPECT_EQ(box->onSprite->getBoundingBox().origin, covered.origin);
    }
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    // The colour given to init() ends up on the sprite of the checked state.
    EXPECT_EQ(box->onSprite->getColor(), (Color3B{9, 9, 9}));
}

TEST_F(SmallWidgetsTest, TheCursorLayerIsAnEmptyNodeForTheTop)
{
    auto* layer = new CursorManager();
    layer->autorelease();
    EXPECT_TRUE(layer->getChildren().empty());
    EXPECT_EQ(CursorManager::kZOrder, 99999999);
}

}  // namespace
}  // namespace engine::test
