/*
 * Builds a titled panel of action rows and ties the access point request to whether the pop-up is
 * active. The init that takes callbacks fills four rows for initWithRows, which hands them to
 * initMenu to make the panel, focus target, rows and title in that order. hideAccessPoint is read
 * while building and again on activation, so it must be set before both.
 */
#include "game/ui/MenuPopUp.h"

#include <utility>

#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"

MenuPopUp::~MenuPopUp()
{
    // The request was made under this pointer, so it is withdrawn before the object goes.
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

bool MenuPopUp::initWithRows(SkinType skin, const std::string& title, Row row1, Row row2, Row row3, Row row4)
{
    return initMenu(skin, title, {{&row4, 2}, {&row3, 1}, {&row2, 3}, {&row1, homeRowTile(skin)}});
}

bool MenuPopUp::initMenu(SkinType skin, const std::string& title,
                         std::initializer_list<std::pair<Row*, int>> bottomFirst)
{
    if (!BasicPopUp::init(skin))
        return false;
    // A menu that shows no access point gives the pad no place to reach one: a press there
    // would open the scores over a lesson that has no way back to them.
    if (!hideAccessPoint)
        createFakeGCButton();
    // The action is moved out of the caller's row, so a Row that was added cannot serve for a
    // second menu.
    for (const auto& [row, tile] : bottomFirst)
        if (!row->label.empty())
            addButton(row->label, getTileColor(tile), std::move(row->action), row->icon);
    setTitle(title);
    return true;
}

int MenuPopUp::homeRowTile(SkinType skin)
{
    return skin == SkinType::tilvan1 || skin == SkinType::tilvan3 ? 2 : 0;
}

bool MenuPopUp::init(SkinType skin, std::function<void()> onHome, std::function<void()> onOptions,
                     std::function<void()> onSkins, std::function<void()> onRestart)
{
    const LocManager* texts = LocManager::getInstance();
    return initWithRows(skin, texts->getText(TextKeys::menu, ""),
                        Row{texts->getText(TextKeys::menu_home, ""), "ui_icon_home", std::move(onHome)},
                        Row{texts->getText(TextKeys::menu_options, ""), "ui_icon_settings", std::move(onOptions)},
                        Row{texts->getText(TextKeys::menu_skins, ""), "ui_icon_skins", std::move(onSkins)},
                        Row{texts->getText(TextKeys::menu_restart, ""), "ui_icon_retry", std::move(onRestart)});
}

void MenuPopUp::setActive(bool activeIn)
{
    PopUp::setActive(activeIn);
    if (!hideAccessPoint)
        LeaderboardManager::instance()->requestAccessPoint(activeIn, this);
}
