// The puzzle menu: its rows in and out of developer mode, the layout they fix, which rows let
// their touch through, the manager's own actions and the presses a drag of the stack cancels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "game/app/LaunchOptions.h"
#include "game/board/TileType.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/RoundedButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Layout and touch tests build a bare menu whose callbacks write into heard; the others push
// through the manager, to check the actions it supplies itself.
class PuzzleMenuPopUpTest : public TempoCardFixture {
protected:
    void TearDown() override
    {
        // After a skipped set-up there is no developer mode to switch back.
        if (!IsSkipped())
            useDeveloperMode(false);
        // The factory is static and a test's factory may capture a local variable, so it is
        // cleared before it can outlive that test.
        PopUpManager::setHomeSceneFactory(nullptr);
        TempoCardFixture::TearDown();
    }

    // The data manager is destroyed and made again so that it starts under the new option. The
    // fixture's data pointer has to be renewed with it, since the old object is gone.
    void useDeveloperMode(bool on)
    {
        LaunchOptions options = LaunchOptions::current();
        options.developer = on;
        LaunchOptions::setCurrent(options);
        GameDataManager::destroyInstance();
        data = GameDataManager::getInstance();
    }

    // The grid unit and tile size are passed in, so the layout can be checked with chosen numbers
    // instead of the window's. The callbacks go in the order init takes them, which is not the
    // order of the rows. The menu comes back autoreleased: a caller that needs it beyond the
    // pool's next drain has to hand it to an owner. A failed init is reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    PuzzleMenuPopUp* build(SkinType skin, float g, float t)
    {
        auto* menu = new PuzzleMenuPopUp();
        EXPECT_TRUE(menu->init(
            skin, [this] { heard.push_back("home"); }, [this] { heard.push_back("options"); },
            [this] { heard.push_back("puzzleSelect"); }, [this] { heard.push_back("download"); },
            [this] { heard.push_back("tempPuzzle"); }, [this] { heard.push_back("retry"); }, g, t));
        menu->autorelease();
        return menu;
    }

    static engine::Vec2 worldCentre(const engine::Node* node)
    {
        return node->getParent()->localToWorld(node->getPosition());
    }

    void press(const RoundedButton* button)
    {
        const engine::Vec2 at = worldCentre(button);
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }

    static std::vector<std::string> labels(const PuzzleMenuPopUp* menu)
    {
        std::vector<std::string> out;
        for (const RoundedButton* row : menu->getRows())
            out.push_back(row->getLabel()->getString());
        return out;
    }

    std::vector<std::string> heard;
};

