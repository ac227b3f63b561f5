// The tutorial scene's making, its step table and its entrance.
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/modes/tutorial/TutorialScenePShortcuts.h"

#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/core/Action.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/SpriteSheets.h"
#include "game/scenes/TilvanLogo.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/ControllerPrompt.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/LightMatrix.h"
#include "game/visual/SkinPalette.h"

namespace {

constexpr float kPromptHeightFactor = 6.5f;

// The file name of a step board, which startStep looks up under "tutorial/".
// resource: tutorial/tut%d.tilvan 1-2
std::string boardFile(int number)
{
    // boardFile(2) gives "tut2.tilvan".
    return "tut" + std::to_string(number) + ".tilvan";
}

} // namespace

// A layer that fails to initialise is deleted directly, which is allowed because autorelease comes
// only after success; the caller then gets an empty scene, not null.
engine::Scene* TutorialSceneP::createScene(int startStep, bool classicScript)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new TutorialSceneP();
    if (!layer->init(startStep, classicScript)) {
        delete layer;
        return scene;
    }
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

TutorialSceneP::TutorialSceneP()
{
    // Both timers rest until reset() starts them. update builds the wipe on the frame wipeTimer
    // runs out, so it must not be running from the start.
    praiseFadeTimer.setIdle(0.85f);
    wipeTimer.setIdle(1.0f);
}

TutorialSceneP::~TutorialSceneP()
{
    // The intro may be cut short by a scene change at any point: its touch, its animations and
    // its sheets go with the scene.
    if (introTouch != nullptr)
        introTouch->release();
    if (sleepAnimation != nullptr)
        sleepAnimation->release();
    releaseIntroAnimations();
    // The callback set in onEnter captures this scene, while the manager outlives it; left in
    // place, it would be called on a destroyed object.
    ControllerManager::instance().onTypeChanged = nullptr;
    if (logoAnimation != nullptr) {
        unloadNumberedSpriteSheets(tilvanLogo::kSheets, tilvanLogo::kSheetCount);
        logoAnimation->release();
        if (logoDotAnimation != nullptr)
            logoDotAnimation->release();
    }
}

// The second argument is ignored. The step is stored ahead of the base init, so an override
// reached from there already sees the right one.
bool TutorialSceneP::init(int startStep, bool)
{
    LocManager* loc = LocManager::getInstance();
    // A plain substring search: a text shorter than the marker never holds it.
    logoFirst = loc->getText(TextKeys::tut_0_welcomeTo, "").find(tutorialp::kLogoMarker) != std::string::npos;
    stepIndex = startStep;
    variant = startStep;
    const nlohmann::json config = {{"numberOfTypes", 3}, {"startingMoveNumber", 3}, {"fourInARowEnabled", false}};
    if (!BaseGameScene::init(config))
        return false;
    if (startStep == 0)
        holdIntroSheetsAhead();
    if (startStep == 0 && _gridTouchManager != nullptr) {
        _gridTouchManager->clearRow(0);
        // One key handler serves two moments: in intro state 2 it wakes the snake, and while the
        // game-over shade is up it restarts the board.
        _gridTouchManager->setOnAnyKey([this] {
            if (introState == 2)
                doWakeUpSnake();
            if (_gameOverShade != nullptr)
                restart();
        });
    }

    _tapToContinueText = loc->getText(TextKeys::game_tapToRetry, "");
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    _promptColour = getSkinBackgroundColor(skin);
    _promptZOrder = zOrder::gamePrompt;
    _promptHeightFactor = kPromptHeightFactor;
    // The type numbers must be settled before the colours are looked up from them. Other skins
    // keep the header's defaults, 0 for the accent and 2 for the backdrop.
    if (skin == SkinType::tilvan5)
        accentTileTypeA = 3;
    else if (skin == SkinType::tilvan3)
        backdropTileType = 3;
    accentColourA = getSkinTileColor(skin, static_cast<TileType>(accentTileTypeA));
    accentColourB = getSkinTileColor(skin, static_cast<TileType>(accentTileTypeB));
    accentColourC = accentColourA;
    accentColourD = engine::Color3B::WHITE;
    if (skin == SkinType::tilvan5) {
        accentColourC = getSkinTileColor(skin, TileType::square);
        _promptColour = engine::Color3B::WHITE;
    }

    // The texts are taken once, in the language of this moment: a language change rebuilds the
    // scene at the step it was created with.
    auto text = [loc](const char* key) { return loc->getText(key, ""); };
    auto instruction = [&](const char* key) { return wrapInFontColor(text(key), accentColourA); };
    // The rows are indexed by step number, so their order matters and their count must match
    // kStepCount. Row 0 belongs to the intro and carries neither instruction nor praise; steps 1
    // to 4 share one board file.
    steps = {
        {"", boardFile(1), "", engine::Color3B::WHITE},
        {instruction(TextKeys::tut_1_match3), boardFile(2), text(TextKeys::tut_greatJob), accentColourB},
        {instruction(TextKeys::tut_2_clearLockedTile), boardFile(2), text(TextKeys::tut_niceWork), accentColourA},
        {instruction(TextKeys::tut_3_tilesLockInOneDirection), boardFile(2), text(TextKeys::tut_greatJob), accentColourB},
        {instruction(TextKeys::tut_4_tilesOneMove), boardFile(2), text(TextKeys::tut_thatsIt), accentColourA},
    };
    setPowerUpCharge(_powerUpSlots.progress, getPowerUpChargeGoal());
    return true;
}

