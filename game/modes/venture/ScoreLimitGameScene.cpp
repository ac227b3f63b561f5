/*
 * Builds and runs one score-limit level on top of BaseGameScene. createScene() wraps the layer in
 * a scene, and init() reads the target and the two colours from the level's JSON before the base
 * sets up the board, then adds the score display, the progress fill and the power-ups. The episode
 * and level indices, both counted from zero, adjust the charge rules of the first levels. A
 * restart does not reset this object: it replaces the whole scene with a new one built from an
 * adjusted copy of the configuration.
 */
#include "game/modes/venture/ScoreLimitGameScene.h"

#include "engine/scene/Scene.h"
#include "game/app/AudioManager.h"
#include "game/board/PowerUp.h"
#include "game/data/JsonIntegers.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"

#include <nlohmann/json.hpp>

#include <climits>

namespace {

constexpr int kLevelMusic = 133;
constexpr int kDefaultTarget = 100;
constexpr float kTileClockSeconds = 0.375f;
constexpr float kRowClearSeconds = 0.125f;

} // namespace

// The scene is returned even when init() fails, just without the layer. The failed layer is
// deleted directly because autorelease() has not been called on it yet.
engine::Scene* ScoreLimitGameScene::createScene(int episode, int level, const nlohmann::json& levelConfig)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new ScoreLimitGameScene();
    if (layer->init(episode, level, levelConfig)) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

ScoreLimitGameScene::ScoreLimitGameScene() = default;
ScoreLimitGameScene::~ScoreLimitGameScene() = default;

bool ScoreLimitGameScene::init(int episode, int level, const nlohmann::json& levelConfig)
{
    // Stored before the base init, so an override called from there, such as
    // getPowerUpChargeGoal(), already reads this level's numbers.
    _episode = episode;
    _level = level;
    // The target divides the progress and the "scorePct" rules: a target that could never be
    // a goal (0 or less) plays to the usual one instead.
    _targetScore = jsonMemberInt(levelConfig, "scoreToReach", kDefaultTarget);
    if (_targetScore <= 0)
        _targetScore = kDefaultTarget;
    _colourA = jsonMemberInt(levelConfig, "colorA", 0);
    _colourB = jsonMemberInt(levelConfig, "colorB", 0);
    if (!BaseGameScene::init(levelConfig))
        return false;

    // The third level of the first episode starts partly charged: its goal is 17, and 0.65 * 17 =
    // 11.05 is cut to 11.
    _powerUpSlots.goal = getPowerUpChargeGoal();
    if (_episode == 0 && _level == 2)
        _powerUpSlots.progress = static_cast<int>(0.65 * _powerUpSlots.goal);
    createScoreDisplay();
    createProgressFill();
    // Left idle here; the row clearing of a won level starts it with reset().
    _rowClearTimer.setIdle(kRowClearSeconds);
    const bool destroyers = _episode == 0 && _level == 3;
    const PowerUpType given = destroyers ? PowerUpType::destroy : PowerUpType::none;
    createPowerUps(given, given, given, 0, true);
    _tilePulseClock.restart(kTileClockSeconds);
    return true;
}

void ScoreLimitGameScene::onEnter()
{
    BaseGameScene::onEnter();
    AudioManager* audio = AudioManager::getInstance();
    audio->stopSound(kLevelMusic, false);
    audio->playMusic(kLevelMusic);
}

bool ScoreLimitGameScene::isBusy()
{
    // Winning keeps the board busy, and so do crossed tiles that are still waiting to clear.
    return BaseGameScene::isBusy() || _levelWon || !_crossedTiles.empty();
}

void ScoreLimitGameScene::applySkinToTiles(SkinType skin)
{
    BaseGameScene::applySkinToTiles(skin);
    for (int i = 0; i < PowerUpSlots::kCount; ++i)
        if (PowerUp* slot = getPowerUpSlot(i))
            slot->refreshLayout();
}

int ScoreLimitGameScene::getPowerUpChargeGoal()
{
    // A goal of INT_MAX is out of reach in practice, so play does not charge a power-up in the
    // very first level.
    if (_episode == 0 && _level == 0)
        return INT_MAX;
    if (_episode == 0 && _level == 1)
        return 10;
    return 17;
}

void ScoreLimitGameScene::setGridSize()
{
    _rows = 4;
    _columns = 4;
}

void ScoreLimitGameScene::openPackSelect()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushPackSelect(false);
}

void ScoreLimitGameScene::cornerPressed()
{
    // Pressing the corner while a pop-up is open does nothing, so menus do not stack.
    if (!popUpOpen())
        pushGameOverPopUp();
}

void ScoreLimitGameScene::pushGameOverPopUp()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushLevelMenu([this] { restart(); });
}

void ScoreLimitGameScene::restart()
{
    // Works on a copy. Writing a string key into a JSON array or number would throw, so anything
    // but an object is replaced by an empty one first.
    nlohmann::json config = getConfig();
    if (!config.is_object())
        config = nlohmann::json::object();
    config["newGame"] = true;
    config["fromTutorial"] = false;
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::scoreLimitGame(_episode, _level, config));
}
