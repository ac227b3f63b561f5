// How the tutorial bends the board core: refills from the step board, its game-over rule,
// restarts, power-ups, the corner menu, saving, the mascot and the random tile locks.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/BoardRandom.h"
#include "game/board/GameMode.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/Snake.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/FillUpBarNode.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinInfo.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

constexpr int kTileArrivesSound = 75;

} // namespace

ArtifactTile* TutorialSceneP::createTileForCell(const ClearTile& cell)
{
    const bool fromStepBoard = stepIndex == 0 || (stepIndex == 1 && promptCounter == 0);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    ArtifactTile* old = getTile(cell.row, cell.column);
    if (!fromStepBoard) {
        const TileType oldType = old != nullptr ? old->getTypeOnSide(0) : TileType::empty;
        ArtifactTile* tile = BaseGameScene::createTileForCell(cell);
        if (tile != nullptr && oldType == TileType::empty) {
            tile->resetAnimations();
            animateTileAppearance(tile, false);
            if (stepIndex >= 1)
                AudioManager::getInstance()->playSound(kTileArrivesSound);
        }
        return tile;
    }
    ArtifactTile* tile = nullptr;
    if (old != nullptr && old->isClearing()) {
        // A match emptied the cell: the step board does not put its tile back.
        tile = ArtifactTile::create(skin, TileType::empty, TileType::empty, -1, 0, engine::Size(_tileSize, _tileSize),
            3, MoveDirection::none, _unit, zOrder::tile, tileCallbacks());
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setPosition(engine::Vec2(cellX(cell.column), cellY(cell.row)));
        animateTileIn(tile);
    } else {
        const BoardCell& c = stepBoardCells[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
        tile = ArtifactTile::create(skin, static_cast<TileType>(c.type), static_cast<TileType>(c.splitType),
            c.splitLayout, c.special, engine::Size(_tileSize, _tileSize), c.number,
            static_cast<MoveDirection>(c.blockedDirection), _unit, zOrder::tile, tileCallbacks());
        tile->setAnchorPoint(engine::Vec2(0, 0));
        tile->setPosition(engine::Vec2(cellX(cell.column), cellY(cell.row)));
        animateTileAppearance(tile, _dropNewTiles != 0);
    }
    tile->setZOrderRequest(0, zOrder::tile);
    if (stepIndex >= 1 && tile->getType() != TileType::empty)
        AudioManager::getInstance()->playSound(kTileArrivesSound);
    return tile;
}

bool TutorialSceneP::checkGameOver()
{
    return stepIndex != 0 && !canMoveAnyLine();
}

void TutorialSceneP::restart()
{
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::tutorial(stepIndex, false));
}

bool TutorialSceneP::isBusy()
{
    return BaseGameScene::isBusy() || introBusy || !stepDelayTimer.isDone() || !_tileRewrites.empty();
}

void TutorialSceneP::onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection)
{
    BaseGameScene::onMatched(type, run, swipeDirection);
    ++clearCounter;
    // The snake praises with the last run, before its tiles have gone.
    if (snake != nullptr && isBoardEmptyExcept(run))
        showPraise("");
    useSuperPower();
    lastClearType = static_cast<int>(type);
    if (stepIndex == 0 && introState == 8 && introSnake != nullptr) {
        // The snake turns back upright, the further it stands from upright the longer.
        const float r = introSnake->getRotation();
        introRotationTimer.restart(2.0f * std::fabs(r) / 360.0f);
        introRotationTween = tweeny::from(r).to(0.0f).during(1000).via(tweeny::easing::quadraticOut);
        introState = 9;
        if (hintArrowRow != nullptr) {
            hintArrowRow->removeFromParent(true);
            hintArrowRow = nullptr;
        }
    }
    if (stepIndex == 1)
        setBarTarget(static_cast<float>(clearCounter) / 10.0f);
}

void TutorialSceneP::onGridInitialDropFinish()
{
    boardReady = true;
    beginStep(stepIndex);
}

int TutorialSceneP::getPowerUpChargeGoal()
{
    return kNoPowerUpCharge;
}

void TutorialSceneP::earnPowerUp(PowerUpType type)
{
    if (static_cast<int>(type) == 3)
        type = static_cast<PowerUpType>(randomUInt() % 3u);
    BaseGameScene::earnPowerUp(type);
}

void TutorialSceneP::pushCornerMenu()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushTutorialMenu([this] { restart(); }, tutorialCompletedBefore);
}

engine::Node* TutorialSceneP::createClippingRect(const engine::Rect& rect, const engine::Vec2& origin)
{
    if (stepIndex >= 1)
        return BaseGameScene::createClippingRect(rect, origin);
    // Step 0 shows one row: the board's clipped layers draw everywhere but over grid row 1,
    // with an inset's margin above and below it.
    auto* stencil = engine::DrawNode::create(2.0f);
    stencil->drawSolidRect(engine::Vec2(origin.x, origin.y + _tileSize),
        engine::Vec2(origin.x + rect.size.width, origin.y + 2 * (_tileSize + _unit)), engine::Color4F::WHITE);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    return clip;
}

