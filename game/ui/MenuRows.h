#pragma once

#include <functional>
#include <string>

#include "game/ui/MenuPopUp.h"

class PopUpManager;

// The rows the manager's menus share, their labels in the player's language.
namespace MenuRows {

// The text of the key, its icon and the action.
MenuPopUp::Row row(const std::string& key, const std::string& icon, std::function<void()> action);
// The manager's home and options rows.
MenuPopUp::Row home(PopUpManager* manager);
MenuPopUp::Row options(PopUpManager* manager);
// Every menu's title.
std::string title();

} // namespace MenuRows
