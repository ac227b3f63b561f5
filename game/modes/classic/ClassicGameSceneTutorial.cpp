/*
 * Sets up the guided level on top of the classic scene and applies its own rules. createScene
 * builds the layer, and init starts a new classic run and adds the hidden message label. From then
 * on onMatched watches for the first run of crosses, which sets complete and starts sweepTimer;
 * update then carries the win and the loss reveal forward frame by frame. The overrides call the
 * classic version and adjust its result, so the order around those calls matters.
 */
#include "game/modes/classic/ClassicGameSceneTutorial.h"

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"

namespace {

constexpr int kSuccessLabelZ = 1001;
constexpr float kFirstSweepSeconds = 0.25f;

} // namespace

// A layer whose init fails is deleted by hand, which is why autorelease comes after that branch:
// an object already handed to the pool must not be deleted as well.
engine::Scene* ClassicGameSceneTutorial::createScene(int pack, int level)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new ClassicGameSceneTutorial();
    if (!layer->init(pack, level)) {
        delete layer;
        return scene;
    }
    layer->autorelease();
    scene->addChild(layer);
    return scene;
}

ClassicGameSceneTutorial::~ClassicGameSceneTutorial() = default;

bool ClassicGameSceneTutorial::init(int packIndex, int levelIndex)
{
    pack = packIndex;
    level = levelIndex;
    const nlohmann::json config = {{SaveKeys::newGame, true}, {SaveKeys::fromTutorial, false}};
    if (!ClassicGameScene::init(GameMode::classic, config))
        return false;
    if (_popUpManager != nullptr)
        _popUpManager->levelSelectCallback = [this] { showPackSelect(); };
    // Done until the win starts it.
    sweepTimer.setIdle(kFirstSweepSeconds);
    // Comes after the base init because it reads scoreLabel; without a score label no message is
    // made and successLabel stays null.
    createSuccessLabel();
    return true;
}

// The message the win and the loss share, under the score: half the score's size, faint, hidden.
void ClassicGameSceneTutorial::createSuccessLabel()
{
    if (scoreLabel == nullptr)
        return;
    // Dividing by kMessageBaseScale cancels the scale set further down. For a score size of 60 the
    // font is 30 / 0.6667 = 45, which the base scale brings back to 30 and the first successScale
    // of 0.75 to 22.5.
    successLabel = engine::Label::createWithTTF("0", "Ubuntu-Bold.ttf", scoreFontSize * 0.5f / kMessageBaseScale,
        engine::Size::ZERO, engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    if (successLabel == nullptr)
        return;
    addChild(successLabel, kSuccessLabelZ);
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    // Measured before the label is scaled, so the base scale is applied by hand.
    const float height = successLabel->getContentSize().height * kMessageBaseScale;
    successLabel->setPosition(
        engine::Vec2(window.width / 2, scoreLabel->getPositionY() - 0.5f * height - 0.5f * scoreFontSize));
    successLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    successLabel->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    successLabel->setVerticalAlignment(engine::TextVAlignment::CENTER);
    successLabel->setColor(engine::Color3B::BLACK);
    successLabel->setOpacity(127);
    successLabel->setScale(kMessageBaseScale * successScale);
    // The starting 0.75 has served its purpose in the scale above; from here on the factor is 1.
    successScale = 1.0f;
    successLabel->setString("success");
    successLabel->setVisible(false);
}

// Set after the base call, so the shorter level stands whatever length the classic defaults chose.
void ClassicGameSceneTutorial::setUpNewRunDefaults()
{
    ClassicGameScene::setUpNewRunDefaults();
    clearsToNextSpecial = kMatchesPerLevel;
}

int ClassicGameSceneTutorial::getPowerUpChargeGoal()
{
    return kPowerUpChargeGoal;
}

// The classic onMatched stores the matched type and then calls this override, so the type has to
// be pinned here, before the base picks the background.
void ClassicGameSceneTutorial::applyClearTypeBackground()
{
    lastClearType = TileType::cross;
    ClassicGameScene::applyClearTypeBackground();
}

// The base runs first, so the classic level completion has happened by the time complete is set.
// The test on complete lets one run of crosses start the sweep; a later one would restart its
// timer. Progress is zeroed last because the base has just added this run's charge.
void ClassicGameSceneTutorial::onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection)
{
    ClassicGameScene::onMatched(type, run, swipeDirection);
    lastClearType = TileType::cross;
    if (type != TileType::cross || complete)
        return;
    complete = true;
    sweepTimer.reset();
    _powerUpSlots.progress = 0;
}

void ClassicGameSceneTutorial::update(float dt)
{
    ClassicGameScene::update(dt);
    updateCompletion(dt);
    retryReveal.update(dt);
}

bool ClassicGameSceneTutorial::isBusy()
{
    return ClassicGameScene::isBusy() || complete;
}

// Keeps the result of replaceWith, so repeated presses are ignored once the change of scene has
// begun, while a failed one can be tried again.
void ClassicGameSceneTutorial::restart()
{
    if (!_restartStarted)
        _restartStarted = SceneRoutes::replaceWith(SceneRoutes::classicTutorialLevel(pack, level));
}

// An open pop-up blocks the corner button, so a second level menu is not stacked on it.
void ClassicGameSceneTutorial::cornerPressed()
{
    if (_popUpManager != nullptr && !_popUpManager->hasPopUps())
        pushGameOverPopUp();
}

// The level menu in place of the results: home, options, the level row and retry.
void ClassicGameSceneTutorial::pushGameOverPopUp()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushLevelMenu([this] { restart(); });
}

void ClassicGameSceneTutorial::showPackSelect()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushPackSelect(false);
}
