/*
 * Passes the rows to initMenu in reverse, retry first and home last, by pointers valid only during
 * the call.
 */
#include "game/popups/CasualMenuPopUp.h"

#include <utility>

bool CasualMenuPopUp::init(SkinType skin, const std::string& title, Row home, Row options, Row skins, Row ranks,
                           Row retry)
{
    return initMenu(skin, title, {{&retry, 2}, {&ranks, 3}, {&skins, 1}, {&options, 3}, {&home, homeRowTile(skin)}});
}
