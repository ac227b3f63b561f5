/*
 * Shows a close button and four switches, each bound to one boolean of the GameDataManager
 * singleton. A switch takes its starting state from the flag when the panel is built, and a press
 * inverts the flag itself.
 */
#include "game/popups/TempoDebugPopUp.h"

#include "game/data/GameDataManager.h"
#include "game/ui/PopUpManager.h"

namespace {

// A switch over one of the save data's debug flags.
std::function<void()> flipAction(bool GameDataManager::*flag)
{
    // The lambda keeps a pointer to the member, not to an object, and looks the manager up at each
    // press. It inverts the flag rather than setting it, so the switch has to start from the
    // flag's own value to stay in step.
    return [flag] {
        GameDataManager* data = GameDataManager::getInstance();
        data->*flag = !(data->*flag);
    };
}

}  // namespace

bool TempoDebugPopUp::init(SkinType skin)
{
    if (!BasicPopUp::init(skin))
        return false;
    const GameDataManager* data = GameDataManager::getInstance();
    addButton("close", tileColor3,
              [this] {
                  // A panel that no manager holds has nothing to close it, so the press is
                  // ignored. Otherwise the whole stack goes, not just this panel.
                  if (getManager() != nullptr)
                      getManager()->popAllPopUps();
              },
              "ui_icon_cancel");
    addToggleButton("skip to end", "ui_icon_settings", tileColor3, flipAction(&GameDataManager::debugTempoSkipToEnd),
                    data->debugTempoSkipToEnd);
    addToggleButton("4 matches per level", "ui_icon_settings", tileColor0,
                    flipAction(&GameDataManager::debugTempoFourMatchesPerLevel), data->debugTempoFourMatchesPerLevel);
    addToggleButton("speed doeesn't increase", "ui_icon_settings", tileColor1,
                    flipAction(&GameDataManager::debugTempoSteadySpeed), data->debugTempoSteadySpeed);
    addToggleButton("tap hearts to use", "ui_icon_settings", tileColor2,
                    flipAction(&GameDataManager::debugTempoTapHearts), data->debugTempoTapHearts);
    setTitle("tempo debug");
    return true;
}
