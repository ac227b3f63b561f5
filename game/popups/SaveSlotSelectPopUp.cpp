#include "game/popups/SaveSlotSelectPopUp.h"

#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/SaveSlotPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinPalette.h"

namespace {

std::function<void()>& restartAction()
{
    static std::function<void()> action;
    return action;
}

CloudSyncManager*& cloudSyncOverride()
{
    static CloudSyncManager* sync = nullptr;
    return sync;
}

} // namespace

void SaveSlotSelectPopUp::setCloudSync(CloudSyncManager* sync)
{
    cloudSyncOverride() = sync;
}

void SaveSlotSelectPopUp::setRestart(std::function<void()> restart)
{
    restartAction() = std::move(restart);
}

void SaveSlotSelectPopUp::restartGame()
{
    // The document in memory may still be the one just replaced on disk (a deleted active
    // slot) or carry another slot's counters (createNewSave reads them): reload before anything
    // can save it again.
    GameDataManager::getInstance()->loadSlotSave();
    if (restartAction())
        restartAction()();
    else
        engine::printLog("No intro scene to restart on; the active slot was reloaded in place");
}

bool SaveSlotSelectPopUp::init(int startPage, float unit, float tileSize)
{
    width = unit;
    height = tileSize;
    std::vector<engine::Node*> pages;
    for (int slot = 0; slot < slotCount; ++slot)
        pages.push_back(createSaveSlotPopup(slot));
    // Newer copies that arrive reach the files, not these cards: the next opening shows them.
    CloudSyncManager* sync = cloudSyncOverride();
    (sync != nullptr ? *sync : CloudSyncManager::instance()).loadSaveFilesFromCloud(nullptr, nullptr);
    HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                [this](engine::Node* page) { return getPageColor(page); }, pages, startPage,
                                slotCount, LayoutMetrics::getInstance()->screenSize.width);
    return true;
}

SaveSlotPopUp* SaveSlotSelectPopUp::createSaveSlotPopup(int slot)
{
    auto* card = new SaveSlotPopUp();
    card->init(slot, [this](int chosen) { loadSlot(chosen); }, [this](int chosen) { deleteSlot(chosen); },
               [this](int chosen) { startNewSave(chosen); });
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

engine::Color3B SaveSlotSelectPopUp::getPageColor(engine::Node* page) const
{
    const auto* card = dynamic_cast<const SaveSlotPopUp*>(page);
    return card != nullptr ? getSkinTileColor(card->getSkinType(), TileType::circle) : engine::Color3B::BLACK;
}

void SaveSlotSelectPopUp::loadSlot(int slot)
{
    GameDataManager* data = GameDataManager::getInstance();
    if (slot == data->activeSlot) {
        if (PopUpManager* popUps = getManager())
            popUps->popAllPopUps();
        return;
    }
    // switchSaveSlot writes the active slot only when its counters rank it newer than its
    // file, which settings and statistics changed since do not: save it outright first.
    data->save();
    data->switchSaveSlot(static_cast<unsigned>(slot));
    restartGame();
}

void SaveSlotSelectPopUp::deleteSlot(int slot)
{
    GameDataManager* data = GameDataManager::getInstance();
    if (slot == data->activeSlot) {
        // The running scene must stop saving, or its next save would bring the deleted
        // progress back over the fresh file.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::onDeleteSaveSlot);
    } else {
        data->save();
    }
    data->createNewSave(slot);
    restartGame();
}

void SaveSlotSelectPopUp::startNewSave(int slot)
{
    GameDataManager* data = GameDataManager::getInstance();
    data->save();
    data->switchSaveSlot(static_cast<unsigned>(slot));
    restartGame();
}
