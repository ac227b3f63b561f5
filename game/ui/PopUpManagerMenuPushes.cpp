// The manager's in-game menus, the rows they share and the skin carousel they open.
#include "game/ui/PopUpManager.h"

#include <utility>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/popups/CasualMenuPopUp.h"
#include "game/popups/SkinSelectPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/MenuRows.h"

namespace {

constexpr int kMenuPushMenuTag = 1;
constexpr int kMenuPushSelectorTag = 3;

// Holds the one factory shared by every manager. As a function-local static it is constructed on
// first use, so it can be set at any point of start-up without depending on the order in which
// globals are initialised.
std::function<engine::Scene*()>& homeSceneFactory()
{
    static std::function<engine::Scene*()> factory;
    return factory;
}

} // namespace

void PopUpManager::setHomeSceneFactory(std::function<engine::Scene*()> factory)
{
    homeSceneFactory() = std::move(factory);
}

// Tries two ways home in order: the callback set on this manager wins, and the shared scene
// factory is used when there is none. If neither yields a scene, the current one stays and a log
// line says so.
void PopUpManager::goHome()
{
    if (homeCallback) {
        homeCallback();
        return;
    }
    // The first call fetches the stored function to test it and the second pair of parentheses
    // runs it. Calling an empty std::function would throw, so an unset factory is turned into a
    // null scene here.
    engine::Scene* home = homeSceneFactory() ? homeSceneFactory()() : nullptr;
    if (home == nullptr) {
        engine::printLog("home: no menu scene is registered; the scene stays");
        return;
    }
    // Replacing the scene discards this manager with it: nothing may touch it afterwards.
    engine::Director::getInstance()->replaceScene(home);
}

// Without a callback the row does nothing, since an empty std::function must not be called.
void PopUpManager::openLevelSelect()
{
    if (levelSelectCallback)
        levelSelectCallback();
}

// This is the classic menu with its last row labelled with the localised restart text; both
// callbacks pass through unchanged.
void PopUpManager::pushMenu(std::function<void()> onRestart, std::function<void(SkinType)> onSkinChanged)
{
    pushClassicMenu(LocManager::getInstance()->getText(TextKeys::menu_restart, ""), std::move(onRestart),
                    std::move(onSkinChanged));
}

// Opens the carousel without taking a callback of its own: a choice goes through onSkinSelected to
// whatever skinSelectedCallback holds at that moment. A caller that wants to hear of the choice
// must have stored its callback first, as pushClassicMenu and pushCasualMenu do.
void PopUpManager::pushSkinSelect(GameMode mode)
{
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    auto* selector = new SkinSelectPopUp();
    const bool built = selector->init(layout->getCurrentSkin(), [this](SkinType skin) { onSkinSelected(skin); }, mode,
                                      layout->gridUnit, layout->getTileSize(4));
    pushIfBuilt(selector, built, kMenuPushSelectorTag);
}

void PopUpManager::onSkinSelected(SkinType skin)
{
    if (skinSelectedCallback)
        skinSelectedCallback(skin);
}

// When showHome is false a default-constructed Row takes the home row's place in the argument
// list, so options and retry keep their positions.
void PopUpManager::pushTutorialMenu(std::function<void()> onRetry, bool showHome)
{
    auto* menu = new MenuPopUp();
    menu->setHideAccessPoint(true);
    const bool built = menu->initWithRows(LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(),
                                          showHome ? MenuRows::home(this) : MenuPopUp::Row{}, MenuRows::options(this),
                                          MenuRows::row(TextKeys::menu_retry, "ui_icon_retry", std::move(onRetry)), {});
    pushIfBuilt(menu, built, kMenuPushMenuTag);
}

// This menu leaves skinSelectedCallback alone, because its fourth row opens the level selection
// instead of the skins.
void PopUpManager::pushLevelMenu(std::function<void()> onRetry)
{
    auto* menu = new MenuPopUp();
    const bool built = menu->initWithRows(LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(),
                                          MenuRows::home(this), MenuRows::options(this),
                                          MenuRows::row(TextKeys::menu_level, "ui_icon_skins", [this] { openLevelSelect(); }),
                                          MenuRows::row(TextKeys::menu_retry, "ui_icon_retry", std::move(onRetry)));
    pushIfBuilt(menu, built, kMenuPushMenuTag);
}

// The label arrives as finished text, not as a text key, so the last row is built directly as a
// MenuPopUp::Row instead of through MenuRows::row.
void PopUpManager::pushClassicMenu(const std::string& label, std::function<void()> onRetry,
                                   std::function<void(SkinType)> onSkinChanged)
{
    // Overwrites the callback of any earlier menu; passing an empty function therefore clears it,
    // and later skin choices are then dropped by onSkinSelected.
    skinSelectedCallback = std::move(onSkinChanged);
    auto* menu = new MenuPopUp();
    const bool built = menu->initWithRows(
        LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(), MenuRows::home(this),
        MenuRows::options(this),
        MenuRows::row(TextKeys::menu_skins, "ui_icon_skins", [this] { pushSkinSelect(GameMode::classic); }),
        MenuPopUp::Row{label, "ui_icon_retry", std::move(onRetry)});
    pushIfBuilt(menu, built, kMenuPushMenuTag);
}

// Keeps two callbacks on the manager because the skin and rank carousels are opened later, from
// rows that capture nothing but this. Both must be in place before the menu can be used.
void PopUpManager::pushCasualMenu(const std::string& label, std::function<void()> onRetry,
                                  std::function<void(SkinType)> onSkinChanged, std::function<void(Rank)> onRankChanged)
{
    skinSelectedCallback = std::move(onSkinChanged);
    rankSelectedCallback = std::move(onRankChanged);
    auto* menu = new CasualMenuPopUp();
    const bool built = menu->init(
        LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(), MenuRows::home(this),
        MenuRows::options(this),
        MenuRows::row(TextKeys::menu_skins, "ui_icon_skins", [this] { pushSkinSelect(GameMode::casual); }),
        MenuRows::row(TextKeys::menu_ranks, "ui_icon_ranks", [this] { pushRankSelect(GameMode::casual, false); }),
        MenuPopUp::Row{label, "ui_icon_retry", std::move(onRetry)});
    pushIfBuilt(menu, built, kMenuPushMenuTag);
}

// The tracks row starts the same chain as the selection scene's menu, from pushTrackSelect on to
// the tempo mode choice. No callback is stored on the manager here.
void PopUpManager::pushTempoMenu(const std::string& label, std::function<void()> onRetry)
{
    auto* menu = new MenuPopUp();
    const bool built = menu->initWithRows(LayoutMetrics::getInstance()->getCurrentSkin(), MenuRows::title(),
                                          MenuRows::home(this), MenuRows::options(this),
                                          MenuRows::row(TextKeys::menu_tracks, "ui_icon_skins", [this] { pushTrackSelect(); }),
                                          MenuPopUp::Row{label, "ui_icon_retry", std::move(onRetry)});
    pushIfBuilt(menu, built, kMenuPushMenuTag);
}
