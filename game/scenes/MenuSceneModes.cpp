/*
 * Turns a mode chosen on the pager into the next scene. onModeSelected sets up the sound, notes
 * the mode in the save document and branches: tempo goes straight to selection, while classic and
 * casual first inspect the saved run. That check ends in selection, in the run continued, or in a
 * notice whose button leads to selection. Scene changes go through SceneRoutes::replaceWith, so a
 * null destination leaves the menu showing.
 */
#include "game/scenes/MenuScene.h"

#include <nlohmann/json.hpp>

#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/data/Rank.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"

namespace {

// Falls back to the rank with value 0 when the run is null, is not an object or has no integer
// "rank"; a stored 2 comes back as static_cast<Rank>(2).
Rank savedRank(const nlohmann::json* run)
{
    if (run == nullptr || !run->is_object())
        return static_cast<Rank>(0);
    const auto it = run->find("rank");
    if (it == run->end() || !it->is_number_integer())
        return static_cast<Rank>(0);
    return static_cast<Rank>(it->get<std::int32_t>());
}

nlohmann::json& slot()
{
    return GameDataManager::getInstance()->slotSave;
}

void continueRun(GameMode mode, const nlohmann::json* run)
{
    // onModeSelected has just loaded the current skin's sounds, so the saved skin's must follow
    // that and come before the board is created.
    reloadBanksForSavedSkin();
    SceneRoutes::replaceWith(SceneRoutes::classicGame(mode, makeRankGameSettings(savedRank(run), false)));
}

void openSelection(GameMode mode)
{
    SceneRoutes::replaceWith(SceneRoutes::ventureSelect(0, 0, mode));
}

} // namespace

void reloadBanksForSavedSkin()
{
    const nlohmann::json& document = slot();
    if (!document.is_object() || !document.contains("selectedSkin"))
        return;
    const SkinType skin = skinTypeFromId(jsonMemberString(document, SaveKeys::selectedSkin));
    if (skin != LayoutMetrics::getInstance()->getCurrentSkin())
        MenuScene::audio()->reloadBanks(getSkinInfo(skin).family);
}

void MenuScene::onModeSelected(GameMode mode)
{
    audio()->setTempoMode(mode == GameMode::tempo);
    audio()->reloadBanks(getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
    // Indexing a JSON array, string or number by key throws, so anything but an object is first
    // replaced by an empty one.
    if (!slot().is_object())
        slot() = nlohmann::json::object();
    slot()["lastModeSelected"] = static_cast<std::int32_t>(mode);
    switch (mode) {
    case GameMode::tempo:
        openSelection(GameMode::tempo);
        break;
    case GameMode::classic:
        startClassic();
        break;
    case GameMode::casual:
        startCasual();
        break;
    default:
        break;
    }
}

void MenuScene::startClassic()
{
    // Game over is read from the top level of the save here, but from the run itself in
    // startCasual.
    if (jsonMemberBool(slot(), "isGameOver", false)) {
        openSelection(GameMode::classic);
        return;
    }
    GameDataManager* data = GameDataManager::getInstance();
    const bool authentic = jsonMemberBool(slot(), "isAuthentic", true);
    const nlohmann::json run = slot().is_object() ? slot().value("classicRun", nlohmann::json::object())
                                                  : nlohmann::json::object();
    // The run's mark matters only when the save is not authentic: isAuthentic false together with
    // isValid false brings the notice.
    if (authentic || jsonMemberBool(run, "isValid", true))
        continueRun(GameMode::classic, data->getClassicRun());
    else
        showCorruptSaveNotice(GameMode::classic);
}

void MenuScene::startCasual()
{
    GameDataManager* data = GameDataManager::getInstance();
    const bool hasRun = slot().is_object() && slot().contains("casualRun");
    // hasRun is tested first, so getCasualRun is dereferenced only when the save has a casualRun
    // entry.
    if (!hasRun || jsonMemberBool(*data->getCasualRun(), "isGameOver", false)) {
        openSelection(GameMode::casual);
        return;
    }
    const bool authentic = jsonMemberBool(slot(), "isAuthentic", true);
    // Only a run explicitly marked invalid is refused; an unmarked one goes on.
    if (authentic || jsonMemberBool(slot()["casualRun"], "isValid", true))
        continueRun(GameMode::casual, data->getCasualRun());
    else
        showCorruptSaveNotice(GameMode::casual);
}

// The button's callback captures the manager and the mode, not the scene, and closes the notice
// before selection opens.
void MenuScene::showCorruptSaveNotice(GameMode mode)
{
    const LocManager* texts = LocManager::getInstance();
    PopUpManager* manager = popUpManager;
    auto* notice = new InfoPopUp();
    notice->init(LayoutMetrics::getInstance()->getCurrentSkin(), texts->getText(TextKeys::menu_corruptSave, ""),
                 texts->getText(TextKeys::info_corruptSave, ""), texts->getText(TextKeys::button_okay, ""), [manager, mode] {
                     manager->popPopUp();
                     openSelection(mode);
                 });
    notice->autorelease();
    manager->pushPopUp(notice, 0);
}
