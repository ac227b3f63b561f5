// The manager's pushes of the developer panels and of the developer's run of sample pop-ups.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TempoTrackType.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/popups/DebugPopUp.h"
#include "game/popups/DevDebugPopUp.h"
#include "game/popups/FMODPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUp.h"

bool PopUpManager::pushIfBuilt(PopUp* popUp, bool built, int tag)
{
    // Half a panel could strand the player under a pop-up without its buttons.
    if (!built) {
        popUp->release();
        return false;
    }
    popUp->autorelease();
    pushPopUp(popUp, tag);
    return true;
}

void PopUpManager::pushDebug()
{
    auto* panel = new DebugPopUp();
    const bool built = panel->init(LayoutMetrics::getInstance()->getCurrentSkin());
    pushIfBuilt(panel, built, 2);
}

void PopUpManager::pushDevDebug()
{
    auto* panel = new DevDebugPopUp();
    const bool built = panel->init(LayoutMetrics::getInstance()->getCurrentSkin());
    pushIfBuilt(panel, built, 2);
}

void PopUpManager::pushFMODPopUp(std::function<void()> onBank, std::function<void()> onStrings,
                                 std::function<void()> onDownload, std::function<void()> onReload)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* panel = new FMODPopUp();
    const bool built = panel->init(layout->getCurrentSkin(), std::move(onBank), std::move(onStrings),
                                   std::move(onDownload), std::move(onReload), layout->gridUnit,
                                   layout->getTileSize(4));
    pushIfBuilt(panel, built, 16);
}

void PopUpManager::pushAllPopUps()
{
    // Stacked so the last pushed shows first; dismissing walks back through the list.
    auto pop = [this] { popPopUp(); };
    pushRankedUpPopUp(545, nullptr, nullptr);
    pushRankUpProgress(GameMode::classic, Rank::BronzeI, 2, 2, 2, nullptr, nullptr, 0.7f, nullptr, true);
    pushTrackUnlocked(TempoTrackType::vesk1, pop, true);
    pushTrackUnlocked(TempoTrackType::vesk2, pop, true);
    pushCloudSavePrompt(false);
    pushCloudSavePrompt(true);
    pushNewCloudSaveNotice();
}

void PopUpManager::pushNewCloudSaveNotice()
{
    const LocManager* loc = LocManager::getInstance();
    auto* notice = new InfoPopUp();
    const bool built = notice->init(LayoutMetrics::getInstance()->getCurrentSkin(), loc->getText("menu_newCloudSave"),
                                    loc->getText("prompt_pickWhichSave"), loc->getText("button_pickSave"), [this] {
                                        pushClassicSaveSelect(GameDataManager::getInstance()->activeSlot,
                                                              [this](bool) { popPopUps(2); });
                                    });
    notice->setModal(true);
    pushIfBuilt(notice, built, 0);
}
