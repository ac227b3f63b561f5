// The manager's in-game menu: what each row does, the skin handler it installs and the skin
// carousel its skins row opens on top of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Label.h"
#include "game/board/GameMode.h"
#include "game/popups/OptionsSelectPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

class MenuPushesTest : public PopUpFixture {
protected:
    void TearDown() override
    {
        PopUpManager::setHomeSceneFactory(nullptr);
        PopUpFixture::TearDown();
    }

    MenuPopUp* pushMenu()
    {
        manager->pushMenu([this] { log.push_back("restart"); },
                          [this](SkinType skin) { log.push_back("skin " + std::to_string(static_cast<int>(skin))); });
        seconds(1.0f);
        return dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
    }

    // A finger on the row, rows counted from the bottom (restart, skins, options, home).
    void tapRow(MenuPopUp* menu, std::size_t fromBottom)
    {
        RoundedButton* row = menu->getButtons().at(fromBottom);
        const engine::Vec2 centre = row->getParent()->localToWorld(row->getPosition());
        finger(Code::BEGAN, centre.x, centre.y);
        finger(Code::ENDED, centre.x, centre.y);
    }

    Lines actions()
    {
        Lines taken;
        for (const std::string& line : log)
            if (line.rfind("sound", 0) != 0)
                taken.push_back(line);
        log.clear();
        return taken;
    }
};

TEST_F(MenuPushesTest, TheCornerMenuRestartsOpensOptionsAndGoesHomeThroughTheScenesHandler)
{
    MenuPopUp* menu = pushMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isModalPopUp());
    EXPECT_FALSE(menu->isAccessPointHidden());
    ASSERT_EQ(menu->getButtons().size(), 4u);

    tapRow(menu, 0);
    EXPECT_EQ(actions(), Lines{"restart"});

    // Home without a handler or a menu scene to go to leaves everything as it is.
    tapRow(menu, 3);
    EXPECT_EQ(manager->getTopPopUp(), menu);
    int factoryCalls = 0;
    PopUpManager::setHomeSceneFactory([&factoryCalls]() -> engine::Scene* {
        ++factoryCalls;
        return nullptr;
    });
    tapRow(menu, 3);
    EXPECT_EQ(factoryCalls, 1);
    manager->homeCallback = [this] { log.push_back("home"); };
    tapRow(menu, 3);
    EXPECT_EQ(actions(), Lines{"home"});
    EXPECT_EQ(factoryCalls, 1) << "the scene's handler replaces the way home";

    tapRow(menu, 2);
    seconds(1.0f);
    EXPECT_NE(dynamic_cast<OptionsSelectPopUp*>(manager->getTopPopUp()), nullptr);
    EXPECT_EQ(manager->getPopUps().size(), 2u);

    // The level row runs only a handler the scene gave.
    manager->openLevelSelect();
    manager->levelSelectCallback = [this] { log.push_back("level"); };
    manager->openLevelSelect();
    EXPECT_EQ(actions(), Lines{"level"});
}

TEST_F(MenuPushesTest, TheSkinsRowOpensTheCarouselOnTopAndItsChoiceReachesTheMenusHandler)
{
    manager->skinSelectedCallback = [this](SkinType) { log.push_back("stale handler"); };
    MenuPopUp* menu = pushMenu();
    ASSERT_NE(menu, nullptr);
    tapRow(menu, 1);
    seconds(1.0f);
    auto* carousel = dynamic_cast<SkinSelectPopUp*>(manager->getTopPopUp());
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(manager->getPopUps().size(), 2u);
    EXPECT_EQ(manager->getPopUps().front(), menu);
    EXPECT_EQ(carousel->getGameMode(), GameMode::classic);

    carousel->onCardSelected();
    EXPECT_EQ(actions(), Lines{"skin " + std::to_string(static_cast<int>(carousel->getCurrentSkin()))});

    // Leaving the carousel returns to the menu; the handler stays for the next choice.
    manager->popPopUp();
    seconds(1.0f);
    EXPECT_EQ(manager->getTopPopUp(), menu);
    manager->onSkinSelected(SkinType::tilvan3);
    EXPECT_EQ(actions(), Lines{"skin 2"});
}

TEST_F(MenuPushesTest, TheClassicMenuRunsTheCallersRunRowAndReportsTheSkinChosen)
{
    manager->pushClassicMenu("end run", [this] { log.push_back("run row"); },
                             [this](SkinType skin) { log.push_back("skin " + std::to_string(static_cast<int>(skin))); });
    seconds(1.0f);
    auto* menu = dynamic_cast<MenuPopUp*>(manager->getTopPopUp());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getButtons().size(), 4u);
    EXPECT_EQ(menu->getButtons()[0]->getLabel()->getString(), "end run");
    tapRow(menu, 0);
    manager->onSkinSelected(SkinType::tilvan3);
    EXPECT_EQ(actions(), (Lines{"run row", "skin 2"}));
}

}  // namespace
}  // namespace tilvan::test