// The base enters first, then the callbacks and the light matrix are put in place, and only then
// does a step or the intro begin. A scene created at a later step goes straight to that step and
// skips the intro.
void TutorialSceneP::onEnter()
{
    BaseGameScene::onEnter();
    if (_popUpManager != nullptr)
        _popUpManager->setHomeCallback([] {
            // Leaving by the home button counts as having done the tutorial, so the flag is set
            // before the menu replaces the scene.
            GameDataManager::getInstance()->slotSave[SaveKeys::tutorialComplete] = true;
            SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
        });
    // Both prompts are dropped and their pointers cleared before the guides are shown or hidden
    // again, so nothing refers to a prompt belonging to the previous controller type.
    ControllerManager::instance().onTypeChanged = [this](ControllerType) {
        for (ControllerPrompt** prompt : {&controllerPromptA, &controllerPromptB}) {
            if (*prompt != nullptr)
                (*prompt)->removeFromParent(true);
            *prompt = nullptr;
        }
        if (lineGuidesShown)
            showLineGuides();
        else
            hideLineGuides();
    };
    replaceLightMatrix();
    readTutorialCompletedBefore();
    if (stepIndex != 0) {
        startStep(stepIndex);
        return;
    }
    startIntro();
    // The intro may already have been given up for want of its art.
    if (stepIndex == 0) {
        introBusy = true;
        if (_cornerButton != nullptr)
            _cornerButton->setEnabled(false);
    }
}

// A plain matrix that leaves none of its lights out: the intro shows the board one row at a time.
void TutorialSceneP::replaceLightMatrix()
{
    if (_backgroundMatrix == nullptr || _gridClip == nullptr)
        return;
    // The old matrix goes first and the pointer is cleared with it. If the new one fails to
    // initialise, the scene carries on with a null matrix.
    _backgroundMatrix->removeFromParent(true);
    _backgroundMatrix = nullptr;
    auto* matrix = new LightMatrix();
    _backgroundMatrix = engine::autoreleaseIfInitialised(matrix, matrix->init(engine::Rect()));
    if (_backgroundMatrix == nullptr)
        return;
    _gridClip->addChild(matrix, 2);
}

bool TutorialSceneP::slotTutorialComplete() const
{
    // The last argument is the answer for a slot that has no such flag yet.
    return jsonMemberBool(GameDataManager::getInstance()->slotSave, SaveKeys::tutorialComplete, false);
}

// True when one of the three slots has finished the tutorial. The active slot is read from memory
// and the others from their files, stopping at the first hit. With slot 1 active and only slot 2
// finished, slot 0 is loaded, 1 is skipped and 2 gives true.
void TutorialSceneP::readTutorialCompletedBefore()
{
    tutorialCompletedBefore = slotTutorialComplete();
    GameDataManager* data = GameDataManager::getInstance();
    for (int slot = 0; slot < 3 && !tutorialCompletedBefore; ++slot) {
        if (slot == data->activeSlot)
            continue;
        const nlohmann::json other = GameDataManager::loadJsonFromWritablePath(GameDataManager::getSlotFileName(slot));
        tutorialCompletedBefore = jsonMemberBool(other, SaveKeys::tutorialComplete, false);
    }
}
