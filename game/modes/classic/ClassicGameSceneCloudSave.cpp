// A newer copy of the slot arrived from the cloud while a classic run is on: the player picks
// which of the two to keep. Taking the cloud copy continues its run in a new scene.
#include "game/modes/classic/ClassicGameScene.h"

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"

// One offer at a time, only over a free board, and never again once the player kept this device's save.
void ClassicGameScene::offerNewerCloudSave()
{
    if (cloudSaveDeclined || cloudSavePromptShown || !canSaveGame() || _popUpManager == nullptr ||
        _popUpManager->hasPopUps())
        return;
    GameDataManager* data = GameDataManager::getInstance();
    if (!data->hasCloudSave(data->activeSlot))
        return;
    cloudSavePromptShown = true;
    const LocManager* loc = LocManager::getInstance();
    auto* notice = new InfoPopUp();
    const bool built = notice->init(LayoutMetrics::getInstance()->getCurrentSkin(), loc->getText(TextKeys::menu_newCloudSave, ""),
        loc->getText(TextKeys::prompt_pickWhichSave, ""), loc->getText(TextKeys::button_pickSave, ""),
        [this] { openCloudSaveChooser(); });
    notice->setModal(true);
    _popUpManager->pushIfBuilt(notice, built, 0);
}

void ClassicGameScene::openCloudSaveChooser()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushClassicSaveSelect(GameDataManager::getInstance()->activeSlot,
            [this](bool useCloud) { onCloudSaveChosen(useCloud); });
}

// Adoption keeps whichever copy is newer; only a copy that really replaced the slot starts a new
// scene. From then on this scene's run is stale: it must never be written over the adopted one,
// and the adopted document goes to disk at once so a kill before the new scene saves keeps it.
void ClassicGameScene::onCloudSaveChosen(bool useCloud)
{
    GameDataManager* data = GameDataManager::getInstance();
    const int slot = data->activeSlot;
    if (useCloud) {
        const nlohmann::json* cloud = data->getCloudSave(slot);
        const bool newer = cloud != nullptr && GameDataManager::isSaveNewer(*cloud, data->slotSave);
        if (data->adoptCloudSave(slot) && newer) {
            _saveSlotCurrent = false;
            data->save();
            const int rank = jsonMemberInt(*data->getClassicRun(), SaveKeys::runRank, 0);
            nlohmann::json config = makeRankGameSettings(static_cast<Rank>(rank), false);
            config[SaveKeys::newGame] = false;
            _restartStarted = true;
            SceneRoutes::replaceWith(SceneRoutes::classicGame(gameMode, config));
        }
    } else {
        cloudSaveDeclined = true;
        data->discardCloudSave(slot);
    }
    if (_popUpManager != nullptr)
        _popUpManager->popAllPopUps();
    cloudSavePromptShown = false;
}
