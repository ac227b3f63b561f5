/*
 * Adds developer rows to the inherited panel, each acting on a shared manager when pressed. The
 * switches take their starting state from the current settings while init runs. Rows that open or
 * close pop-ups go through this panel's manager and do nothing to the stack when there is none.
 */
#include "game/popups/DevDebugPopUp.h"

#include "game/app/IOSUtilities.h"
#include "game/app/LeaderboardManager.h"
#include "game/data/GameDataManager.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"

// The length is fixed here and in the class, so a new hint must change both. A count larger than
// the list would leave null entries for resetTutorials to pass on.
const char* const DevDebugPopUp::kTutorialStats[11] = {
    "seenTempoInfo",       "seenTempoTrackSelect",  "didGameOverTutorialWithPowers", "didGameOverTutorial",
    "didLevelClearTutorial", "seenPowerTutorial",   "seenSplitTutorial",             "seenConnectedTutorial",
    "didMysteryTileTutorial", "seenGoldRankTutorial", "seenUndoTutorial",
};

bool DevDebugPopUp::init(SkinType skin)
{
    if (!BasicPopUp::init(skin))
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    addButton("reset tutorials", tileColor0, [this] { resetTutorials(); }, "ui_icon_trash");
    addButton("reset achievements", tileColor1, [] { LeaderboardManager::instance()->resetAchievements(); },
              "ui_icon_trash");
    addButton("test achievement", tileColor2, [] { LeaderboardManager::instance()->testFirstAchievement(); },
              "ui_icon_okay");
    // The flag itself is kept apart from developer mode; the switch shows what the board reads.
    addToggleButton("debug undo", "ui_icon_retry", tileColor2,
                    [] {
                        // Looked up at the press, so the lambda captures nothing from the panel.
                        GameDataManager* flags = GameDataManager::getInstance();
                        flags->debugUndo = !flags->debugUndo;
                    },
                    data->isDebugUndoEnabled());
    addToggleButton("hi-rez", "ui_icon_settings", tileColor3, [this] { toggleHighResolution(); },
                    IOSUtilities::isHighResolutionEnabled());
    // Decided once, while the panel is built: a later change of developer mode does not add or
    // remove this row.
    if (data->isDeveloperMode()) {
        addButton("test pop ups", tileColor0,
                  [this] {
                      if (getManager() != nullptr)
                          getManager()->pushAllPopUps();
                  },
                  "ui_icon_skins");
    }
    setTitle("dev debug");
    return true;
}

void DevDebugPopUp::resetTutorials()
{
    // Memory only: the statistics reach the slot file with the next save, like any other.
    GameDataManager* data = GameDataManager::getInstance();
    for (const char* stat : kTutorialStats)
        data->resetPlayerStat(stat);
    // Done after the loop, because the panel itself is on the stack being closed.
    if (getManager() != nullptr)
        getManager()->popAllPopUps();
}

void DevDebugPopUp::toggleHighResolution()
{
    // Read only at launch, so the change waits for a restart and the notice says so.
    IOSUtilities::setHighResolutionEnabled(!IOSUtilities::isHighResolutionEnabled());
    // Held in a local so that the notice's button captures the stack and not this panel. The stack
    // must therefore outlive the notice.
    PopUpManager* stack = getManager();
    if (stack == nullptr)
        return;
    auto* notice = new InfoPopUp();
    // The result is passed on with the notice, so pushIfBuilt decides what happens to one that
    // failed to build.
    const bool built = notice->init(skinType, "restart required", "a restart is required for the resolution to update.",
                                    "um, okay", [stack] { stack->popPopUp(); });
    stack->pushIfBuilt(notice, built, 0);
}
