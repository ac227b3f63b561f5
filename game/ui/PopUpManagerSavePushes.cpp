// The manager's pushes of the save choosers.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/popups/ClassicSaveSelectPopUp.h"
#include "game/popups/SaveSlotSelectPopUp.h"

// The active slot is read when the selector is pushed, so the popup opens with the slot in use at
// that moment.
void PopUpManager::pushSaveSlotSelect()
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new SaveSlotSelectPopUp();
    const bool built =
        selector->init(GameDataManager::getInstance()->activeSlot, layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, 14);
}

// Here the slot comes from the caller and not from the active one. The tag 14 is also used by the
// slot and language selectors, so it does not identify this popup by itself.
void PopUpManager::pushClassicSaveSelect(int slot, std::function<void(bool)> onChoice)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new ClassicSaveSelectPopUp();
    const bool built = selector->init(slot, std::move(onChoice), layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, 14);
}
