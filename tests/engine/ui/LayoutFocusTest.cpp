/*
 * Checks how a directional move carries focus between widgets nested in layouts. Each test builds
 * a small tree under the scene, gives one widget focus, asks the focused widget for its neighbour
 * and compares the answer with the focused widget and the recorded focus events. The focused
 * widget is static state of Widget, so a move means nothing until a test has set it. Trees are
 * laid out before moves that enter a nested layout, because the child picked there depends on
 * positions.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EventFocus.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::Layout;
using ui::Widget;
using FocusDirection = Widget::FocusDirection;
using Type = Layout::Type;
using Change = std::pair<Widget*, Widget*>;

class LayoutFocusTest : public UiSceneFixture {
protected:
    void SetUp() override
    {
        UiSceneFixture::SetUp();
        // Each event is stored as (loser, gainer), the order in which Change values are built in
        // the checks. The lambda captures this, so it may run only while the fixture exists.
        director->getEventDispatcher()->addEventListenerWithFixedPriority(FocusListener::create([this](Event* e) {
                                                                              auto* focus = static_cast<EventFocus*>(e);
                                                                              changes.emplace_back(
                                                                                  focus->getWidgetLoseFocus(),
                                                                                  focus->getWidgetGetFocus());
                                                                          }),
                                                                          1);
    }

    // The type is set before any child is added, so children always join a layout that already has
    // its final type.
    static Layout* layout(Node* parent, Type type, float width, float height, const std::string& name = "")
    {
        Layout* result = Layout::create();
        result->setContentSize(Size(width, height));
        result->setLayoutType(type);
        result->setName(name);
        parent->addChild(result);
        return result;
    }

    // Stops ignoring the size before setting it, so the layouts work with a fixed 50 x 50. At that
    // size three boxes take 150 of a 400 wide row and none is crowded out.
    static Widget* box(Node* parent, const std::string& name, bool focusEnabled = true)
    {
        Widget* widget = Widget::create();
        widget->setIgnoreSize(false);
        widget->setContentSize(Size(50.0f, 50.0f));
        widget->setName(name);
        widget->setFocusEnabled(focusEnabled);
        parent->addChild(widget);
        return widget;
    }

    // Gives w focus and forgets the event that took.
    void focus(Widget* widget)
    {
        // The widget that held focus before is named as the loser; it may be null when nothing has
        // had focus yet.
        widget->dispatchFocusEvent(Widget::getFocusedWidget(), widget);
        // A failed ASSERT returns from this helper only, so the calling test carries on.
        ASSERT_EQ(Widget::getFocusedWidget(), widget);
        changes.clear();
    }

    // The search starts at the focused widget, which also passes itself as the current one.
    // Something must hold focus already, since the pointer is used unchecked.
    static Widget* move(FocusDirection direction)
    {
        Widget* focused = Widget::getFocusedWidget();
        return focused->findNextFocusedWidget(direction, focused);
    }

    static std::string nameOf(const Widget* widget) { return widget != nullptr ? widget->getName() : "none"; }

    // A move must land on the expected widget with one event for a change and none otherwise,
    // leaving exactly that widget focused.
    void expectMove(Widget* from, FocusDirection direction, Widget* expected)
    {
        focus(from);
        Widget* result = move(direction);
        EXPECT_EQ(nameOf(result), nameOf(expected));
        // Names may repeat between widgets, so the pointer is compared as well. expected must not
        // be null, because the next line calls it.
        EXPECT_EQ(Widget::getFocusedWidget(), expected);
        EXPECT_TRUE(expected->isFocused());
        // Expecting the starting widget means the move has nowhere to go, and staying put must not
        // raise an event.
        if (expected == from) {
            EXPECT_TRUE(changes.empty());
        } else {
            // Must stop here on a wrong count, as the next line indexes the first entry.
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0], Change(from, expected));
            EXPECT_FALSE(from->isFocused());
        }
    }

    // Filled by the listener from SetUp and emptied by focus(), so after a move it holds just the
    // events of that move.
    std::vector<Change> changes;
};

// from and expected are names of children of the line being tested. Equal names mean that focus
// stays.
struct StepCase {
    Type type;
    const char* from;
    FocusDirection direction;
    const char* expected;
};

// A focus-disabled widget and a plain node sit between a and c.
TEST_F(LayoutFocusTest, StepsAlongTheLayoutSkippingWhatCannotTakeFocus)
{
    // Moves along the axis reach the other end: RIGHT from a passes the plain node and b and lands
    // on c. Moves off either end, or across the axis, stay where they are because this layout does
    // not loop.
    const StepCase cases[] = {
        {Type::HORIZONTAL, "a", FocusDirection::RIGHT, "c"}, {Type::HORIZONTAL, "c", FocusDirection::LEFT, "a"},
        {Type::HORIZONTAL, "a", FocusDirection::LEFT, "a"},  {Type::HORIZONTAL, "c", FocusDirection::RIGHT, "c"},
        {Type::HORIZONTAL, "a", FocusDirection::UP, "a"},    {Type::HORIZONTAL, "c", FocusDirection::DOWN, "c"},
        {Type::VERTICAL, "a", FocusDirection::DOWN, "c"},    {Type::VERTICAL, "c", FocusDirection::UP, "a"},
        {Type::VERTICAL, "a", FocusDirection::UP, "a"},      {Type::VERTICAL, "c", FocusDirection::RIGHT, "c"},
    };
    for (const StepCase& each : cases) {
        // The direction and type appear as numbers, which is enough to tell which row of the table
        // failed.
        SCOPED_TRACE(std::string(each.from) + " " + std::to_string(static_cast<int>(each.direction)) + " in type " +
                     std::to_string(static_cast<int>(each.type)));
        Layout* line = layout(scene, each.type, 400, 300);
        box(line, "a");
        // This child is no Widget at all, while b is a Widget with focus turned off, so the search
        // has to pass over both kinds.
        line->addChild(Node::create());
        box(line, "b", false);
        box(line, "c");
        expectMove(dynamic_cast<Widget*>(line->getChildByName(each.from)), each.direction,
                   dynamic_cast<Widget*>(line->getChildByName(each.expected)));
        line->removeFromParent();
    }
}

// rowLoops applies to the bottom row only and columnLoops to the outer column.
struct LoopCase {
    bool rowLoops;
    bool columnLoops;
    const char* from;
    FocusDirection direction;
    const char* expected;
};

// A column holding a top row [x] and a bottom row [a, b, c].
TEST_F(LayoutFocusTest, LoopFocusWrapsOnlyAlongTheLoopingLayout)
{
    // RIGHT from c wraps to a only if the row loops; a looping column does not help, since it runs
    // the other way. DOWN from a wraps to x only if the column loops.
    const LoopCase cases[] = {
        {false, false, "c", FocusDirection::RIGHT, "c"}, {true, false, "c", FocusDirection::RIGHT, "a"},
        {false, true, "c", FocusDirection::RIGHT, "c"},  {true, false, "a", FocusDirection::LEFT, "c"},
        {false, false, "a", FocusDirection::DOWN, "a"},  {false, true, "a", FocusDirection::DOWN, "x"},
        {false, false, "x", FocusDirection::DOWN, "a"},  {false, false, "x", FocusDirection::UP, "x"},
    };
    for (const LoopCase& each : cases) {
        SCOPED_TRACE(std::string(each.from) + " " + std::to_string(static_cast<int>(each.direction)) +
                     (each.rowLoops ? " row loops" : "") + (each.columnLoops ? " column loops" : ""));
        Layout* column = layout(scene, Type::VERTICAL, 400, 300);
        Layout* top = layout(column, Type::HORIZONTAL, 400, 100);
        Layout* bottom = layout(column, Type::HORIZONTAL, 400, 100);
        box(top, "x");
        for (const char* name : {"a", "b", "c"}) {
            box(bottom, name);
        }
        bottom->setLoopFocus(each.rowLoops);
        column->setLoopFocus(each.columnLoops);
        // The column goes first to place its rows, then each row places its own children. Without
        // positions the child nearest to the mover could not be found: x and a both end up at the
        // left of their rows, so DOWN from x gives a.
        for (Layout* line : {column, top, bottom}) {
            line->forceDoLayout();
        }
        // Looks in the top row first and then in the bottom one, which works because no name
        // occurs in both.
        auto find = [&](const char* name) {
            Node* found = top->getChildByName(name);
            return dynamic_cast<Widget*>(found != nullptr ? found : bottom->getChildByName(name));
        };
        expectMove(find(each.from), each.direction, find(each.expected));
        column->removeFromParent();
    }
}

struct EntryCase {
    bool widgetFirst;
    bool loops;
    FocusDirection direction;
    const char* expected;
};

// A row of a lone widget p and a column [x, y, z] (x at the top, level with p). Entering the
// column from the side where its children start picks the child nearest to p; entering from
// beyond them (a wrap) picks the farthest.
TEST_F(LayoutFocusTest, EnteringALayoutPicksNearestOrFarthestBySide)
{
    // With p first, RIGHT steps straight into the column and gives x, while LEFT runs off the
    // start of the row and wraps round to z. The last two rows mirror this. The centre of x is at
    // height 275, level with p, and that of z is 100 lower.
    const EntryCase cases[] = {
        {true, false, FocusDirection::RIGHT, "x"},
        {true, true, FocusDirection::LEFT, "z"},
        {false, false, FocusDirection::LEFT, "x"},
        {false, true, FocusDirection::RIGHT, "z"},
    };
    for (const EntryCase& each : cases) {
        SCOPED_TRACE(std::string(each.widgetFirst ? "p first " : "column first ") + (each.loops ? "looping " : "") +
                     std::to_string(static_cast<int>(each.direction)));
        Layout* row = layout(scene, Type::HORIZONTAL, 400, 300);
        row->setLoopFocus(each.loops);
        // Child order decides who comes first in the row, so p is made either before the column or
        // after it.
        Widget* p = each.widgetFirst ? box(row, "p") : nullptr;
        Layout* column = layout(row, Type::VERTICAL, 100, 300);
        for (const char* name : {"x", "y", "z"}) {
            box(column, name);
        }
        if (p == nullptr) {
            p = box(row, "p");
        }
        row->forceDoLayout();
        column->forceDoLayout();
        expectMove(p, each.direction, dynamic_cast<Widget*>(column->getChildByName(each.expected)));
        row->removeFromParent();
    }
}

// Rows [a, b] and [c, d] in a column, with an empty layout and a layout that keeps focus from
// its child between them: focus passes over both into the row beyond, at the child facing the
// mover. An absolute frame around the column ends moves that reach it.
TEST_F(LayoutFocusTest, FocusPassesThroughNestedLayoutsOverOnesThatCannotTakeIt)
{
    Layout* frame = layout(scene, Type::ABSOLUTE, 400, 300);
    Layout* column = layout(frame, Type::VERTICAL, 400, 300);
    Layout* top = layout(column, Type::HORIZONTAL, 400, 100);
    // Has no children, so there is nothing in it to focus and nothing to lay out.
    layout(column, Type::HORIZONTAL, 400, 50);
    Layout* closed = layout(column, Type::HORIZONTAL, 400, 50);
    Layout* bottom = layout(column, Type::HORIZONTAL, 400, 100);
    box(closed, "w");
    // w could take focus by itself; this flag alone makes the layout one to pass over.
    closed->setPassFocusToChild(false);
    Widget* a = box(top, "a");
    Widget* b = box(top, "b");
    box(bottom, "c");
    Widget* d = box(bottom, "d");
    for (Layout* each : {column, top, bottom, closed}) {
        each->forceDoLayout();
    }

    // b and d are both second in their rows and so stand at the same x. Going up from d therefore
    // ends at b and not at a, and going down from b returns to d.
    expectMove(d, FocusDirection::UP, b);
    expectMove(b, FocusDirection::DOWN, d);
    expectMove(a, FocusDirection::DOWN, dynamic_cast<Widget*>(bottom->getChildByName("c")));
    // b is last in its row, the column does not run sideways and the absolute frame offers no
    // neighbour, so focus stays.
    expectMove(b, FocusDirection::RIGHT, b);

    // With only layouts that cannot take focus below, moving down stays put.
    bottom->removeFromParent();
    expectMove(b, FocusDirection::DOWN, b);
}

TEST_F(LayoutFocusTest, AFocusedLayoutHandsFocusToItsFirstChildAndAnEmptyOneKeepsIt)
{
    Layout* column = layout(scene, Type::VERTICAL, 400, 300);
    box(column, "a", false);
    Widget* b = box(column, "b");
    box(column, "c");
    column->forceDoLayout();
    focus(column);
    // The layout itself holds focus here, so the move goes inward instead of to a sibling. a has
    // focus turned off, which makes b the first child able to take it.
    EXPECT_EQ(column->findNextFocusedWidget(FocusDirection::DOWN, column), b);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], Change(column, b));

    Layout* empty = layout(scene, Type::HORIZONTAL, 100, 100);
    // Moves focus away from b and clears that event, so the empty list below shows that the search
    // itself raised none.
    focus(empty);
    EXPECT_EQ(empty->findNextFocusedWidget(FocusDirection::RIGHT, empty), empty);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(Widget::getFocusedWidget(), empty);
}

TEST_F(LayoutFocusTest, CloningKeepsTheFocusFlags)
{
    Layout* model = layout(scene, Type::HORIZONTAL, 100, 100);
    // Both values differ from what a new layout does in the tests above, so a clone that dropped
    // either flag would be noticed.
    model->setLoopFocus(true);
    model->setPassFocusToChild(false);
    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->isPassFocusToChild());
}

} // namespace
} // namespace engine::test
