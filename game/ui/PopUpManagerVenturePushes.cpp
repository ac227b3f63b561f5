// The manager's pushes of the explore and puzzle choosers: the puzzle menu, the pack selector,
// an episode's level carousel and the level-completed card.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "engine/platform/Log.h"
#include "game/app/LayoutMetrics.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/popups/PuzzleMenuPopUp.h"

namespace {

constexpr int kPuzzleMenuTag = 1;
constexpr int kCompletedTag = 9;

}  // namespace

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

void PopUpManager::openPuzzlePackSelect()
{
    // The pack selector joins this file next; until then the row leaves the menu as it is.
    engine::printLog("puzzle menu: the pack selector is not built yet");
}

void PopUpManager::pushVentureCompleted(int levelNumber, std::function<void()> onContinue, int flag)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* card = new VentureCompletedPopUp();
    const bool built = card->init(layout->getCurrentSkin(), levelNumber, std::move(onContinue), flag != 0,
                                  layout->gridUnit, layout->getTileSize(4));
    card->setModal(true);
    pushIfBuilt(card, built, kCompletedTag);
}
