/*
 * Builds the main menu popup with its rows wired back to this manager, and passes it to
 * pushIfBuilt together with the result of init.
 */
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/board/GameMode.h"
#include "game/popups/MainMenuPopUp.h"

void PopUpManager::pushMainMenu(std::function<void()> first, std::function<void()> onTutorial, std::function<void()>,
                                std::function<void(SkinType)> onSkinChanged)
{
    // Stored now because a skin picked later, in the carousel opened from this menu, is reported
    // through onSkinSelected, which reads this member.
    skinSelectedCallback = std::move(onSkinChanged);
    auto* menu = new MainMenuPopUp();
    const bool built = menu->init(
        LayoutMetrics::getInstance()->getCurrentSkin(), nullptr, std::move(first), std::move(onTutorial),
        [this] { openOptions(); }, [this] { pushSkinSelect(GameMode::menu); }, nullptr);
    pushIfBuilt(menu, built, 8);
}
