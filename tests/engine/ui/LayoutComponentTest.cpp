/*
 * Checks how a layout component turns edges, margins, stretching and fractions into the size and
 * position of the widget that owns it. Each test builds a parent of known size, puts a widget
 * inside, sets the component and calls refreshLayout(), then compares with numbers worked out from
 * the parent's size. Size is settled before position, since the position of an edge depends on the
 * width or height and on the anchor. Later tests follow a refresh down to children, through a page
 * view, and on a widget without a parent. Whether children are refreshed is a setting shared by
 * all components.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/ui/LayoutComponent.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::LayoutComponent;
using ui::Widget;
using HEdge = LayoutComponent::HorizontalEdge;
using VEdge = LayoutComponent::VerticalEdge;

class LayoutComponentTest : public UiSceneFixture {
protected:
    // A widget sized by hand, placed by its layout component inside the parent.
    static Widget* placedWidget(Node* parent, const Size& size, const Vec2& position, const Vec2& anchor)
    {
        Widget* widget = Widget::create();
        // Without this the widget would not keep the size given to it by hand.
        widget->setIgnoreSize(false);
        widget->setLayoutComponentEnabled(true);
        widget->setAnchorPoint(anchor);
        widget->setContentSize(size);
        widget->setPosition(position);
        parent->addChild(widget);
        return widget;
    }

    Widget* parentOf(const Size& size)
    {
        Widget* parent = Widget::create();
        parent->setIgnoreSize(false);
        parent->setAnchorPoint(Vec2::ZERO);
        parent->setContentSize(size);
        scene->addChild(parent);
        return parent;
    }
};

// Each row sets up one component on a 20 x 10 widget at (50, 40) in a 400 x 200 parent and
// refreshes it once.
TEST_F(LayoutComponentTest, EdgesMarginsStretchAndPercentsPlaceTheOwner)
{
    // position and size are what the widget must have after the refresh. The position is that of
    // the anchor point, so the anchor enters each expected number.
    struct Row {
        const char* name;
        std::function<void(LayoutComponent*)> setUp;
        Vec2 anchor;
        Vec2 position;
        Size size;
    };
    const Row rows[] = {
        {"nothing asked: stays", [](LayoutComponent*) {}, Vec2(0.5f, 0.5f), Vec2(50, 40), Size(20, 10)},
        {"left and bottom edges keep their margins",
         [](LayoutComponent* c) {
             // The left side stands at 10 and the anchor half of the width further in: 10 + 0.5 *
             // 20 = 20. Upwards it is 6 + 0.5 * 10 = 11.
             c->setHorizontalEdge(HEdge::LEFT);
             c->setLeftMargin(10);
             c->setVerticalEdge(VEdge::BOTTOM);
             c->setBottomMargin(6);
         },
         Vec2(0.5f, 0.5f), Vec2(20, 11), Size(20, 10)},
        {"right and top edges count from the far side with the anchor",
         [](LayoutComponent* c) {
             // From the far side the part beyond the anchor counts. With anchor x 0 the whole
             // width does, 400 - 10 - 20 = 370; with anchor y 1 none of the height does, 200 - 4 =
             // 196.
             c->setHorizontalEdge(HEdge::RIGHT);
             c->setRightMargin(10);
             c->setVerticalEdge(VEdge::TOP);
             c->setTopMargin(4);
         },
         Vec2(0.0f, 1.0f), Vec2(370, 196), Size(20, 10)},
        {"an edge with a percent size sizes first",
         [](LayoutComponent* c) {
             // The width becomes 0.25 * 400 = 100 first, then x = 400 - 0 - 0.5 * 100 = 350.
             // Placing with the old width of 20 would give 390.
             c->setHorizontalEdge(HEdge::RIGHT);
             c->setPercentWidthEnabled(true);
             c->setPercentWidth(0.25f);
             c->setRightMargin(0);
         },
         Vec2(0.5f, 0.5f), Vec2(350, 40), Size(100, 10)},
        {"stretching between both margins at the centre",
         [](LayoutComponent* c) {
             // The width is what the margins leave, 400 - 30 - 70 = 300, and x = 30 + 150 = 180.
             // The vertical margins add up to more than the parent's 200, so the height stops at 0
             // instead of going to -100, and y stays at the bottom margin, 150.
             c->setHorizontalEdge(HEdge::CENTER);
             c->setStretchWidthEnabled(true);
             c->setLeftMargin(30);
             c->setRightMargin(70);
             c->setVerticalEdge(VEdge::CENTER);
             c->setStretchHeightEnabled(true);
             c->setBottomMargin(150);
             c->setTopMargin(150);
         },
         Vec2(0.5f, 0.5f), Vec2(180, 150), Size(300, 0)},
        {"centre without stretching: the position fraction, always",
         [](LayoutComponent* c) {
             // x = 0.5 * 400 = 200 although the flag for the position fraction is never set; a
             // centre edge uses the fraction without it. The width is 0.1 * 400 = 40.
             c->setHorizontalEdge(HEdge::CENTER);
             c->setPositionPercentX(0.5f);
             c->setPercentWidthEnabled(true);
             c->setPercentWidth(0.1f);
         },
         Vec2(0.5f, 0.5f), Vec2(200, 40), Size(40, 10)},
        {"no edge: position and size fractions, each by its flag",
         [](LayoutComponent* c) {
             // x = 0.25 * 400 = 100. The y fraction has no flag, so y stays 40 instead of moving
             // to 100. The height is 0.5 * 200 = 100 and does not move the anchor point.
             c->setPositionPercentX(0.25f);
             c->setPositionPercentXEnabled(true);
             c->setPositionPercentY(0.5f);
             c->setPercentHeightEnabled(true);
             c->setPercentHeight(0.5f);
         },
         Vec2(0.5f, 0.5f), Vec2(100, 40), Size(20, 100)},
        {"no edge but stretching: the percent size from the left margin",
         [](LayoutComponent* c) {
             // The width comes from the fraction, 0.5 * 400 = 200, though only stretching is
             // switched on. The left margin then places it: 8 + 0.5 * 200 = 108.
             c->setStretchWidthEnabled(true);
             c->setPercentWidth(0.5f);
             c->setLeftMargin(8);
         },
         Vec2(0.5f, 0.5f), Vec2(108, 40), Size(200, 10)},
        {"percent only: edges are left alone, fractions hold",
         [](LayoutComponent* c) {
             // The left edge would move x to 10, but it stays 50. Stretching does not count
             // either: the height stays 10 because the percent height itself is not enabled. Only
             // the y fraction with its flag acts, 0.75 * 200 = 150.
             c->setPercentOnlyEnabled(true);
             c->setHorizontalEdge(HEdge::LEFT);
             c->setLeftMargin(0);
             c->setStretchHeightEnabled(true);
             c->setPercentHeight(0.5f);
             c->setPositionPercentYEnabled(true);
             c->setPositionPercentY(0.75f);
         },
         Vec2(0.5f, 0.5f), Vec2(50, 150), Size(20, 10)},
        {"an inactive component does nothing",
         [](LayoutComponent* c) {
             c->setHorizontalEdge(HEdge::LEFT);
             c->setActiveEnabled(false);
         },
         Vec2(0.5f, 0.5f), Vec2(50, 40), Size(20, 10)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Widget* parent = parentOf(Size(400, 200));
        Widget* widget = placedWidget(parent, Size(20, 10), Vec2(50, 40), row.anchor);
        LayoutComponent* component = widget->getOrCreateLayoutComponent();
        row.setUp(component);
        component->refreshLayout();
        EXPECT_EQ(widget->getPosition(), row.position);
        EXPECT_EQ(widget->getContentSize(), row.size);
        // Each row gets a new parent and widget, so nothing set by one row reaches the next.
        parent->removeFromParent();
    }
}

// The widget's percent size goes to its component, which sizes it at once and keeps the
// margins it then stands at.
TEST_F(LayoutComponentTest, AWidgetInComponentModeSizesByPercentThroughItsOwnComponent)
{
    Widget* parent = parentOf(Size(400, 200));
    Widget* widget = placedWidget(parent, Size(20, 10), Vec2(100, 50), Vec2(0.5f, 0.5f));
    // The component is made on demand: switching the mode on in placedWidget() does not add one,
    // the first size fraction does.
    EXPECT_EQ(widget->getComponent(LayoutComponent::COMPONENT_NAME), nullptr);

    widget->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_EQ(widget->getContentSize(), Size(200, 50));
    EXPECT_EQ(widget->getPosition(), Vec2(100, 50));
    // The name is written out here, so a change to the name the component is registered under
    // makes this lookup fail.
    auto* component = dynamic_cast<LayoutComponent*>(widget->getComponent("__ui_layout"));
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(widget->getOrCreateLayoutComponent(), component) << "one component to a widget";
    EXPECT_TRUE(component->isUsingPercentContentSize());
    EXPECT_EQ(component->getPercentContentSize(), Vec2(0.5f, 0.25f));
    // The widget grew around its anchor point at (100, 50). At 200 x 50 it spans x 0 to 200 and y
    // 25 to 75, which leaves 0 and 200 at the sides and 25 and 125 below and above in the 400 x
    // 200 parent.
    EXPECT_FLOAT_EQ(component->getLeftMargin(), 0.0f);
    EXPECT_FLOAT_EQ(component->getRightMargin(), 200.0f);
    EXPECT_FLOAT_EQ(component->getBottomMargin(), 25.0f);
    EXPECT_FLOAT_EQ(component->getTopMargin(), 125.0f);

    // The fractions now follow the parent.
    parent->setContentSize(Size(100, 100));
    // The stored fractions are applied to the parent's size at the time of the refresh: half of
    // 100 is 50 and a quarter is 25.
    component->refreshLayout();
    EXPECT_EQ(widget->getContentSize(), Size(50, 25));

    // Outside component mode the widget sizes itself and adds nothing.
    Widget* plain = Widget::create();
    plain->setIgnoreSize(false);
    parent->addChild(plain);
    plain->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_EQ(plain->getContentSize(), Size(50, 50));
    EXPECT_EQ(plain->getComponent(LayoutComponent::COMPONENT_NAME), nullptr);
}

// A panel sized by fractions of the screen holds a button kept at its top right corner: when
// the screen changes size, refreshing the panel places the button again; with child refresh
// switched off the button stays where it was.
TEST_F(LayoutComponentTest, ARefreshRunsDownToTheChildrenThatCarryAComponent)
{
    for (bool childRefresh : {true, false}) {
        SCOPED_TRACE(childRefresh ? "children refresh" : "children left alone");
        LayoutComponent::setChildRefreshActive(childRefresh);
        Widget* screen = parentOf(Size(400, 200));
        Widget* panel = placedWidget(screen, Size(10, 10), Vec2(0, 0), Vec2::ZERO);
        LayoutComponent* panelLayout = panel->getOrCreateLayoutComponent();
        panelLayout->setUsingPercentContentSize(true);
        panelLayout->setPercentContentSize(Vec2(0.5f, 0.5f));

        Widget* button = placedWidget(panel, Size(20, 10), Vec2(0, 0), Vec2(1, 1));
        LayoutComponent* buttonLayout = button->getOrCreateLayoutComponent();
        // The anchor is the button's own top right corner, so its position is the panel's size
        // less the margins of 5, whatever the size of the button.
        buttonLayout->setHorizontalEdge(HEdge::RIGHT);
        buttonLayout->setRightMargin(5);
        buttonLayout->setVerticalEdge(VEdge::TOP);
        buttonLayout->setTopMargin(5);
        Node* loose = Node::create();  // a child without a component is not touched
        loose->setPosition(Vec2(3, 3));
        panel->addChild(loose);

        panelLayout->refreshLayout();
        // The first refresh makes the panel 200 x 100. The button's place is read, not written
        // down, because without child refresh it must simply not change after this point.
        const Vec2 before = button->getPosition();
        // The panel becomes half of 800 x 600, which is 400 x 300, and a refreshed button goes to
        // (400 - 5, 300 - 5).
        screen->setContentSize(Size(800, 600));
        panelLayout->refreshLayout();
        EXPECT_EQ(panel->getContentSize(), Size(400, 300));
        EXPECT_EQ(button->getPosition(), childRefresh ? Vec2(395, 295) : before);
        EXPECT_EQ(loose->getPosition(), Vec2(3, 3));
        screen->removeFromParent();
    }
    // The setting is shared by all components, so leaving it off would change the tests that
    // follow. The loop uses only EXPECT checks, which do not return early, so this line is reached
    // even after a failure.
    LayoutComponent::setChildRefreshActive(true);
}

// A page view lays its pages out to its new size before what sits on each page is placed.
TEST_F(LayoutComponentTest, APageViewLaysOutItsPagesBeforeTheirChildren)
{
    Widget* screen = parentOf(Size(400, 200));
    auto* view = ui::PageView::create();
    view->setLayoutComponentEnabled(true);
    view->setAnchorPoint(Vec2::ZERO);
    view->setContentSize(Size(200, 100));
    screen->addChild(view);
    std::vector<Widget*> marks;
    for (int i = 0; i < 2; ++i) {
        Widget* page = Widget::create();
        page->setIgnoreSize(false);
        page->setContentSize(Size(200, 100));
        view->addChild(page);
        // A mark has its anchor on its right side and is kept at the page's right edge, so its x
        // equals the width its page had when the mark was placed.
        Widget* mark = placedWidget(page, Size(10, 10), Vec2::ZERO, Vec2(1, 0));
        mark->getOrCreateLayoutComponent()->setHorizontalEdge(HEdge::RIGHT);
        marks.push_back(mark);
    }
    // The pages are laid out once at the old size, so any change seen later comes from the
    // refresh.
    view->doLayout();

    LayoutComponent* layout = view->getOrCreateLayoutComponent();
    // No edge is set, so stretching takes the fraction as the width: all of the screen's 400,
    // while the height stays 100.
    layout->setStretchWidthEnabled(true);
    layout->setPercentWidth(1.0f);
    layout->refreshLayout();
    EXPECT_EQ(view->getContentSize(), Size(400, 100));
    for (Widget* mark : marks) {
        EXPECT_EQ(mark->getParent()->getContentSize(), Size(400, 100));
        // Placing the marks before the view had resized its pages would leave them at 200, the old
        // page width.
        EXPECT_EQ(mark->getPosition(), Vec2(400, 0));
    }
}

TEST_F(LayoutComponentTest, WithoutAParentNothingMoves)
{
    Widget* widget = Widget::create();
    widget->setIgnoreSize(false);
    widget->setContentSize(Size(20, 10));
    LayoutComponent* component = widget->getOrCreateLayoutComponent();
    // Fractions and a right edge both need a parent's size to work from. Without one the refresh
    // leaves the widget as it is, and the fractions are not worked out again from its current
    // size.
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(0.5f, 0.5f));
    component->setHorizontalEdge(HEdge::RIGHT);
    component->refreshLayout();
    EXPECT_EQ(widget->getContentSize(), Size(20, 10));
    EXPECT_EQ(widget->getPosition(), Vec2::ZERO);
    EXPECT_EQ(component->getPercentContentSize(), Vec2(0.5f, 0.5f)) << "kept for when it has one";
}

}  // namespace
}  // namespace engine::test
