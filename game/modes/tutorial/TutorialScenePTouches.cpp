// How the tutorial takes touches: on the intro board only row 1 slides, and only sideways; the
// first touch or key wakes the sleeping snake; a press inside the grid under the game-over
// shade restarts the step.
#include "game/modes/tutorial/TutorialSceneP.h"

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/core/Touch.h"
#include "game/board/GridOverlay.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/visual/RectangleSprite.h"

#include <cmath>

namespace {

// On an opacity scale of 0 to 255, pressed is about 90% and resting about 75%.
constexpr std::uint8_t kShadePressed = 229;
constexpr std::uint8_t kShadeResting = 191;

// True only when all three hold; `controllerHints` is switched on by startStep from step 1.
bool remoteHints(bool controllerHints)
{
    return controllerHints && GCGridTouchManager::isControllerActive() && ControllerManager::instance().isSiriRemote();
}

} // namespace

// From step 1 the base takes the touch as it is. On the intro board a tile outside row 1 is
// ignored, so no drag starts from it.
void TutorialSceneP::tileTouchBegan(ArtifactTile* tile, engine::Touch* touch)
{
    if (remoteHints(controllerHints) && introState != 10) {
        promptStartDragging("right", 1.0f);
        promptSelectTile("left", 1.0f);
    }
    if (stepIndex >= 1) {
        BaseGameScene::tileTouchBegan(tile, touch);
    } else {
        int row = -1;
        int column = -1;
        if (findTile(tile, row, column) && row == 1) {
            BaseGameScene::tileTouchBegan(tile, touch);
            if (hintArrowRow != nullptr) {
                const engine::Vec2 at = hintArrowRow->getPosition();
                const float width = engine::Director::getInstance()->getWinSizeInPixels().width;
                // Takes off whole window widths and keeps the sign: at width 640, x = 1500 becomes
                // 1500 - 2 * 640 = 220, and -900 becomes -260. The hint copies stand one width
                // apart, so the picture looks the same while the offset cannot pile up over many
                // drags.
                arrowBasePosition = engine::Vec2(at.x - std::trunc(at.x / width) * width, at.y);
            }
            if (introSnake != nullptr)
                introSnakeRotation = introSnake->getRotation();
        }
    }
    if (GridOverlay* overlay = getGridOverlay(); overlay != nullptr && !overlay->isHidden())
        overlay->releaseShown();
}

void TutorialSceneP::tileTouchMoved(ArtifactTile* tile, engine::Touch* touch)
{
    // Tested before the base sees this move, so it judges the drag so far; with tiles of 100 the
    // hint comes after more than 50.
    if (remoteHints(controllerHints) && _dragDelta.length() > 0.5f * _tileSize)
        promptFinishMove("right", 1.0f);
    if (stepIndex >= 1) {
        BaseGameScene::tileTouchMoved(tile, touch);
    } else {
        int row = -1;
        int column = -1;
        if (findTile(tile, row, column)) {
            // The limits hold only during the base call: columns are barred, and rows too unless
            // the tile is in row 1. Both go back to true afterwards, before the line indicators
            // are updated, so the limit does not leak into later moves.
            _canMoveColumn = false;
            _canMoveRow = row == 1;
            BaseGameScene::tileTouchMoved(tile, touch);
            _canMoveRow = true;
            _canMoveColumn = true;
            updateLineIndicators();
        }
    }
    if (GridOverlay* overlay = getGridOverlay(); overlay != nullptr && !overlay->isHidden())
        overlay->releaseShown();
}

void TutorialSceneP::tileTouchEnded(ArtifactTile* tile, engine::Touch* touch)
{
    BaseGameScene::tileTouchEnded(tile, touch);
}

bool TutorialSceneP::isInsideGrid(const engine::Vec2& location) const
{
    return _gridRect.containsPoint(location);
}

// Waking comes first, so a touch counts for it wherever it lands. Under the shade, a press inside
// the grid is claimed without telling the base; a fake touch is claimed too but does not darken
// the shade.
bool TutorialSceneP::sceneTouchBegan(engine::Touch* touch, engine::Event* event)
{
    doWakeUpSnake();
    if (_gameOverShade != nullptr && isInsideGrid(touch->getLocation())) {
        if (!touch->isFakeTouch())
            _gameOverShade->setOpacity(kShadePressed);
        return true;
    }
    return BaseGameScene::sceneTouchBegan(touch, event);
}

void TutorialSceneP::sceneTouchMoved(engine::Touch* touch, engine::Event* event)
{
    // The start point decides whether the shade reacts; sliding out of the grid lightens it again,
    // showing that letting go there will not restart.
    if (_gameOverShade != nullptr && isInsideGrid(touch->getStartLocation()) && !touch->isFakeTouch())
        _gameOverShade->setOpacity(isInsideGrid(touch->getLocation()) ? kShadePressed : kShadeResting);
    BaseGameScene::sceneTouchMoved(touch, event);
}

void TutorialSceneP::sceneTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // Both ends of the touch must lie in the grid, so a press can be called off by sliding out.
    // The base is skipped after a restart.
    if (_gameOverShade != nullptr && isInsideGrid(touch->getLocation()) && isInsideGrid(touch->getStartLocation())) {
        restart();
        return;
    }
    BaseGameScene::sceneTouchEnded(touch, event);
}

// Runs only in state 2 and moves on to 3, so further touches during the wake-up do nothing. The
// squash started here ends in wakeUpAfterSquash, which plays the rest.
void TutorialSceneP::doWakeUpSnake()
{
    if (introState != 2)
        return;
    if (tapLabel != nullptr) {
        // Keeps the label's present opacity, so the fade can start from what is on screen and not
        // from full.
        tapOpacity = tapLabel->getOpacity();
        tapFadeOutTimer.reset();
    }
    tapDelayTimer.setIdle(tapDelayTimer.duration);
    if (sleepAnimation != nullptr) {
        // Stopped before the reference is given up, and cleared after, so the snake does not run a
        // freed action and a second release cannot happen.
        if (introSnake != nullptr)
            introSnake->stopAction(sleepAnimation);
        sleepAnimation->release();
        sleepAnimation = nullptr;
    }
    shakeScreen(1);
    const float s = introSnakeScale;
    // The sizes are multiples of the snake's own scale: at 0.5 they are 0.4, 0.55, 0.45 and 0.5,
    // ending at its normal size.
    animateNode(introSnake, 0.25f, 0.0f, 0.8f * s, 1.1f * s, 0.9f * s, s, nullptr, [this] { wakeUpAfterSquash(); }, "");
    introState = 3;
    playBoardSound(9);
}

void TutorialSceneP::wakeUpAfterSquash()
{
    shakeScreen(1);
    runIntroAnimation(wakeUpAnimation);
    // The shadow appears only together with its animation; lacking either, it is left as it was.
    if (introShadow != nullptr && wakeUpShadowAnimation != nullptr) {
        introShadow->runAction(wakeUpShadowAnimation);
        introShadow->setVisible(true);
    }
}
