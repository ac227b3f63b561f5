/*
 * Builds the rows and title that menus share from localised text; the home and options actions
 * hold the manager as a plain pointer, so it must outlive the rows built with them.
 */
#include "game/ui/MenuRows.h"

#include <utility>

#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/PopUpManager.h"

namespace MenuRows {

MenuPopUp::Row row(const std::string& key, const std::string& icon, std::function<void()> action)
{
    return {LocManager::getInstance()->getText(key, ""), icon, std::move(action)};
}

MenuPopUp::Row home(PopUpManager* manager)
{
    return row(TextKeys::menu_home, "ui_icon_home", [manager] { manager->goHome(); });
}

MenuPopUp::Row options(PopUpManager* manager)
{
    return row(TextKeys::menu_options, "ui_icon_settings", [manager] { manager->openOptions(); });
}

std::string title()
{
    return LocManager::getInstance()->getText(TextKeys::menu, "");
}

} // namespace MenuRows
