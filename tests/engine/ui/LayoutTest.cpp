/*
 * Checks where each layout type puts its children, which layout parameters it gives them, and what
 * size and clipping it reports. A test adds children, tunes their linear or relative parameter,
 * runs a layout pass and compares positions. A child must be added before it is tuned, because the
 * layout supplies the parameter. In the expected values a child widget's position is its centre
 * and y grows upwards.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/content/DrawNode.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::Layout;
using ui::LinearLayoutParameter;
using ui::Margin;
using ui::RelativeLayoutParameter;
using ui::Widget;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

// Exposes the clipping stencil, which has no public reader.
class StencilProbe : public Layout {
public:
    // Layout::create would build a plain Layout, so the probe needs its own factory. The new
    // object is autoreleased, so a caller has to add it to a parent to keep it beyond the current
    // pool.
    static StencilProbe* create()
    {
        auto* probe = new StencilProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // Null while no stencil clipping is in force. The pointer stays owned by the layout and can go
    // away when the clipping type or flag changes.
    DrawNode* stencil() const { return _clippingStencil; }
};

class LayoutTest : public UiSceneFixture {
protected:
    // The layout joins the scene, which keeps it alive for the rest of the test.
    Layout* layout(Layout::Type type, float width, float height)
    {
        Layout* result = Layout::create();
        result->setContentSize(Size(width, height));
        result->setLayoutType(type);
        scene->addChild(result);
        return result;
    }

    // After addChild the widget carries the parameter kind that suits the parent's type, so
    // linear() or relative() can be used at once. A child of an absolute layout gets none.
    static Widget* child(Layout* parent, float width, float height)
    {
        Widget* widget = Widget::create();
        widget->setIgnoreSize(false);
        widget->setContentSize(Size(width, height));
        parent->addChild(widget);
        return widget;
    }

    // Gives null when the widget has no parameter or one of another kind. Callers that use the
    // result directly rely on the parent being vertical or horizontal.
    static LinearLayoutParameter* linear(Widget* widget)
    {
        return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
    }

    // The same rule holds here for children of a relative layout.
    static RelativeLayoutParameter* relative(Widget* widget)
    {
        return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    }
};

TEST_F(LayoutTest, VerticalStacksFromTheTopWithMargins)
{
    Layout* column = layout(Layout::Type::VERTICAL, 200, 300);
    Widget* first = child(column, 100, 100);
    Widget* second = child(column, 100, 100);
    ASSERT_NE(linear(first), nullptr);
    column->forceDoLayout();
    // The column is 300 high, so the first centre is 300 - 50 = 250 and the second 300 - 100 - 50
    // = 150.
    EXPECT_FLOAT_EQ(first->getPosition().y, 250);
    EXPECT_FLOAT_EQ(second->getPosition().y, 150);
    EXPECT_FLOAT_EQ(first->getPosition().x, 50);

    // Margin takes left, top, right, bottom. A top margin of 10 lowers this widget from 150 to
    // 140.
    linear(second)->setMargin(Margin(0, 10, 0, 0));
    column->forceDoLayout();
    EXPECT_FLOAT_EQ(second->getPosition().y, 140);

    // A bottom margin on the first pushes the second down by as much.
    linear(first)->setMargin(Margin(0, 0, 0, 20));
    column->forceDoLayout();
    // The two margins add up instead of overlapping: 150 - 10 - 20 = 120.
    EXPECT_FLOAT_EQ(second->getPosition().y, 120);
}

TEST_F(LayoutTest, VerticalGravityPlacesAcross)
{
    // In a column 200 wide an item 50 wide has its centre at 25 on the left, 200 - 25 = 175 on the
    // right and 100 in the middle. No gravity counts as left.
    const struct {
        Gravity gravity;
        float x;
    } cases[] = {{Gravity::NONE, 25}, {Gravity::LEFT, 25}, {Gravity::RIGHT, 175}, {Gravity::CENTER_HORIZONTAL, 100}};
    for (const auto& c : cases) {
        Layout* column = layout(Layout::Type::VERTICAL, 200, 300);
        Widget* item = child(column, 50, 50);
        linear(item)->setGravity(c.gravity);
        column->forceDoLayout();
        EXPECT_FLOAT_EQ(item->getPosition().x, c.x) << static_cast<int>(c.gravity);
    }
}

TEST_F(LayoutTest, HorizontalLinesUpAfterRightMarginAndHonoursGravity)
{
    Layout* row = layout(Layout::Type::HORIZONTAL, 400, 200);
    Widget* first = child(row, 100, 50);
    Widget* second = child(row, 100, 50);
    // The right margin must open a gap between the two: the first ends at 100, so the second
    // starts at 105.
    linear(first)->setMargin(Margin(0, 0, 5, 0));
    linear(second)->setGravity(Gravity::BOTTOM);
    row->forceDoLayout();
    EXPECT_FLOAT_EQ(first->getPosition().x, 50);
    // No gravity means the top in a row: 200 - 25 = 175. The bottom is 25 and the centre 100.
    EXPECT_FLOAT_EQ(first->getPosition().y, 175);
    EXPECT_FLOAT_EQ(second->getLeftBoundary(), first->getRightBoundary() + 5);
    EXPECT_FLOAT_EQ(second->getPosition().y, 25);

    linear(second)->setGravity(Gravity::CENTER_VERTICAL);
    row->forceDoLayout();
    EXPECT_FLOAT_EQ(second->getPosition().y, 100);
}

TEST_F(LayoutTest, RelativeWaitsForASiblingPlacedLaterAndAppliesMargins)
{
    Layout* box = layout(Layout::Type::RELATIVE, 400, 300);
    // Added before the widget it refers to, so in child order its turn comes while the anchor has
    // no position yet. The pass has to come back to it.
    Widget* below = child(box, 40, 20);
    Widget* anchor = child(box, 100, 50);
    relative(anchor)->setAlign(Align::CENTER_IN_PARENT);
    // Siblings are looked up by this name in the parameter; the widget's own name is not set and
    // plays no part.
    relative(anchor)->setRelativeName("anchor");
    relative(below)->setAlign(Align::LOCATION_BELOW_RIGHTALIGN);
    relative(below)->setRelativeToWidgetName("anchor");
    relative(below)->setMargin(Margin(0, 3, 4, 0));
    box->forceDoLayout();

    EXPECT_FLOAT_EQ(anchor->getPosition().x, 200);
    EXPECT_FLOAT_EQ(anchor->getPosition().y, 150);
    // Right edges aligned under the sibling (250, bottom 125), then 4 left and 3 down.
    EXPECT_FLOAT_EQ(below->getPosition().x, 250 - 20 - 4);
    EXPECT_FLOAT_EQ(below->getPosition().y, 125 - 10 - 3);
    EXPECT_TRUE(relative(below)->isPlaced());
}

TEST_F(LayoutTest, RelativeParentAlignsAndUnknownSibling)
{
    // The item is 40 x 20 in a 400 x 300 box, so its centre stays 20 from the left or right edge
    // and 10 from the top or bottom: top right is (400 - 20, 300 - 10).
    const struct {
        Align align;
        float x, y;
    } cases[] = {
        {Align::PARENT_TOP_LEFT, 20, 290},        {Align::PARENT_TOP_RIGHT, 380, 290},
        {Align::PARENT_LEFT_BOTTOM, 20, 10},      {Align::PARENT_RIGHT_CENTER_VERTICAL, 380, 150},
        {Align::LOCATION_ABOVE_CENTER, 0, 0},     // no such sibling: the origin
    };
    for (const auto& c : cases) {
        Layout* box = layout(Layout::Type::RELATIVE, 400, 300);
        Widget* item = child(box, 40, 20);
        relative(item)->setAlign(c.align);
        // Set in every case, so the parent alignments also prove that they do not depend on a
        // sibling being found.
        relative(item)->setRelativeToWidgetName("nobody");
        box->forceDoLayout();
        EXPECT_FLOAT_EQ(item->getPosition().x, c.x) << static_cast<int>(c.align);
        EXPECT_FLOAT_EQ(item->getPosition().y, c.y) << static_cast<int>(c.align);
    }
}

TEST_F(LayoutTest, LaysOutOnlyWhenDirtyAndAbsoluteLeavesChildren)
{
    Layout* column = layout(Layout::Type::VERTICAL, 200, 300);
    Widget* first = child(column, 100, 100);
    // This pass puts the widget at y 250 and leaves the layout clean.
    column->doLayout();
    // Moving a child by hand does not make the layout dirty, so the odd position shows whether the
    // next pass did anything.
    first->setPosition(Vec2(1, 1));
    column->doLayout();
    EXPECT_FLOAT_EQ(first->getPosition().y, 1) << "a clean layout does not move its children";
    child(column, 100, 100);
    column->doLayout();
    EXPECT_FLOAT_EQ(first->getPosition().y, 250) << "adding a child lays out again";

    Layout* free = layout(Layout::Type::ABSOLUTE, 200, 300);
    Widget* loose = child(free, 10, 10);
    loose->setPosition(Vec2(7, 9));
    // An absolute layout reads no parameter, so it supplies none and the hand-set position must
    // survive even a forced pass.
    EXPECT_EQ(loose->getLayoutParameter(), nullptr);
    free->forceDoLayout();
    EXPECT_EQ(loose->getPosition(), Vec2(7, 9));
}

TEST_F(LayoutTest, ChangingTypeSuppliesTheMatchingParameterKind)
{
    Layout* box = layout(Layout::Type::VERTICAL, 200, 300);
    Widget* item = child(box, 10, 10);
    // The gravity serves as a marker: it is not the default, so the check for NONE below shows
    // that the round trip through RELATIVE made a new parameter.
    linear(item)->setGravity(Gravity::RIGHT);
    box->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(relative(item), nullptr);
    box->setLayoutType(Layout::Type::VERTICAL);
    ASSERT_NE(linear(item), nullptr);
    EXPECT_EQ(linear(item)->getGravity(), Gravity::NONE) << "a fresh linear parameter replaces the relative one";
    linear(item)->setGravity(Gravity::RIGHT);
    linear(item)->setMargin(Margin(1, 2, 3, 4));

}

TEST_F(LayoutTest, CloneKeepsTypeAndChildParameters)
{
    Layout* box = layout(Layout::Type::VERTICAL, 200, 300);
    Widget* item = child(box, 10, 10);
    linear(item)->setGravity(Gravity::RIGHT);
    // Four different values, so that a side lost or swapped in the copy would show.
    linear(item)->setMargin(Margin(1, 2, 3, 4));

    auto* copy = dynamic_cast<Layout*>(box->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::VERTICAL);
    // The clone has to bring its own copy of the child, with a parameter of the same kind
    // attached.
    auto* copied = dynamic_cast<Widget*>(copy->getChildren().at(0));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(linear(copied), nullptr);
    EXPECT_EQ(linear(copied)->getGravity(), Gravity::RIGHT);
    EXPECT_EQ(linear(copied)->getMargin(), Margin(1, 2, 3, 4));
}

TEST_F(LayoutTest, AccumulatedSizeSharesTheCrossAxisAndSurvivesNoPlainChild)
{
    Layout* column = layout(Layout::Type::VERTICAL, 200, 300);
    Widget* first = child(column, 100, 100);
    child(column, 60, 50);
    // The expected numbers count half the sum of the two margins on an axis. The width is 100 +
    // (10 + 10) / 2 = 110, and the height is 100 + (20 + 0) / 2 + 50 = 160.
    linear(first)->setMargin(Margin(10, 20, 10, 0));
    // Widths 110 + 60 averaged over two children; heights summed.
    EXPECT_FLOAT_EQ(column->getAccumulatedSize().width, 85);
    EXPECT_FLOAT_EQ(column->getAccumulatedSize().height, 160);

    Layout* onlyLayouts = layout(Layout::Type::HORIZONTAL, 200, 300);
    // The only child is itself a layout and is not counted. Averaging over no children would
    // divide by zero, hence the check for finite values.
    Layout* inner = Layout::create();
    onlyLayouts->addChild(inner);
    const Size empty = onlyLayouts->getAccumulatedSize();
    EXPECT_TRUE(std::isfinite(empty.width) && std::isfinite(empty.height));
    EXPECT_EQ(empty, Size(0, 0));
}

TEST_F(LayoutTest, NestedScissorClipsIntersect)
{
    Layout* outer = layout(Layout::Type::ABSOLUTE, 300, 200);
    // Unlike the child widgets above, a layout is positioned by its lower left corner, so the
    // outer area spans x 50 to 350 and y 60 to 260.
    outer->setPosition(Vec2(50, 60));
    outer->setClippingType(Layout::ClippingType::SCISSOR);
    outer->setClippingEnabled(true);
    // Positions are relative to the outer layout, expected rectangles are not. The first inner one
    // spans x 30 to 130, and cutting it at 50 leaves a width of 80. The second starts at (300,
    // 210), and cutting it at 350 and 260 leaves 50 x 50.
    const struct {
        Vec2 position;
        Rect expected;
    } cases[] = {
        {Vec2(-20, 10), Rect(50, 70, 80, 100)},   // sticks out on the left
        {Vec2(250, 150), Rect(300, 210, 50, 50)}, // out on the right and the top
        {Vec2(10, -30), Rect(60, 60, 100, 70)},   // out at the bottom
        {Vec2(10, 10), Rect(60, 70, 100, 100)},   // inside
    };
    for (const auto& c : cases) {
        Layout* inner = Layout::create();
        inner->setContentSize(Size(100, 100));
        inner->setPosition(c.position);
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        inner->setClippingEnabled(true);
        outer->addChild(inner);
        EXPECT_EQ(inner->getClippingRect(), c.expected) << c.position.x << "," << c.position.y;
    }
    // Asked last, with all the inner layouts attached, to show that children do not change their
    // parent's own rectangle.
    EXPECT_EQ(outer->getClippingRect(), Rect(50, 60, 300, 200));
}

TEST_F(LayoutTest, StencilFollowsClippingTypeAndSize)
{
    StencilProbe* probe = StencilProbe::create();
    // The probe is already in the scene when clipping is turned on, so a stencil created then must
    // be started by the layout itself; isRunning checks this.
    scene->addChild(probe);
    probe->setContentSize(Size(40, 30));
    probe->setClippingEnabled(true);
    ASSERT_NE(probe->stencil(), nullptr) << "stencil is the default clipping type";
    EXPECT_TRUE(probe->stencil()->isRunning());
    // Changing the type while clipping is on drops the stencil but must leave the enabled flag
    // alone. Changing back has to build a new one.
    probe->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(probe->stencil(), nullptr);
    EXPECT_TRUE(probe->isClippingEnabled());
    probe->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_NE(probe->stencil(), nullptr);
    probe->setClippingEnabled(false);
    EXPECT_EQ(probe->stencil(), nullptr);
}

} // namespace
} // namespace engine::test
