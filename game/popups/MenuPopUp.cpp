/*
 * Builds a menu panel from up to four rows and ties the access point request to its active state.
 * The in-game init only fills in texts and icons and hands over to initWithRows, which does the
 * building. setHideAccessPoint has to be called before activation to keep the request from being
 * made.
 */
#include "game/popups/MenuPopUp.h"

#include <utility>

#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"

MenuPopUp::~MenuPopUp()
{
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

bool MenuPopUp::initWithRows(SkinType skin, const std::string& title, Row row1, Row row2, Row row3, Row row4)
{
    if (!BasicPopUp::init(skin))
        return false;
    createFakeGCButton();
    const bool topAccentIsCircle = skin == SkinType::tilvan1 || skin == SkinType::tilvan3;
    // addButton stacks upwards, so the last row goes in first. The accent belongs to the slot, not
    // to the position reached: with row3 left out, row2 still gets tileColor3.
    const std::pair<Row*, engine::Color3B> bottomFirst[] = {
        {&row4, tileColor2},
        {&row3, tileColor1},
        {&row2, tileColor3},
        {&row1, topAccentIsCircle ? tileColor2 : tileColor0},
    };
    for (const auto& [row, accent] : bottomFirst)
        if (!row->label.empty())
            addButton(row->label, accent, std::move(row->action), row->icon);
    setTitle(title);
    return true;
}

bool MenuPopUp::init(SkinType skin, std::function<void()> onHome, std::function<void()> onOptions,
                     std::function<void()> onSkins, std::function<void()> onRestart)
{
    const LocManager* texts = LocManager::getInstance();
    return initWithRows(skin, texts->getText("menu", ""),
                        Row{texts->getText("menu_home", ""), "ui_icon_home", std::move(onHome)},
                        Row{texts->getText("menu_options", ""), "ui_icon_settings", std::move(onOptions)},
                        Row{texts->getText("menu_skins", ""), "ui_icon_skins", std::move(onSkins)},
                        Row{texts->getText("menu_restart", ""), "ui_icon_retry", std::move(onRestart)});
}

void MenuPopUp::setActive(bool activeIn)
{
    PopUp::setActive(activeIn);
    // The flag mutes both directions, so a hidden menu never touches the request.
    if (!hideAccessPoint)
        LeaderboardManager::instance()->requestAccessPoint(activeIn, this);
}
