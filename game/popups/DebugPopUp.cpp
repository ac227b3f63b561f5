/*
 * Fills the inherited panel with rows that open two further debug panels, toggle the HUD flag,
 * unlock content and step the saved rank. The actions work on the shared GameDataManager and on
 * RankData, while opening and closing panels goes through the manager of this pop-up. Without a
 * manager those steps are skipped, but the data changes still happen.
 */
#include "game/popups/DebugPopUp.h"

#include <nlohmann/json.hpp>

#include "game/app/TrackInfo.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/popups/ClassicDebugPopUp.h"
#include "game/popups/TempoDebugPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"

namespace {

// The reward skins and tracks a fresh player can earn; later ones stay as they are.
constexpr int kUnlockedSkins = 9;
constexpr int kUnlockedTracks = 2;

}  // namespace

bool DebugPopUp::init(SkinType skin)
{
    if (!BasicPopUp::init(skin))
        return false;
    GameDataManager* data = GameDataManager::getInstance();
    addButton("classic debug", tileColor3, [this] { pushPanel<ClassicDebugPopUp>(); }, "ui_icon_next");
    addButton("tempo debug", tileColor1, [this] { pushPanel<TempoDebugPopUp>(); }, "ui_icon_cancel");
    // The flag says hidden while the switch says shown, hence the negated starting state.
    addToggleButton("ui", "ui_icon_settings", tileColor3, [] { GameDataManager::getInstance()->toggleDebugUiHidden(); },
                    !data->isDebugUiHidden());
    addButton("unlock everything", tileColor0, [this] { unlockEverything(); }, "ui_icon_language");
    // The row is kept so that cycleRank can write the new rank's name on it.
    rankButton = addButton(getRankName(static_cast<Rank>(RankData::getSavedRank())), tileColor2,
                           [this] { cycleRank(); }, "ui_icon_next");
    setTitle("debug");
    return true;
}

template <class Panel>
void DebugPopUp::pushPanel()
{
    // Tested before the panel is created, so nothing is allocated that no stack would take over.
    if (getManager() == nullptr)
        return;
    auto* panel = new Panel();
    const bool built = panel->init(skinType);
    getManager()->pushIfBuilt(panel, built, 0);
}

int DebugPopUp::nextDebugRank(int saved)
{
    // Only the following value is tested: a saved 6 leads to 7 and so back to BronzeI, while a
    // saved 7 leads to 8 and passes.
    const int next = valueOf(nextRank(static_cast<Rank>(saved)));
    // 7 ends the first tier: the ring starts again rather than climbing into the gold ranks.
    // A saved value off the ladder (an edited file) starts it again too.
    const bool offRing = next > valueOf(Rank::Diamond) || next == 7 || next < valueOf(Rank::BronzeI);
    return offRing ? valueOf(Rank::BronzeI) : next;
}

void DebugPopUp::cycleRank()
{
    // Worked out before resetSavedRank, because it depends on the rank saved so far.
    const int next = nextDebugRank(RankData::getSavedRank());
    if (rankButton != nullptr)
        rankButton->setLabelText(getRankName(static_cast<Rank>(next)));
    RankData::resetSavedRank();
    RankData::setSavedRankAndPrint(next);
}

void DebugPopUp::unlockEverything()
{
    GameDataManager* data = GameDataManager::getInstance();
    for (int skin = 0; skin < kUnlockedSkins; ++skin)
        data->setSkinUnlocked(static_cast<SkinType>(skin), true);
    for (int track = 0; track < kUnlockedTracks; ++track) {
        nlohmann::json& record = *data->getTrackRecord(getTrackInfo(static_cast<TempoTrackType>(track)).key);
        record[SaveKeys::infiniteUnlocked] = true;
        record[SaveKeys::trackUnlocked] = true;
    }
    data->slotSave[SaveKeys::tutorialComplete] = true;
    // One save after all the changes writes skins, tracks and the tutorial mark together. Closing
    // the stack comes last, as this panel is part of it.
    data->save();
    if (getManager() != nullptr)
        getManager()->popAllPopUps();
}
