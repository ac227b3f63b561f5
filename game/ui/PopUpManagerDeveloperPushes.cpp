// The manager's pushes of the developer panels and of the developer's run of sample pop-ups.
#include "game/ui/PopUpManager.h"

#include <string>
#include <utility>
#include <vector>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TempoTrackType.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankRewards.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/DebugPopUp.h"
#include "game/popups/DevDebugPopUp.h"
#include "game/popups/FMODPopUp.h"
#include "game/popups/StatLines.h"
#include "game/popups/TryZenPopUp.h"
#include "game/popups/WhatsNewPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUp.h"

// Takes over the reference that new gave the pop-up. Callers finish their setters first, because
// after a false result the pointer must not be used again.
bool PopUpManager::pushIfBuilt(PopUp* popUp, bool built, int tag)
{
    // Half a panel could strand the player under a pop-up without its buttons.
    if (!built) {
        popUp->release();
        return false;
    }
    // The creating reference is dropped later by the pool, so the pop-up is still alive while
    // pushPopUp takes it in.
    popUp->autorelease();
    pushPopUp(popUp, tag);
    return true;
}

void PopUpManager::pushDebug()
{
    auto* panel = new DebugPopUp();
    const bool built = panel->init(LayoutMetrics::getInstance()->getCurrentSkin());
    // The sound-bank panel has a tag of its own, but both debug panels use 2, so getPopUpTag
    // cannot tell those two apart.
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
    // All four actions have the same type, so a swapped pair would compile and merely wire the
    // wrong buttons: bank, strings, download, reload is the order to keep.
    const bool built = panel->init(layout->getCurrentSkin(), std::move(onBank), std::move(onStrings),
                                   std::move(onDownload), std::move(onReload), layout->gridUnit,
                                   layout->getTileSize(4));
    pushIfBuilt(panel, built, 16);
}

// The game-over results are pushed first and so seen last, while the newer-cloud-save notice is on
// top at the start. The pop action captures just the manager and is copied into each pop-up that
// needs it.
void PopUpManager::pushAllPopUps()
{
    // Stacked so the last pushed shows first; dismissing walks back through the list.
    auto pop = [this] { popPopUp(); };
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    // By position the whole numbers are score 15000, rank best 1000, mode best 1500, all-time best
    // 500, weekly best 550 and the unused 125; 0.7 is the rank progress.
    pushGameOver(GameMode::classic, TempoMode::finite, TempoTrackType::vesk1, 15000, 1000, 1500, 500, 550, 125, 0.7f,
                 0.8f, nullptr, 2, sampleStatLines(), true);
    pushSkinUnlocked(SkinType::tilvan1, nullptr, nullptr, "");
    // Unlike the fixed samples around it, this chain follows the saved rank, so the pages it adds
    // differ with the save.
    pushRankedUpPopUp(545, nullptr, nullptr);
    pushRankUpProgress(GameMode::classic, Rank::BronzeI, 2, 2, 2, nullptr, nullptr, 0.7f, nullptr, true);
    // Listed from high to low because the stack reverses it: the pages of BronzeII come up first
    // and those of GoldI last. Within a rank the features are reversed too, the last one showing
    // first.
    for (Rank rank : {Rank::GoldI, Rank::SilverIII, Rank::SilverII, Rank::SilverI, Rank::BronzeIII, Rank::BronzeII}) {
        for (WhatsNew feature : getRankWhatsNew(rank)) {
            auto* page = new WhatsNewPopUp();
            const bool built = page->init(feature, rank, skin, true, pop);
            // Shown as information these pages have no button of their own: without the back
            // key and the swipe nothing would close them.
            page->setModal(false);
            // The same tag as the pages of pushRankedUpPopUp carry.
            pushIfBuilt(page, built, 15);
        }
    }
    pushTrackUnlocked(TempoTrackType::vesk1, pop, true);
    pushTrackUnlocked(TempoTrackType::vesk2, pop, true);
    pushTrackCompleted(TempoTrackType::vesk1, TempoMode::finite, pop);
    pushTrackCompleted(TempoTrackType::vesk2, TempoMode::zen, pop);
    // The play-now action is empty and the pop-up is modal, so try later is the answer that closes
    // it.
    pushTempoModeUnlocked(TempoTrackType::vesk1, nullptr, pop, true);
    auto* zen = new TryZenPopUp();
    const bool zenBuilt = zen->init(pop, pop);
    zen->setModal(true);
    pushIfBuilt(zen, zenBuilt, 0);
    auto* casual = new CasualModeUnlockedPopUp();
    const bool casualBuilt = casual->init(pop, pop);
    casual->setModal(true);
    pushIfBuilt(casual, casualBuilt, 0);
    pushCloudSavePrompt(false);
    pushCloudSavePrompt(true);
    pushNewCloudSaveNotice();
}

// Pairs each stat text with a sample value and lets StatLines do the filling, so "22500" ends up
// in the stat_scoreX text. The lines come out of the same table order as they are written here.
std::vector<std::string> PopUpManager::sampleStatLines()
{
    const std::pair<const char*, std::string> samples[] = {
        {TextKeys::stat_scoreX, "22500"},
        {TextKeys::stat_rankX, getRankTitle(Rank::SilverI)},
        {TextKeys::stat_rankBestScoreX, "2454"},
        {TextKeys::stat_levelsClearedX, "5"},
        {TextKeys::stat_movesX, "253"},
        {TextKeys::stat_clearsX, "124"},
        {TextKeys::stat_fourInARowX, "50"},
        {TextKeys::stat_lockedTilesClearedX, "45"},
        {TextKeys::stat_unsplitX, "35"},
        {TextKeys::stat_disconnectedX, "20"},
        {TextKeys::stat_uncoveredX, "15"},
    };
    const LocManager* loc = LocManager::getInstance();
    StatLines lines;
    for (const auto& [key, value] : samples)
        lines.add(loc->getText(key, ""), value);
    return lines.take();
}

// The button does not close the notice but opens the two copies above it, leaving the notice in
// the stack until a copy is picked.
void PopUpManager::pushNewCloudSaveNotice()
{
    const LocManager* loc = LocManager::getInstance();
    auto* notice = new InfoPopUp();
    const bool built = notice->init(LayoutMetrics::getInstance()->getCurrentSkin(), loc->getText(TextKeys::menu_newCloudSave),
                                    loc->getText(TextKeys::prompt_pickWhichSave), loc->getText(TextKeys::button_pickSave), [this] {
                                        // The slot is read when the button is pressed, not when
                                        // the notice is built. Which copy was chosen is ignored
                                        // here: either answer pops two entries, the carousel,
                                        // which never pops itself, and the notice beneath it. A
                                        // count of 1 would bring the player back to the notice.
                                        pushClassicSaveSelect(GameDataManager::getInstance()->activeSlot,
                                                              [this](bool) { popPopUps(2); });
                                    });
    // Modal keeps back and swipe from dismissing the notice, so the way on leads through its
    // button.
    notice->setModal(true);
    pushIfBuilt(notice, built, 0);
}