TEST_F(PuzzleMenuPopUpTest, RowsAndPanelFollowDeveloperMode)
{
    const LocManager* loc = LocManager::getInstance();
    const std::string retry = loc->getText("menu_retry");
    const std::string select = loc->getText("menu_puzzleSelect");
    const std::string options = loc->getText("menu_options");
    const std::string home = loc->getText("menu_home");
    // With g 4 and t 160 the panel is 40 + 480 = 520 wide, a row takes (520 - 48) / 4 = 118, and
    // four rows give a height of 108 + 4.5 * 118 = 639. The developer case, with g 2.5 and t 90,
    // gives 295, 66.25 and, for six rows, 498.125.
    const struct {
        bool developer;
        float g;
        float t;
        std::vector<std::string> rows;
        std::vector<TileType> accents;
    } cases[] = {
        {false, 4.0f, 160.0f, {retry, select, options, home},
         {TileType::circle, TileType::triangle, TileType::hexagon, TileType::square}},
        {true, 2.5f, 90.0f, {retry, select, "temp puzzle", "download", options, home},
         {TileType::circle, TileType::triangle, TileType::cross, TileType::cross, TileType::hexagon, TileType::square}},
    };
    for (const auto& c : cases) {
        useDeveloperMode(c.developer);
        // The screen's skin is set to another one than the menu is built with, so the checks below
        // can tell which of the two colours a part.
        LayoutMetrics::getInstance()->setCurrentSkin(SkinType::tilvan5, false);
        PuzzleMenuPopUp* menu = build(SkinType::tilvan2, c.g, c.t);
        const float W = 10.0f * c.g + 3.0f * c.t;
        const float q = (W - 12.0f * c.g) / 4.0f;
        const float R = static_cast<float>(c.rows.size());
        EXPECT_FLOAT_EQ(menu->getContentSize().width, W);
        EXPECT_NEAR(menu->getContentSize().height, 27.0f * c.g + (R + 0.5f) * q, 1e-3f);
        EXPECT_EQ(labels(menu), c.rows);
        for (std::size_t k = 0; k < menu->getRows().size(); ++k) {
            const RoundedButton* row = menu->getRows()[k];
            EXPECT_FLOAT_EQ(row->getPositionX(), W / 2.0f);
            // Rows are stacked upwards from the bottom, so retry is the lowest and home the
            // highest. In the first case the centres are at 24 + 59 = 83, then 201, and so on; a
            // row is 118 - 8 = 110 tall, which leaves a gap of 8 between neighbours.
            EXPECT_NEAR(row->getPositionY(), 6.0f * c.g + q / 2.0f + static_cast<float>(k) * q, 1e-3f) << k;
            EXPECT_NEAR(row->getContentSize().height, q - 2.0f * c.g, 1e-3f);
            // Accents come from the skin given to init, lightened, and not from the screen's skin.
            EXPECT_EQ(row->getAccentLightColor(), RoundedButton::lighten(getSkinTileColor(SkinType::tilvan2,
                                                                                         c.accents[k])))
                << k;
        }
        EXPECT_EQ(menu->getTouchManager()->getTouchPointCount(), c.rows.size());
        // The body and title wear the screen's skin; the title reads the localised "menu".
        EXPECT_EQ(menu->getPanel()->getColor(), getSkinBackgroundColor(SkinType::tilvan5));
        ASSERT_NE(menu->getTitleLabel(), nullptr);
        EXPECT_EQ(menu->getTitleLabel()->getString(), loc->getText("menu"));
        EXPECT_EQ(menu->getTitleLabel()->getColor(), getSkinBackgroundColor(SkinType::tilvan5));
        // In the first case the title's centre is at 639 - 52 - 29.5 = 557.5.
        EXPECT_NEAR(menu->getTitleLabel()->getPositionY(), menu->getContentSize().height - 13.0f * c.g - q / 4.0f,
                    1e-3f);
    }
}

