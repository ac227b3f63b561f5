/*
 * Hosts the choosers that lead to a run. Opening the scene sets the backdrop, installs the pop-up
 * manager's callbacks for the mode and stacks its menu and chooser. A choice comes back through a
 * callback; for classic, casual and tempo it ends in a start method that sets the skin, reloads
 * the sound banks and replaces the scene, while for explore the callback here only opens the pack
 * selector. Casual and tempo may put an explanation in between.
 */
#include "game/modes/venture/VentureSelectScene.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/TrackInfo.h"
#include "game/board/TileType.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/ChooserTrail.h"
#include "game/popups/CasualModeInfoPopUp.h"
#include "game/popups/RankPopUp.h"
#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/popups/TempoModeInfoPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SceneLayer.h"
#include "game/visual/SkinCatalogue.h"
#include "game/visual/SkinInfo.h"
#include "game/visual/SkinPalette.h"

namespace {

// Both explanation pop-ups are pushed with this tag.
constexpr int kInfoTag = 0;

// The count goes up when the player continues from an explanation, not when it is shown, so one
// that was merely dismissed appears again next time.
bool firstVisit(const std::string& stat)
{
    return GameDataManager::getInstance()->getPlayerStat(stat) < 1;
}

} // namespace

engine::Scene* VentureSelectScene::createScene(int episode, int pack, GameMode mode)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new VentureSelectScene();
    // The layer joins the autorelease pool only after a successful init, so a failed one can be
    // deleted directly and the scene goes back without a layer.
    if (layer->init(episode, pack, mode)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

bool VentureSelectScene::init(int, int, GameMode mode)
{
    if (!BaseGameScene::init(nlohmann::json::object()))
        return false;
    _mode = mode;
    // The run's hearts are decoded while the track and mode are chosen, not when the run opens.
    if (mode == GameMode::tempo)
        _sheets.add(TimeAttackGameScene::heartSheet, SheetLoad::ahead);
    // The skin has to be settled before the dim colour is read further down, or explore would get
    // the backdrop of the skin used before.
    LayoutMetrics* layout = LayoutMetrics::getInstance();
    // Explore always plays in the base skin.
    if (mode == GameMode::explore)
        layout->setCurrentSkin(SkinType::tilvan1, true);
    // Without a pop-up manager the scene still counts as built, but has no choosers.
    if (_popUpManager == nullptr)
        return true;
    // Fully opaque with and without pop-ups: the board behind is never seen.
    _popUpManager->setDimColor(getSkinTileColor(layout->getCurrentSkin(), TileType::circle));
    _popUpManager->setDimMinOpacity(1.0f);
    _popUpManager->setDimMaxOpacity(1.0f);
    _popUpManager->onAllRemoved = [this] { goToMainMenu(); };
    stackChoosers();
    return true;
}

// Needs a pop-up manager, which init has checked. Each case installs its callback before it pushes
// anything, and pushes the menu before the chooser, so that dismissing the chooser uncovers the
// menu.
void VentureSelectScene::stackChoosers()
{
    PopUpManager* manager = _popUpManager;
    switch (_mode) {
    case GameMode::classic:
        manager->skinSelectedCallback = [this](SkinType skin) { startClassicRun(skin); };
        manager->pushSkinSelectMenu(GameMode::classic);
        manager->pushSkinSelect(GameMode::classic);
        break;
    case GameMode::casual:
        // Installed in both cases, so the menu's continue row also leads on to a casual run.
        manager->skinSelectedCallback = [this](SkinType skin) { startCasualRun(skin); };
        manager->pushRankSelectMenu(GameMode::casual);
        if (firstVisit(SaveKeys::seenCasualInfo))
            showCasualInfo();
        else
            manager->pushRankSelect(GameMode::casual, true);
        break;
    case GameMode::tempo:
        manager->tempoModeSelectedCallback = [this](TempoMode mode, TempoTrackType track) {
            onTempoTrackSelected(mode, track);
        };
        manager->pushTrackSelectMenu(GameMode::tempo);
        manager->pushTrackSelect();
        break;
    default:
        // Any other mode is the explore entry.
        manager->levelSelectCallback = [this] { showExplorePacks(); };
        manager->pushVentureMenu();
        manager->pushPackSelect(false);
        break;
    }
}

void VentureSelectScene::showCasualInfo()
{
    PopUpManager* manager = _popUpManager;
    auto* info = new CasualModeInfoPopUp();
    // The explanation stays under the carousel; each continue opens a new one above it.
    const bool built = info->init(LayoutMetrics::getInstance()->getCurrentSkin(), [this, manager] {
        GameDataManager::getInstance()->incrementPlayerStat(SaveKeys::seenCasualInfo);
        manager->skinSelectedCallback = [this](SkinType skin) { startCasualRun(skin); };
        manager->pushRankSelect(GameMode::casual, true);
    });
    // If the explanation cannot be shown, the rank chooser opens at once. The visit is not counted
    // then, so the explanation is tried again next time.
    if (!manager->pushIfBuilt(info, built, kInfoTag))
        manager->pushRankSelect(GameMode::casual, true);
}

void VentureSelectScene::onTempoTrackSelected(TempoMode mode, TempoTrackType track)
{
    if (!firstVisit(SaveKeys::seenTempoInfo)) {
        startTempoRun(mode, track);
        return;
    }
    auto* info = new TempoModeInfoPopUp();
    // Captures copies of the choice and no scene pointer, which works because startTempoRun is
    // static.
    const bool built = info->init(track, [mode, track] {
        GameDataManager::getInstance()->incrementPlayerStat(SaveKeys::seenTempoInfo);
        startTempoRun(mode, track);
    });
    // Without its explanation the run still starts: the choice was made.
    if (!_popUpManager->pushIfBuilt(info, built, kInfoTag))
        startTempoRun(mode, track);
}

void VentureSelectScene::goToMainMenu()
{
    SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
}

void VentureSelectScene::startClassicRun(SkinType skin)
{
    // Called for its effect alone: getSavedRank is static, so the returned pointer is not needed.
    RankData::getInstance();
    startRankedRun(GameMode::classic, skin, RankData::getSavedRank());
}

// The callback brings only the skin; the rank is the one last selected in the rank chooser.
void VentureSelectScene::startCasualRun(SkinType skin)
{
    startRankedRun(GameMode::casual, skin, getLastSelectedRank());
}

// The skin and the sound banks of its family are set before the last line creates the game scene,
// so the run is built with both in place.
void VentureSelectScene::startRankedRun(GameMode mode, SkinType skin, int rank)
{
    LayoutMetrics::getInstance()->setCurrentSkin(skin, true);
    AudioManager::getInstance()->reloadBanks(getSkinInfo(skin).family);
    SceneRoutes::replaceWith(SceneRoutes::classicGame(mode, makeRankGameSettings(static_cast<Rank>(rank), true)));
}

void VentureSelectScene::showExplorePacks()
{
    _popUpManager->pushPackSelect(false);
}

// The track alone decides the skin and the sound bank; the mode is only passed on to the run.
void VentureSelectScene::startTempoRun(TempoMode mode, TempoTrackType track)
{
    const TrackInfo info = getTrackInfo(track);
    LayoutMetrics::getInstance()->setCurrentSkin(info.skin, true);
    AudioManager::getInstance()->reloadBanks(info.bankName);
    SceneRoutes::replaceWith(SceneRoutes::tempoGame(mode, track));
}

// The choosers are laid out again for the new size, on the cards the player turned to.
void VentureSelectScene::onOrientationChanged()
{
    // The trail is recorded first, while this scene's pop-ups are still stacked. The new scene
    // then stacks its default choosers, the trail is reopened on them, and only after that is this
    // scene replaced. If the new scene has no layer or no manager, reopening is skipped.
    const ChooserTrail trail = _popUpManager != nullptr ? ChooserTrail::record(*_popUpManager) : ChooserTrail();
    engine::Scene* next = SceneRoutes::ventureSelect(0, 0, _mode);
    if (auto* rebuilt = sceneLayer<VentureSelectScene>(next); rebuilt != nullptr && rebuilt->_popUpManager != nullptr)
        trail.reopen(*rebuilt->_popUpManager);
    SceneRoutes::replaceWith(next);
}