void TutorialSceneP::createWrapShadow(int direction, int line, int, int)
{
    BaseGameScene::createWrapShadow(direction, line, 0, stepIndex == 0 && direction == 1 ? 3 : 0);
}

void TutorialSceneP::resetControllerFocus()
{
    if (stepIndex != 0)
        BaseGameScene::resetControllerFocus();
}

// While a controller drags a line, the prompts say how to slide it and how to let go; the intro
// row on a remote slides with the joystick alone.
void TutorialSceneP::showLineGuides()
{
    BaseGameScene::showLineGuides();
    if (controllerHints) {
        const bool remote = ControllerManager::instance().isSiriRemote();
        if (remote && stepIndex >= 1) {
            promptSiriSlideTiles("left", 1.0f);
            promptFinishMove("right", 1.0f);
        } else if (remote) {
            promptSiriSlideTilesJoystick("left", 0.0f);
        } else {
            promptSlideTiles("left", 0.0f);
            showControllerPrompt(LocManager::getInstance()->getText(TextKeys::tutController_releaseToFinish, ""), "controllerA",
                "right", 1.0f);
        }
    }
    lineGuidesShown = true;
}

// Back to picking a tile: how to take hold of it and how to move between tiles.
void TutorialSceneP::hideLineGuides()
{
    BaseGameScene::hideLineGuides();
    lineGuidesShown = false;
    if (controllerHints && !ControllerManager::instance().isSiriRemote()) {
        promptHoldToDrag("right", 1.0f);
        promptSelectTile("left", 1.0f);
    }
}

// A board with no line to move: a controller player is shown how to take the last move back.
bool TutorialSceneP::showGameOverOverlay()
{
    const bool shown = BaseGameScene::showGameOverOverlay();
    if (shown && GCGridTouchManager::isControllerActive())
        showControllerPrompt("press to undo", "back", "right", 0.0f);
    return shown;
}

void TutorialSceneP::saveGameState()
{
    BaseGameScene::saveGameState();
    if (_savePending)
        return;
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json* run = data->getTutorialRun();
    (*run)["index"] = stepIndex;
    (*run)["score"] = 0;
    (*run)["clearCounter"] = clearCounter;
    (*run)["movesCompleted"] = _moveCount;
    (*run)["selectedSkin"] = static_cast<int>(LayoutMetrics::getInstance()->getCurrentSkin());
    (*run)["lastClearType"] = lastClearType;
    writeUndoRecord(*run);
    writePowerUpState(*run);
    data->saveRunGrid([this](int row, int column) { return tileSaveRecord(row, column); }, _rows, _columns,
        GameMode::tutorial);
}

// The mascot comes in only when a step or prompt asks for it; the board draws its shadow.
void TutorialSceneP::createSnake()
{
    if (snake != nullptr)
        return;
    snake = addSnakeWithShadow();
    if (snake == nullptr)
        return;
    snakeShadow = dynamic_cast<engine::RenderTexture*>(_snakeBackdrop);
    praiseFadeTween = tweeny::from(1.0f).to(1.0f).during(700).via(tweeny::easing::linear).to(0.0f).during(100).via(
        tweeny::easing::quadraticOut);
    praiseFadeTimer.setIdle(0.85f);
}

void TutorialSceneP::lockRandomTiles(int kind0Count, int kind1Count, int kindMinus1Count, bool highlight)
{
    std::vector<ArtifactTile*> candidates;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column))
                candidates.push_back(tile);
    float delay = 0.125f;
    for (auto [kind, count] : {std::pair{0, kind0Count}, std::pair{1, kind1Count}, std::pair{-1, kindMinus1Count}}) {
        std::mt19937 draws;
        ::reseedRandom(draws);
        // Selection sampling: every set of k tiles is as likely, and the chosen keep grid order.
        int toTake = std::min(std::max(count, 0), static_cast<int>(candidates.size()));
        std::vector<ArtifactTile*> chosen;
        const int total = static_cast<int>(candidates.size());
        for (int walked = 0; walked < total && toTake > 0; ++walked) {
            if (::randomInt(draws, 0, total - walked - 1) < toTake) {
                chosen.push_back(candidates[static_cast<std::size_t>(walked)]);
                --toTake;
            }
        }
        for (ArtifactTile* tile : chosen) {
            std::erase(candidates, tile);
            const TileCell cell = getTileCell(tile);
            if (cell.found)
                queueTileChange(cell.row, cell.column, kind, delay, highlight, true);
            delay += 0.125f;
        }
    }
}
