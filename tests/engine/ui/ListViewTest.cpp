/*
 * Checks how a list view spaces its items, sizes its inner container, tracks the selected item and
 * snaps to the middle. makeList builds a list with equal items and records its events; the tests
 * then change, touch or scroll it. Adding or removing items takes effect on margins and sizes only
 * with a layout pass, so doLayout comes before they are read.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/ListView.h"
#include "tests/engine/ui/WidgetTestSupport.h"

namespace engine::test {
namespace {

using ui::ListView;
using ui::Margin;
using ui::Widget;
using Code = EventTouch::EventCode;

class ListViewTest : public UiSceneFixture {
protected:
    // A 200 x 100 vertical list at the scene's origin with `count` 50 x 100 touchable items.
    ListView* makeList(int count)
    {
        ListView* list = ListView::create();
        list->setContentSize(Size(200, 100));
        list->setItemsMargin(10);
        list->setPadding(5, 5, 5, 5);
        // Items join a running list, so their touch listeners come after the list's own.
        scene->addChild(list);
        for (int i = 0; i < count; ++i) {
            Widget* item = Widget::create();
            item->setIgnoreSize(false);
            item->setContentSize(Size(50, 100));
            item->setTouchEnabled(true);
            list->addChild(item);
        }
        list->addListViewEventListener([this](Ref*, ListView::EventType type) { events.push_back(type); });
        list->doLayout();
        return list;
    }

    // The item must already be in a list, since that is where its parameter comes from.
    static Margin marginOf(Widget* item) { return item->getLayoutParameter()->getMargin(); }

    // Collects events from every list that a test makes, in the order they arrive.
    std::vector<ListView::EventType> events;
};

TEST_F(ListViewTest, ItemsGetMarginsAndTheContainerTheirSum)
{
    ListView* list = makeList(3);
    // Padding, three items, two gaps and padding again: 5 + 300 + 20 + 5 = 330.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 330));
    EXPECT_EQ(marginOf(list->getItem(0)), Margin(5, 5, 5, 0));
    // The gap between items is kept as the top margin of the later one; only the last of several
    // items carries the bottom padding.
    EXPECT_EQ(marginOf(list->getItem(1)), Margin(5, 10, 5, 0));
    EXPECT_EQ(marginOf(list->getItem(2)), Margin(5, 10, 5, 5));
    // Measured from the container's bottom: 330 - 5 = 325, and the next item is 100 + 10 lower.
    EXPECT_FLOAT_EQ(list->getItem(0)->getTopBoundary(), 325);
    EXPECT_FLOAT_EQ(list->getItem(1)->getTopBoundary(), 215);
    EXPECT_EQ(list->getItem(3), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);

    ListView* single = makeList(1);
    // A lone item gets the margins of a first item, with no bottom part, yet the container still
    // counts the lower padding: 5 + 100 + 5 = 110.
    EXPECT_EQ(marginOf(single->getItem(0)), Margin(5, 5, 5, 0));
    EXPECT_EQ(single->getInnerContainerSize(), Size(200, 110));
}

TEST_F(ListViewTest, ItemsAddedOrRemovedLaterAreLaidOutAgain)
{
    ListView* list = makeList(2);
    Widget* late = Widget::create();
    late->setIgnoreSize(false);
    late->setContentSize(Size(50, 100));
    list->addChild(late);
    list->doLayout();
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 330));
    // The late item is now the last, so the bottom padding belongs to it.
    EXPECT_EQ(marginOf(late), Margin(5, 10, 5, 5));
    EXPECT_FLOAT_EQ(late->getTopBoundary(), 105);

    list->removeAllChildren();
    list->doLayout();
    // With no items the container is as large as the view and does not shrink to the padding.
    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
}

TEST_F(ListViewTest, TouchSelectsAnItemAndRemovalKeepsTheSelectionTrue)
{
    ListView* list = makeList(3);
    list->jumpToBottom(); // the last item fills the view
    // Items span x 5 to 55, and after the jump the last one spans y 5 to 105, so this point hits
    // it.
    Touch* touch = touchAt(30, 50);
    send(touch, Code::BEGAN);
    send(touch, Code::ENDED);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    EXPECT_EQ(events, (std::vector<ListView::EventType>{ListView::EventType::ON_SELECTED_ITEM_START,
                                                        ListView::EventType::ON_SELECTED_ITEM_END}));

    Widget* stranger = Widget::create();
    // Goes straight into the container, past the list, and so never becomes an item.
    list->getInnerContainer()->addChild(stranger);
    list->removeChild(stranger);
    EXPECT_EQ(list->getCurSelectedIndex(), 2) << "a widget that is not an item leaves the selection";
    // Removing an earlier item shifts the selected one from index 2 to 1. Removing that one next
    // clears the selection to -1.
    list->removeChild(list->getItem(0));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    list->removeChild(list->getItem(1));
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItems().size(), 1u);
}

TEST_F(ListViewTest, CentreSnapBringsTheNearestItemToTheMiddle)
{
    ListView* list = makeList(3);
    list->jumpToTop();
    list->setMagneticType(ListView::MagneticType::CENTER);
    ASSERT_TRUE(list->isAutoScrolling());
    // One long step finishes the scroll that setting the magnetic type began.
    list->update(1.0f);
    Widget* first = list->getItem(0);
    // Half the item's height gives its centre, and the container's offset turns that into view
    // coordinates. At the top this is 275 - 230 = 45, so the snap has to scroll by 5.
    const float centreInView = first->getBottomBoundary() + 50 + list->getInnerContainerPosition().y;
    EXPECT_FLOAT_EQ(centreInView, 50);
    EXPECT_EQ(list->getCenterItemInCurrentView(), first);
}

} // namespace
} // namespace engine::test
