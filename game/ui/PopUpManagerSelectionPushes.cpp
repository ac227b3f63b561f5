// The manager's pushes of the selection scene: its menus and the starting-rank carousel.
#include "game/ui/PopUpManager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/Rank.h"
#include "game/data/SaveKeys.h"
#include "game/popups/RankPopUp.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/MenuRows.h"

namespace {

constexpr int kSelectionMenuTag = 1;
constexpr int kRankSelectTag = 0;
// Handed to jsonMemberInt as the fallback for a casual save that holds no last rank.
constexpr int kDefaultStartRank = 2;

int lastRankSelected()
{
    return jsonMemberInt(*GameDataManager::getInstance()->getCasual(), SaveKeys::lastRankSelected, kDefaultStartRank);
}

} // namespace

// Opens the carousel at the last casual rank, whatever the mode, and decides what a choice leads
// to. With thenSkins false, picking a rank of value 3 calls setLastSelectedRank(3), writes 3 to
// the casual save if a rank callback is set, and runs that callback. With thenSkins true the skin
// carousel follows.
void PopUpManager::pushRankSelect(GameMode mode, bool thenSkins)
{
    auto onRank = [this, mode, thenSkins](Rank rank) {
        setLastSelectedRank(valueOf(rank));
        // The saved value changes only when someone listens for ranks, and it is written before
        // the callback runs, so a callback that reads the save sees the new rank.
        if (rankSelectedCallback) {
            (*GameDataManager::getInstance()->getCasual())[SaveKeys::lastRankSelected] = valueOf(rank);
            rankSelectedCallback(rank);
        }
        // Comes after the rank callback, so the rank has been reported before the skin carousel is
        // pushed.
        if (thenSkins)
            pushSkinSelect(mode);
    };
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new RankSelectPopUp();
    const bool built = selector->init(static_cast<Rank>(lastRankSelected()), std::move(onRank), mode,
                                      layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, kRankSelectTag);
}

namespace {

// Home and options above the row that carries the player on.
bool initSelectionMenu(MenuPopUp* menu, PopUpManager* manager, MenuPopUp::Row onward)
{
    // The empty last row leaves these menus with one row fewer than the level menu, which fills
    // that place with retry.
    return menu->initWithRows(LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(),
                              MenuRows::home(manager), MenuRows::options(manager), std::move(onward), {});
}

MenuPopUp::Row continueRow(std::function<void()> action)
{
    return MenuRows::row(TextKeys::menu_continue, "ui_icon_next", std::move(action));
}

} // namespace

// Stores no skin callback, so a choice made through continue goes to the one already held by the
// manager.
void PopUpManager::pushSkinSelectMenu(GameMode mode)
{
    auto* menu = new MenuPopUp();
    const bool built = initSelectionMenu(menu, this, continueRow([this, mode] { pushSkinSelect(mode); }));
    pushIfBuilt(menu, built, kSelectionMenuTag);
}

void PopUpManager::pushRankSelectMenu(GameMode mode)
{
    // Continue leads on to the skins, as the scene's own opening does, so a casual run can
    // still be started after the player has backed out of the carousels.
    auto* menu = new MenuPopUp();
    const bool built = initSelectionMenu(menu, this, continueRow([this, mode] { pushRankSelect(mode, true); }));
    pushIfBuilt(menu, built, kSelectionMenuTag);
}

// The mode is ignored because pushTrackSelect takes none; the tempo mode is asked for after the
// track.
void PopUpManager::pushTrackSelectMenu(GameMode)
{
    auto* menu = new MenuPopUp();
    const bool built = initSelectionMenu(menu, this, continueRow([this] { pushTrackSelect(); }));
    pushIfBuilt(menu, built, kSelectionMenuTag);
}

// Uses a level row in place of continue. It relies on levelSelectCallback being set, since
// openLevelSelect does nothing without it.
void PopUpManager::pushVentureMenu()
{
    auto* menu = new MenuPopUp();
    const bool built = initSelectionMenu(
        menu, this,
        MenuRows::row(TextKeys::menu_level, "ui_icon_skins", [this] { openLevelSelect(); }));
    pushIfBuilt(menu, built, kSelectionMenuTag);
}
