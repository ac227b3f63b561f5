/*
 * Runs the start-up: a film plays while saves, language and sprite sheets are loaded, then the
 * splash takes over. onEnter starts the film and does the loading; update polls the film and the
 * cloud each frame and replaces the scene once the film has ended, stalled or was not started at
 * all. A static flag limits the film to one start per process, while filmStarted tells whether
 * this instance started it. onExit undoes the registrations and marks the film as seen.
 */
#include "game/scenes/IntroScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/Color4B.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Controller.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UIVideoViewWrapper.h"
#include "engine/ui/VideoPlayer.h"
#include "game/app/CloudSyncManager.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/popups/SaveSlotSelectPopUp.h"
#include "game/scenes/KelvorSplashScene.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/TilvanLogo.h"
#include "game/scenes/StartUpCloud.h"
#include "game/scenes/StartUpSaves.h"

bool IntroScene::_videoPlayed = false;

namespace {

struct FilmRow {
    float aspect;           // height / width
    float referenceHeight;  // pixels
    const char* file;
};

constexpr std::array<FilmRow, 7> kFilms{{
    {1.4333334f, 2388.0f, "4.3x3_Portrait.mp4"},
    {1.5333333f, 2266.0f, "4.6x3_Portrait.mp4"},
    {1.3333334f, 2732.0f, "4x3_Portrait.mp4"},
    {1.7777778f, 1920.0f, "16x9_Portrait_1920.mp4"},
    {1.7777778f, 2560.0f, "16x9_Portrait_2560.mp4"},
    {1.5238096f, 2266.0f, "16x10.5_Portrait.mp4"},
    {2.1666667f, 2688.0f, "19.5x9_Portrait.mp4"},
}};

// Sheets every later scene draws from; the logo sheets come on top with the logos. The seasonal
// skins' sheets are not among them: whatever shows those skins holds them (SkinSheetHold).
const char* const kPreloadedSheets[] = {
    "tilvan-sheet.plist", "gameplay-common.plist", "skin12-sheet.plist",
};

constexpr int kSkipPriority = 1;
constexpr int kFilmZOrder = 9999;

} // namespace

engine::Scene* IntroScene::createScene(bool showLogos, bool secondFlag)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new IntroScene();
    if (!layer->initWithColor(engine::Color4B(0, 0, 0, 255))) {
        // Not yet handed to autorelease, so it is freed by hand.
        delete layer;
        return scene;
    }
    // Set before the scene is entered, because onEnter reads showLogos.
    layer->showLogos = showLogos;
    layer->secondFlag = secondFlag;
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

IntroScene::~IntroScene() = default;

const char* IntroScene::chooseFilm(float width, float height)
{
    // A width of zero gives aspect 0 instead of a division by zero, and a film is still chosen.
    const float aspect = width > 0.0f ? height / width : 0.0f;
    const auto score = [&](const FilmRow& row) {
        // Aspect differences weigh ten times; the height mainly decides between rows of equal
        // shape. For 1080 x 1920 the two 16x9 rows score about 0 and 640 / 2560 = 0.25, so the
        // 1920 film wins.
        return 10.0f * std::fabs(row.aspect - aspect) + std::fabs(row.referenceHeight - height) / row.referenceHeight;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < kFilms.size(); ++i)
        if (score(kFilms[i]) < score(kFilms[best]))
            best = i;
    return kFilms[best].file;
}

void IntroScene::onEnter()
{
    if (!_videoPlayed)
        playIntroVideo();
    engine::LayerColor::onEnter();
    // A slot switch comes back through here, without the film and the logos.
    SaveSlotSelectPopUp::setRestart([] { SceneRoutes::replaceWith(SceneRoutes::intro(false, false)); });
    GameDataManager* data = GameDataManager::getInstance();
    data->loadLocalSave();
    LocManager::getInstance()->useSystemLanguage();
    // Needs the local save just loaded, and must be read before onExit marks the film as seen.
    firstViewing = readSeenArcadeSplash(data->localSave) < 1;
    data->loadSlotSave();
    // On a first viewing nothing can skip the film.
    if (!firstViewing)
        skipListeners.add([this] { skip(); }, kSkipPriority, kSkipPriority);
    unlockFirstTrack(*data);
    engine::Controller::startDiscoveryController();
    preloadSheets();
    scheduleUpdate();
    if (showLogos) {
        // The fetch waits for update, since the cloud may not be initialised yet. After a slot
        // switch it is not requested.
        cloudLoadPending = true;
        loadNumberedSpriteSheets(tilvanLogo::kSheets, tilvanLogo::kSheetCount);
        // resource: ResourcesX/kelvor-logo-t-%d.plist 0-2
        loadNumberedSpriteSheets("ResourcesX/kelvor-logo-t-", 3);
        // resource: ResourcesX/kelvor-text-t.plist
        loadSpriteSheet("ResourcesX/kelvor-text-t");
    }
}

