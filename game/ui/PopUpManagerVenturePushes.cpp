// The manager's pushes of the explore and puzzle choosers: the puzzle menu, the pack selector,
// an episode's level carousel and the level-completed card.
#include "game/ui/PopUpManager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/modes/venture/VentureSelectPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"

namespace {

constexpr int kPuzzleMenuTag = 1;
constexpr int kCompletedTag = 9;
constexpr int kVentureSelectorTag = 3;
constexpr int kPackSelectTag = 10;

}  // namespace

// onRetry is the first parameter here but the last callback given to init, after home, options,
// pack selection, download and the temp puzzle. All six share one type, so the compiler will not
// catch a mix-up.
void PopUpManager::pushPuzzleMenu(std::function<void()> onRetry, std::function<void()> onDownload,
                                  std::function<void()> onTempPuzzle, bool modal)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* menu = new PuzzleMenuPopUp();
    const bool built = menu->init(
        layout->getCurrentSkin(), [this] { goHome(); }, [this] { openOptions(); }, [this] { openPuzzlePackSelect(); },
        std::move(onDownload), std::move(onTempPuzzle), std::move(onRetry), layout->gridUnit, layout->getTileSize(4));
    menu->setModal(modal);
    menu->setName("PuzzleMenuPopUp");
    pushIfBuilt(menu, built, kPuzzleMenuTag);
}

// Gives the puzzle menu's row a call without arguments and fixes the selector to puzzle packs.
void PopUpManager::openPuzzlePackSelect()
{
    pushPackSelect(true);
}

// One selector serves both kinds of pack. The flag picks the save key for the starting page, the
// popup's own behaviour through init, and the node name; with true it starts from lastPuzzlePack
// and is named PuzzlePackSelect.
void PopUpManager::pushPackSelect(bool isPuzzle)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    // Read from the current slot's save at each push, so the selector reopens on the page stored
    // there last.
    const int startPage = jsonMemberInt(GameDataManager::getInstance()->slotSave,
                                        isPuzzle ? SaveKeys::lastPuzzlePack : SaveKeys::selectedExplorePack);
    auto* selector = new VenturePackSelectPopUp();
    const bool built = selector->init(startPage, isPuzzle, layout->gridUnit, layout->getTileSize(4));
    selector->setName(isPuzzle ? "PuzzlePackSelect" : "VenturePackSelect");
    pushIfBuilt(selector, built, kPackSelectTag);
}

// Any non-zero flag counts as true for the card.
void PopUpManager::pushVentureCompleted(int levelNumber, std::function<void()> onContinue, int flag)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* card = new VentureCompletedPopUp();
    const bool built = card->init(layout->getCurrentSkin(), levelNumber, std::move(onContinue), flag != 0,
                                  layout->gridUnit, layout->getTileSize(4));
    // Modal is fixed here, whereas the puzzle menu leaves it to the caller.
    card->setModal(true);
    pushIfBuilt(card, built, kCompletedTag);
}

// The starting level comes from the caller, unlike the pack selector's page, which is looked up in
// the save.
void PopUpManager::pushVentureSelect(int episode, int startLevel,
                                     std::function<void(int, TileType, TileType)> onStart)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new VentureSelectPopUp();
    const bool built =
        selector->init(episode, startLevel, std::move(onStart), layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, kVentureSelectorTag);
}
