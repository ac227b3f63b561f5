/*
 * Fills the options page with its rows, bottom first, so language is the lowest and any developer
 * rows stand above save data. The three ordinary rows run the caller's callbacks, while the
 * developer rows act on the page's own manager.
 */
#include "game/popups/OptionsPopUp.h"

#include <utility>

#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/ui/PopUpManager.h"

bool OptionsPopUp::init(SkinType skin, std::function<void()> onCredits, std::function<void()> onSaveData,
                        std::function<void()> onLanguage)
{
    if (!BasicPopUp::init(skin))
        return false;
    // Read once while building: a later change of developer mode does not add or remove rows on an
    // existing page.
    const bool developer = GameDataManager::getInstance()->isDevMode();
    const LocManager* loc = LocManager::getInstance();
    addButton(loc->getText(TextKeys::menu_language, ""), getTileColor(0), std::move(onLanguage), "ui_icon_language");
    addButton(loc->getText(TextKeys::menu_credits, ""), getTileColor(1), std::move(onCredits), "ui_icon_credits");
    addButton(loc->getText(TextKeys::menu_saveData, ""), getTileColor(2), std::move(onSaveData), "ui_icon_save");
    if (developer)
        addDeveloperRows();
    setTitle(loc->getText(TextKeys::menu_options, ""));
    return true;
}

void OptionsPopUp::addDeveloperRows()
{
    // The carousel hands its manager to its pages only when it is pushed, so the rows look
    // for it when pressed.
    addButton("debug", getTileColor(0),
              [this] {
                  // A press does nothing while the page has no manager.
                  if (getManager() != nullptr)
                      getManager()->pushDebug();
              },
              "ui_icon_tutorial");
    addButton("devDebug", getTileColor(3),
              [this] {
                  if (getManager() != nullptr)
                      getManager()->pushDevDebug();
              },
              "ui_icon_credits");
}
