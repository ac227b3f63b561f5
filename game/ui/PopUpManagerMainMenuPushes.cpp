#include "game/ui/PopUpManager.h"

#include <utility>

#include "engine/platform/Log.h"
#include "game/app/LayoutMetrics.h"
#include "game/popups/MainMenuPopUp.h"

void PopUpManager::pushMainMenu(std::function<void()> first, std::function<void()> onTutorial, std::function<void()>,
                                std::function<void(SkinType)> onSkinChanged)
{
    skinSelectedCallback = std::move(onSkinChanged);
    auto* menu = new MainMenuPopUp();
    const bool built = menu->init(
        LayoutMetrics::getInstance()->getCurrentSkin(), nullptr, std::move(first), std::move(onTutorial),
        [this] { openOptions(); }, [] { engine::printLog("PopUpManager: the skin chooser is not in this build yet"); },
        nullptr);
    menu->autorelease();
    if (built)
        pushPopUp(menu, 8);
}
