// What the run does when the player answers the pop-ups around its end and its corner menu.
// Each answer closes what it should (the top pop-up or all of them) before the scene moves on.
#include "game/modes/classic/ClassicGameScene.h"

#include <nlohmann/json.hpp>

#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinCatalogue.h"

namespace {

void popTop(PopUpManager* popUps)
{
    if (popUps != nullptr)
        popUps->popPopUp();
}

void popAll(PopUpManager* popUps)
{
    if (popUps != nullptr)
        popUps->popAllPopUps();
}

} // namespace

// The run ends at the next idle frame, even with power-ups still charged.
void ClassicGameScene::onEndRunConfirmed()
{
    endRunRequested = true;
    _gameOverCheckRequested = true;
    popAll(_popUpManager);
}

// A classic run starts again at once; a casual run waits for the player to pick its rank (or a
// skin) in the carousel.
void ClassicGameScene::onPlayAgain()
{
    if (_popUpManager == nullptr)
        return;
    _popUpManager->skinSelectedCallback = [this](SkinType skin) { onSkinChosenAfterPlayAgain(skin); };
    _popUpManager->rankSelectedCallback = [this](Rank rank) { onRankChosenAfterPlayAgain(rank); };
    if (gameMode == GameMode::casual)
        _popUpManager->pushRankSelect(GameMode::casual, false);
    else if (gameMode == GameMode::classic)
        restart();
}

void ClassicGameScene::onSkinChosenAfterPlayAgain(SkinType skin)
{
    LayoutMetrics::getInstance()->setCurrentSkin(skin, true);
    AudioManager::getInstance()->reloadBanks(getSkinInfo(skin).family);
    restart();
}

void ClassicGameScene::onRankChosenAfterPlayAgain(Rank rank)
{
    nextCasualRank = rank;
    restart();
}

// Play now leaves for the menu, which opens on the card its one-shot flag names.
void ClassicGameScene::onModeAnnouncementAnswered(GameMode offered, bool playNow)
{
    const bool casual = offered == GameMode::casual;
    GameDataManager* data = GameDataManager::getInstance();
    data->incrementPlayerStat(casual ? SaveKeys::seenCasualMode : SaveKeys::seenTempoUnlocked);
    if (!playNow) {
        popTop(_popUpManager);
        return;
    }
    (*data->getPlayerStats())[casual ? SaveKeys::showCasualMode : SaveKeys::showTempoMode] = true;
    SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
}

// The skin is only unlocked here; the menu's skin page offers it next.
void ClassicGameScene::onLevelSkinApplied(SkinType skin)
{
    unlockSkinToShow(skin);
    popTop(_popUpManager);
}

void ClassicGameScene::unlockSkinToShow(SkinType skin)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->setSkinUnlocked(skin, true);
    (*data->getPlayerStats())[SaveKeys::showSkin] = getSkinInfo(skin).id;
}

// A new rank abandons the run, so it is confirmed first.
void ClassicGameScene::onCornerRankChosen(Rank rank)
{
    if (_popUpManager == nullptr)
        return;
    const LocManager* loc = LocManager::getInstance();
    _popUpManager->pushQuestion(LayoutMetrics::getInstance()->getCurrentSkin(), "ui_icon_okay", "ui_icon_cancel",
        loc->getText(TextKeys::menu_abandonRun, ""), loc->getText(TextKeys::prompt_rankEndRun, ""), loc->getText(TextKeys::menu_continue, ""),
        [this, rank] { onCornerRankConfirmed(rank); }, loc->getText(TextKeys::button_back, ""),
        [this] { popTop(_popUpManager); }, false);
}

void ClassicGameScene::onCornerRankConfirmed(Rank rank)
{
    nextCasualRank = rank;
    popAll(_popUpManager);
    restart();
}
