// The corner button's pause menu. Opening it secures the run first, locally and in the cloud,
// so leaving the game from the menu loses nothing.
#include "game/modes/classic/ClassicGameScene.h"

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "game/app/CloudSyncManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/scenes/StartUpCloud.h"
#include "game/ui/PopUpManager.h"

void ClassicGameScene::cornerPressed()
{
    if (_popUpManager == nullptr || _popUpManager->hasPopUps())
        return;
    saveAndPushToCloud();
    // Early in a classic run a fresh start costs nothing, so it needs no confirmation.
    const bool endsRun = gameMode == GameMode::casual || totalMatches > 2;
    const std::string label = LocManager::getInstance()->getText(endsRun ? TextKeys::menu_endRun : TextKeys::menu_restart, "");
    std::function<void()> runRow = endsRun ? std::function<void()>([this] { endRunReleased(); })
                                           : std::function<void()>([this] { restart(); });
    auto onSkin = [this](SkinType skin) { chooseSkin(skin); };
    if (gameMode == GameMode::casual)
        _popUpManager->pushCasualMenu(label, std::move(runRow), onSkin, [this](Rank rank) { onCornerRankChosen(rank); });
    else
        _popUpManager->pushClassicMenu(label, std::move(runRow), onSkin);
}

void ClassicGameScene::saveAndPushToCloud()
{
    saveGameState();
    GameDataManager* data = GameDataManager::getInstance();
    data->save();
    // Before a slot is loaded the document in memory is nobody's save.
    if (data->savingEnabled)
        startUpCloud().saveToCloudAsync(data->slotSave, data->getCurrentSlotFileName());
}
