/*
 * Builds a panel of debug buttons that act in two ways. The first three after close send a custom
 * event for a running scene to answer, while the gold level and run start buttons change
 * GameDataManager directly. Nothing is kept in the panel itself.
 */
#include "game/popups/ClassicDebugPopUp.h"

#include <string>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "game/data/GameDataManager.h"
#include "game/ui/PopUpManager.h"

namespace {

// The returned function keeps the pointer, not a copy of the text, so the name must outlive the
// button; the class's constants do.
std::function<void()> dispatchAction(const char* eventName)
{
    return [eventName] { engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(eventName); };
}

}  // namespace

bool ClassicDebugPopUp::init(SkinType skin)
{
    // The qualified call runs the base version; a plain init(skin) would call this override again
    // without end.
    if (!BasicPopUp::init(skin))
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    addButton("close", tileColor3,
              [this] {
                  // Closes the whole stack of pop-ups, not just this one, and does nothing while
                  // the panel has no manager.
                  if (getManager() != nullptr)
                      getManager()->popAllPopUps();
              },
              "ui_icon_cancel");
    addButton("get super powers", tileColor2, dispatchAction(kGetSuperPowersEvent), "ui_icon_okay");
    addButton("get powers", tileColor0, dispatchAction(kGetPowersEvent), "ui_icon_okay");
    addButton("fill matches", tileColor1, dispatchAction(kFillUpMatchesEvent), "ui_icon_okay");
    // The labels keep the level the panel opened with; reopening shows the new one.
    const std::string goldLevel = std::to_string(data->debugGoldLevel);
    addButton("gold level++ " + goldLevel, tileColor0, [] { GameDataManager::getInstance()->incrementDebugGoldLevel(); },
              "ui_icon_okay");
    addButton("gold level-- " + goldLevel, tileColor0, [] { GameDataManager::getInstance()->decrementDebugGoldLevel(); },
              "ui_icon_okay");
    // The state passed last is read once, while the panel is being built.
    addToggleButton("start run on last level", "ui_icon_settings", tileColor0,
                    [] { GameDataManager::getInstance()->toggleDebugStartOnLastLevel(); },
                    data->isDebugStartOnLastLevel());
    addToggleButton("start run with powers", "ui_icon_settings", tileColor2,
                    [] { GameDataManager::getInstance()->toggleDebugStartWithPowers(); },
                    data->isDebugStartWithPowers());
    setTitle("classic debug");
    return true;
}
