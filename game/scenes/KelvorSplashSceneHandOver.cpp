// The splash's last step: the slot a new device plays, the slot's switches, and the fade to
// the menu (or the mode chooser the launch asked for) or the tutorial.
#include "game/scenes/KelvorSplashScene.h"

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LaunchOptions.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/StartUpSaves.h"
#include "game/visual/SkinCatalogue.h"

namespace {

void fadeTo(engine::Scene* next, float seconds, const engine::Color3B& colour)
{
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(seconds, next, colour));
}

} // namespace

void KelvorSplashScene::proceedToNextScene()
{
    if (proceeded)
        return;
    GameDataManager* data = GameDataManager::getInstance();
    chooseSlotOnNewDevice(*data);
    data->reloadIfDiskNewer();
    applySlotSwitches();
    chooseNextScene();
    proceeded = true;
}

// Both ways: a switch to a slot that has sound on must not stay muted from the slot before.
void KelvorSplashScene::applySlotSwitches()
{
    const SlotSettings settings = readSlotSettings(GameDataManager::getInstance()->slotSave);
    AudioManager::getInstance()->sfxEnabled = settings.sfxEnabled;
    IOSUtilities::setHapticsEnabled(settings.hapticsEnabled);
}

void KelvorSplashScene::chooseNextScene()
{
    if (readTutorialComplete(GameDataManager::getInstance()->slotSave)) {
        LeaderboardManager::instance()->authenticatePlayer(false);
        if (engine::Scene* next = landingScene())
            fadeTo(next, menuFadeSeconds, backgroundColor);
        return;
    }
    // The tutorial starts on the base skin with the base sounds.
    LayoutMetrics::getInstance()->setCurrentSkin(static_cast<SkinType>(0), true);
    AudioManager* audio = AudioManager::getInstance();
    audio->setTempoMode(false);
    audio->switchGameBank(getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
    if (engine::Scene* tutorial = SceneRoutes::tutorial(0, false)) {
        fadeTo(tutorial, tutorialFadeSeconds, backgroundColor);
        return;
    }
    // A new player must never be left on the splash.
    engine::printLog("No tutorial to start a new player with; going to the menu instead");
    if (engine::Scene* menu = SceneRoutes::menu(true, showLogos))
        fadeTo(menu, menuFadeSeconds, backgroundColor);
}

// The main menu, or the chooser of the mode the launch named (the desktop entry's actions). The
// menu sets the sounds up for the modes it opens; a chooser reached without it gets the same.
engine::Scene* KelvorSplashScene::landingScene() const
{
    const LaunchOptions::StartMode mode = LaunchOptions::current().startMode;
    if (mode == LaunchOptions::StartMode::MENU)
        return SceneRoutes::menu(true, showLogos);
    AudioManager* audio = AudioManager::getInstance();
    audio->setTempoMode(false);
    audio->reloadBanks(getSkinInfo(LayoutMetrics::getInstance()->getCurrentSkin()).family);
    return mode == LaunchOptions::StartMode::EXPLORE ? SceneRoutes::ventureSelect(0, 0, GameMode::explore)
                                                     : SceneRoutes::puzzlePacks();
}