TEST_F(PuzzleMenuPopUpTest, EachRowRunsItsActionAndOnlyHomeLetsTheTouchThrough)
{
    // Developer mode is needed for the menu to have a row for all six callbacks.
    useDeveloperMode(true);
    PuzzleMenuPopUp* menu = build(SkinType::tilvan1, LayoutMetrics::getInstance()->gridUnit,
                                  LayoutMetrics::getInstance()->getTileSize(4));
    manager->pushPopUp(menu, 1);
    seconds(1.0f);

    // A listener after the rows' priority hears what they let through.
    int through = 0;
    auto* below = engine::EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed, so this listener counts touches without taking
    // part in them.
    below->onTouchBegan = [&through](engine::Touch*, engine::Event*) {
        ++through;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 50);

    std::vector<int> passed;
    for (RoundedButton* row : menu->getRows()) {
        // The count restarts for each row, so passed holds one figure per row in row order.
        through = 0;
        press(row);
        passed.push_back(through);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"retry", "puzzleSelect", "tempPuzzle", "download", "options", "home"}));
    // Five rows swallow their touch and give 0. Home, the last row, lets it go on to the listener
    // below and gives 1.
    EXPECT_EQ(passed, (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(manager->getTopPopUp(), menu) << "the menu never pops itself";
}

TEST_F(PuzzleMenuPopUpTest, ACoverCancelsOnlyTheOptionsAndHomePresses)
{
    PuzzleMenuPopUp* menu = build(SkinType::tilvan1, 4.0f, 160.0f);
    // getButtons holds just the options and home rows, not the whole list. The cancelling checked
    // below reaches those two and leaves retry and puzzle select alone.
    ASSERT_EQ(menu->getButtons().size(), 2u);
    EXPECT_EQ(menu->getButtons()[0], menu->getRows()[2]);
    EXPECT_EQ(menu->getButtons()[1], menu->getRows()[3]);
    // The rows are put into a held state without a touch, so that only setOnTop can change them.
    for (RoundedButton* row : menu->getRows())
        row->press(false);
    // Coming to the top must cancel nothing; only losing the top place does.
    menu->setOnTop(true);
    for (RoundedButton* row : menu->getRows())
        EXPECT_FALSE(row->isCancelled());
    menu->setOnTop(false);
    const std::vector<bool> cancelled{false, false, true, true};
    for (std::size_t k = 0; k < cancelled.size(); ++k)
        EXPECT_EQ(menu->getRows()[k]->isCancelled(), cancelled[k]) << k;
}

TEST_F(PuzzleMenuPopUpTest, DraggingTheStackCancelsAHeldOptionsPress)
{
    manager->pushPuzzleMenu(nullptr, nullptr, nullptr, false);
    seconds(1.0f);
    auto* menu = dynamic_cast<PuzzleMenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(menu, nullptr);
    const engine::Vec2 at = worldCentre(menu->getRows()[2]);
    finger(Code::BEGAN, at.x, at.y);
    // The finger climbs 120 points in ten steps, which turns the press into a drag of the stack.
    for (int i = 1; i <= 10; ++i)
        finger(Code::MOVED, at.x, at.y + 12.0f * static_cast<float>(i));
    EXPECT_TRUE(menu->getRows()[2]->isCancelled());
    // The finger is lifted at the point where it began, on the row's first centre, so the row
    // stays silent because of the cancelled press and not because the finger missed it.
    finger(Code::ENDED, at.x, at.y);
    seconds(1.0f);
    EXPECT_EQ(manager->getPopUps().size(), 1u) << "the cancelled options row opened nothing";
}

TEST_F(PuzzleMenuPopUpTest, ThePushWiresTheManagersOwnRowsAndTheModalFlag)
{
    int menus = 0;
    // Returning no scene lets the test count the requests for the menu without a scene change
    // taking the pop-ups away.
    PopUpManager::setHomeSceneFactory([&menus] {
        ++menus;
        return nullptr;
    });
    std::vector<std::string> calls;
    // The same steps run for a modal and a plain menu: the flag may change the back button but not
    // what the rows do.
    for (const bool modal : {true, false}) {
        manager->pushPuzzleMenu([&calls] { calls.push_back("retry"); }, nullptr, nullptr, modal);
        seconds(1.0f);
        auto* menu = dynamic_cast<PuzzleMenuPopUp*>(manager->getTopPopUp());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getName(), "PuzzleMenuPopUp");
        EXPECT_EQ(menu->isModalPopUp(), modal);
        EXPECT_EQ(manager->isBackButtonShown(), !modal);
        // Retry and home leave the menu open, which is why the options row can still be pressed
        // after them.
        press(menu->getRows()[0]);
        // Home without a home callback asks for the menu scene at once.
        press(menu->getRows()[3]);
        // The counter runs across both rounds: 1 after the modal menu, 2 after the plain one.
        EXPECT_EQ(menus, modal ? 1 : 2);
        press(menu->getRows()[2]);
        seconds(1.0f);
        EXPECT_NE(dynamic_cast<OptionsSelectPopUp*>(manager->getTopPopUp()), nullptr);
        // Both the options pop-up and the menu under it have to go before the next round.
        manager->popAllPopUps();
        seconds(1.0f);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"retry", "retry"}));

    // With a home callback set, the home row calls it instead of asking the factory, so menus
    // stays at 2.
    manager->homeCallback = [&calls] { calls.push_back("home"); };
    manager->pushPuzzleMenu(nullptr, nullptr, nullptr, true);
    seconds(1.0f);
    press(dynamic_cast<PuzzleMenuPopUp*>(manager->getTopPopUp())->getRows()[3]);
    EXPECT_EQ(calls.back(), "home");
    EXPECT_EQ(menus, 2);
}

TEST_F(PuzzleMenuPopUpTest, AModalMenuSpringsBackFromASwipe)
{
    manager->pushPuzzleMenu(nullptr, nullptr, nullptr, true);
    seconds(1.0f);
    drag(0.0f, 0.4f, 0.5f);
    // The wait gives a dismissed card time to leave, so a menu that is still there and not closing
    // has really sprung back.
    seconds(1.0f);
    EXPECT_EQ(manager->getPopUps().size(), 1u);
    EXPECT_FALSE(manager->getTopPopUp()->isClosing());
}

}  // namespace
}  // namespace tilvan::test