void IntroScene::preloadSheets()
{
    const std::string extension = ".plist";
    for (const std::string sheet : kPreloadedSheets)
        loadSpriteSheet(sheet.substr(0, sheet.size() - extension.size()));
    // resource: ResourcesX/ui.plist
    loadSpriteSheet("ResourcesX/ui");
}

void IntroScene::playIntroVideo()
{
    filmStarted = true;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    filmPlayer = engine::ui::VideoPlayer::create();
    filmPlayer->setContentSize(window);
    filmPlayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    filmPlayer->setPosition(window.width / 2.0f, window.height / 2.0f);
    filmPlayer->setFileName(chooseFilm(window.width, window.height));
    filmPlayer->setUserInputEnabled(false);
    filmPlayer->setStyle(engine::ui::VideoPlayer::StyleType::NONE);
    filmPlayer->setLooping(false);
    filmPlayer->setKeepAspectRatioEnabled(true);
    addChild(filmPlayer, kFilmZOrder);
    filmPlayer->play();
    _videoPlayed = true;
}

// Asks the film to fade out, once. The scene is not changed here: update notices that the film no
// longer plays and hands over.
void IntroScene::skip()
{
    if (!filmStarted || skipRequested || filmPlayer == nullptr)
        return;
    skipRequested = true;
    filmPlayer->fadeoutAndStop();
}

bool IntroScene::isFilmPlaying(float dt)
{
    if (!filmStarted || filmPlayer == nullptr || !filmPlayer->isPlaying())
        return false;
    const engine::ui::UIVideoViewWrapper* view = filmPlayer->getVideoView();
    const long shown = view != nullptr ? view->getShownFrameCount() : 0;
    // The stored count starts at -1, so the first check sees a change and starts the stall clock
    // at zero.
    if (shown != lastShownFrames) {
        lastShownFrames = shown;
        stalledSeconds = 0.0f;
        return true;
    }
    // The first launch cannot skip: a film that stops showing pictures must not hold it here.
    // A long frame counts as a short one: one held up by a loaded machine (the first, which loads
    // the sheets, most of all) held the decoding up as well, and says nothing of the film.
    stalledSeconds += std::min(dt, longestStallStep);
    if (stalledSeconds < stallSeconds)
        return true;
    // Keeps the message from repeating if frames still arrive after the hand-over.
    if (!sceneReplaced)
        engine::printLog("The intro film %s showed no picture for %.1f s; going on without it",
                         filmPlayer->getFileName().c_str(), static_cast<double>(stallSeconds));
    return false;
}

void IntroScene::update(float dt)
{
    // Asked on each frame, as the call also advances the stall clock.
    const bool playing = isFilmPlaying(dt);
    if (cloudLoadPending && startUpCloud().hasSuccessfullyInitialized()) {
        startUpCloud().loadSaveFilesFromCloud(this, nullptr);
        // Cleared so that the load is requested once.
        cloudLoadPending = false;
    }
    if (!playing && !sceneReplaced) {
        engine::Director::getInstance()->replaceScene(KelvorSplashScene::createScene(showLogos, !firstViewing));
        // Further updates before this scene leaves must not replace it again.
        sceneReplaced = true;
    }
}

void IntroScene::onExit()
{
    // This layer was passed to the cloud load, so it has to be withdrawn before it goes away.
    startUpCloud().removeListener(this);
    skipListeners.remove();
    // A pass without the film, as after a slot switch, leaves the mark alone.
    if (filmStarted)
        markArcadeSplashSeen(GameDataManager::getInstance()->localSave);
    engine::LayerColor::onExit();
}
