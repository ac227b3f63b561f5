// The tutorial's frame loop: beginning and re-announcing steps, the mascot's comings and
// goings, the praise line, the change of step on a cleared board, and the finale that hands
// over to the classic game.
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/app/WindowPixels.h"
#include "game/modes/tutorial/TutorialScenePShortcuts.h"

#include "engine/content/Sprite.h"
#include "engine/core/Action.h"
#include "engine/core/Director.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/data/TileSaveRecord.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/Snake.h"
#include "game/ui/ControllerPrompt.h"
#include "game/ui/FillUpBarNode.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

#include <cmath>

namespace {

// A missing action counts as done, so waiting on the logo cannot hold up the finale when its
// animation was not made.
bool actionDone(const engine::Action* action)
{
    return action == nullptr || action->isDone();
}

} // namespace

// Turns a share of the band above the grid into a scene height: 0 is the grid's top edge and 1 the
// band's. With the grid's origin at 100, its height 800 and a band of 300, a fraction of 0.5 gives
// 1050.
float TutorialSceneP::bandY(float fraction) const
{
    return _gridOrigin.y + _gridRect.size.height + fraction * _topBandHeight;
}

float TutorialSceneP::bandCentreX() const
{
    return _gridOrigin.x + _gridRect.size.width / 2;
}

void TutorialSceneP::update(float dt)
{
    // Once the finale has begun the mascot stays for the closing words and leaves after them.
    if (stepIndex == kLastStep && snakeMayLeave && !finaleStarted && snake != nullptr &&
        snake->getState() == Snake::kIdle && _prompt != nullptr && _prompt->isVisible())
        snake->slideOutToTop();
    // A step waiting to begin needs the mascot gone; one standing idle would never leave.
    if (stepRequest && stepIndex > lastBegunStep && lastBegunStep >= 1 && snake != nullptr &&
        snake->getState() == Snake::kIdle)
        snake->slideOutToTop();
    // A requested step waits until the mascot is hidden, the board is ready and the refill queue
    // is empty. A snake that was not created counts as hidden, or the request would wait for ever.
    const bool snakeHidden = snake == nullptr || snake->getState() == Snake::kHidden;
    // States 0 and 13 do not count as running, so a step may begin in them even while the intro's
    // sprite exists.
    const bool introRunning = introSnake != nullptr && introState != 0 && introState != 13;
    if (snakeHidden && stepRequest && !introRunning && boardReady && _refillQueue.empty())
        completeTutorialStep();
    // Repeated each frame because other steps turn these nodes visible again, as
    // completeTutorialStep just above does with the prompt.
    if (GameDataManager::getInstance()->isDebugUiHidden()) {
        for (engine::Node* node : {static_cast<engine::Node*>(welcomeText), static_cast<engine::Node*>(_prompt),
                 static_cast<engine::Node*>(praiseNode), static_cast<engine::Node*>(controllerPromptA),
                 static_cast<engine::Node*>(controllerPromptB), static_cast<engine::Node*>(_cornerButton),
                 static_cast<engine::Node*>(_undoButton)})
            if (node != nullptr)
                node->setVisible(false);
    }
    // When the intro holds the frame, the base update, the timers, the finale and the hand-over
    // check are all skipped.
    if (!updateIntro(dt))
        return;
    BaseGameScene::update(dt);
    // Read after the base update has run. A snake standing idle is busy too, which keeps
    // readyToHandOver waiting until it has left.
    snakeBusy = snake != nullptr && snake->getState() != Snake::kHidden;
    if (!stepDelayTimer.isDone())
        stepDelayTimer.update(dt);
    if (hintArrowRow != nullptr && _selectedTile != nullptr && _selectedRow == 1 && _movingLineLayer != nullptr) {
        // The drag as a share of one full turn of the row. With a grid 648 wide and a unit of 4, a
        // layer at x 160 gives 160 / 640 = 0.25, so the arrows move by a quarter of the window's
        // width.
        const float u = _movingLineLayer->getPosition().x / (_gridRect.size.width - 2 * _unit);
        hintArrowRow->setPosition(arrowBasePosition + engine::Vec2(windowPixels().width * u, 0));
        // The coiled snake turns with the row the player drags, within one turn either way.
        if (introState == 8 && introSnake != nullptr) {
            // The angle is brought within -360 to 360 by shifting it a whole turn, which leaves
            // the pose unchanged: 450 becomes 90, and -90 becomes 270.
            const float a = introSnakeRotation + 360.0f * u;
            introSnake->setRotation(a >= 0 ? std::fmod(a, 720.0f) - 360.0f : std::fmod(a, 720.0f) + 360.0f);
        }
    }
    if (!wipeTimer.isDone()) {
        wipeTimer.update(dt);
        if (wipeTimer.isDone())
            buildWipe();
    }
    stepFinale();
    // Checked after stepFinale, and guarded by finished so that the scene is replaced once.
    if (!finished && readyToHandOver())
        finishTutorial();
    stepPraiseFade(dt);
    if (progressBar != nullptr)
        progressBar->update(dt);
}

// The logo and the closing prompt, in the order the language asks for.
void TutorialSceneP::stepFinale()
{
    // Runs each frame and does nothing until the logo's sprite exists. The finale without a logo
    // starts its wipe in completeTutorialStep instead.
    if (finished || !finaleStarted || logoSprite == nullptr || wipeDone)
        return;
    // Here the words come first: the logo waits for a visible prompt, and its own hidden state is
    // what lets this branch run.
    if (!logoFirst) {
        if (!logoSprite->isVisible() && _prompt != nullptr && _prompt->isVisible()) {
            playLogo();
            wipeTimer.reset();
        }
    } else if (actionDone(logoAnimation) && !enjoyShown) {
        // showEnjoyPrompt sets enjoyShown, which keeps this branch from running again and
        // restarting the wipe's countdown on later frames.
        showEnjoyPrompt();
        wipeTimer.reset();
    }
}

bool TutorialSceneP::readyToHandOver() const
{
    if (!finaleStarted || snakeBusy || stepIndex != kLastStep || !_refillQueue.empty() || !_refillDoneTimer.isDone())
        return false;
    // Only a drag in progress holds the hand-over back: the board keeps the last drag's offset
    // after the release, and a player who stops touching would wait for ever.
    const bool dragShort = _selectedTile == nullptr || _dragDelta.length() < _dragThreshold || !_matchesResolved;
    // An attached line with tiles still in it also counts as a drag, even when no tile is
    // selected.
    const bool dragEmpty = _movingLineLayer == nullptr || _movingLineLayer->getChildCount() == 0;
    const bool praiseDone = praiseNode == nullptr || praiseFadeTimer.isDone();
    // The timer alone is not enough: it rests as done before the wipe is asked for, and it runs
    // out when the band starts moving. wipeDone marks the end of the wipe itself.
    return dragShort && dragEmpty && praiseDone && actionDone(logoAnimation) && wipeTimer.isDone() && wipeDone;
}

void TutorialSceneP::stepPraiseFade(float dt)
{
    if (praiseNode == nullptr || !praiseNode->isVisible() || praiseFadeTimer.isDone())
        return;
    praiseFadeTimer.update(dt);
    const float value = seekTween(praiseFadeTween, praiseFadeTimer.getProgress());
    // The tween's value is a share of full opacity; 0.5 gives 127, since the cast drops the
    // fraction.
    praiseNode->setOpacity(static_cast<std::uint8_t>(255.0f * value));
}

// Answers a step request in one of three ways: it begins a step not yet begun, starts the finale,
// or has the mascot speak a prompt it has not spoken yet.
void TutorialSceneP::completeTutorialStep()
{
    // Cleared before anything else, so a request raised by the calls below is kept for a later
    // frame.
    stepRequest = false;
    if (stepIndex >= 1 && _prompt != nullptr)
        _prompt->setVisible(true);
    // lastBegunStep starts at -1, so step 0 passes as well; with step 1 begun, a stepIndex of 2
    // begins step 2.
    if (stepIndex > lastBegunStep) {
        beginStep(stepIndex);
        return;
    }
    // A reached goal has had its words; the mascot leaves after them and is not called back.
    if (stepIndex < 1 || promptCounter == lastSpokenPromptCounter || stepGoalReached)
        return;
    if (stepIndex == kLastStep && shownPrompts.value(TextKeys::tut_4_finish, false)) {
        // The mascot must be called before finaleStarted is set, because showSnake returns early
        // once it is.
        showSnake();
        finaleStarted = true;
        // The lessons' goals are met: the full bar makes way for the logo and the closing words.
        if (progressBar != nullptr)
            progressBar->disappear(nullptr);
        if (logoSprite == nullptr)
            createTilvanLogo();
        if (logoSprite == nullptr) {
            // Without the logo's art the closing words and the wipe still run, so the player is
            // handed over instead of waiting for a logo that never comes.
            showEnjoyPrompt();
            // stepFinale does nothing without a logo sprite, so the wipe's countdown has to be
            // started here.
            wipeTimer.reset();
        } else {
            // resource-frame: tilvan-logo-anim-000.png tilvan-logo-dot-anim-000.png
            logoSprite->setSpriteFrameByName("tilvan-logo-anim-000.png");
            // The first frame is set but kept hidden; stepFinale takes a hidden logo as one still
            // to be played.
            logoSprite->setVisible(false);
            if (logoDotSprite != nullptr) {
                logoDotSprite->setSpriteFrameByName("tilvan-logo-dot-anim-000.png");
                logoDotSprite->setVisible(false);
            }
            placeLogo();
            if (logoFirst) {
                // With the logo first, the prompt is emptied and the closing words follow from
                // stepFinale after the animation is done.
                addTimedCall(0.75f, [this] { playLogo(); });
                setPromptText("");
            } else {
                showEnjoyPrompt();
            }
        }
        lastSpokenPromptCounter = promptCounter;
        return;
    }
    // A mascot already out speaks the new prompt and stays; a hidden one is brought in with it.
    if (snake != nullptr && snake->getState() != Snake::kHidden)
        speak(_prompt, false);
    else
        showSnake();
    lastSpokenPromptCounter = promptCounter;
}

// Brings the mascot in with the current prompt, creating it on first use. Nothing happens while it
// is already out or once the finale has begun.
void TutorialSceneP::showSnake()
{
    if (snake == nullptr)
        createSnake();
    if (snake == nullptr || snake->getState() != Snake::kHidden || finaleStarted)
        return;
    const engine::Size window = windowPixels();
    const engine::Size playable = LayoutMetrics::getInstance()->getPlayableSize();
    const float margin = window.width - playable.width;
    float y = 0.0f;
    float r = 0.0f;
    // Any draw but 0 hangs the mascot near the window's top with a random sideways offset; 0
    // places it just above the grid with none.
    if (randomInt(0, 2) != 0) {
        y = window.height - 4 * _unit;
        r = randomFloat(0.0f, snake->getSideOffsetRange());
    } else {
        y = _gridTop + 1.75f * _tileSize;
    }
    const float reach = 0.41f * playable.width + 0.2f * margin;
    // The entry lies the same distance from the centre on either side, and r draws it inwards.
    // With a window of 1000 and a playable width of 900, reach is 369 + 20 = 389, so x is 111 + r
    // or 889 - r.
    const float x = snakeSideToggle ? window.width / 2 - reach + r : window.width / 2 + reach - r;
    // The words go to their usual place before the entry height is worked out with them;
    // placeWords then moves them clear once the mascot has its entry point.
    if (_prompt != nullptr)
        _prompt->setPosition(wordsHome(_prompt));
    y = snakeEntryHeight(engine::Vec2(x, y), snakeSideToggle, _prompt);
    snake->slideInFromTop(engine::Vec2(x, y), snakeSideToggle, _prompt);
    placeWords(_prompt);
    snakeSideToggle = !snakeSideToggle;
    // The old praise makes way for the prompt. Clearing the pointer also matters to showPraise,
    // which makes no new line while one exists.
    if (praiseNode != nullptr) {
        praiseNode->removeFromParent(true);
        praiseNode = nullptr;
    }
}

// Hides the prompt and has the mascot say a praise line, then leave. The prompt is hidden even
// when a praise line already exists and no new one is made.
void TutorialSceneP::showPraise(const std::string& text)
{
    hidePrompt();
    if (praiseNode != nullptr)
        return;
    std::string line = text;
    // An empty text means the running step's own praise from the table, so step 2 takes its
    // tut_niceWork text; a step outside the table falls back to a general one.
    if (line.empty())
        line = stepIndex >= 0 && stepIndex < static_cast<int>(steps.size())
            ? steps[static_cast<std::size_t>(stepIndex)].praise
            : LocManager::getInstance()->getText(TextKeys::tut_greatJob, "");
    praiseNode = createPromptRichText(line, _promptColour, _promptZOrder);
    if (praiseNode == nullptr)
        return;
    addChild(praiseNode, _promptZOrder);
    praiseNode->hideAllLetters();
    praiseNode->setPosition(wordsHome(praiseNode));
    speak(praiseNode, true);
    praiseFadeTimer.reset();
}

void TutorialSceneP::showEnjoyPrompt()
{
    // The logo marker is replaced by nothing, so the sentence appears without it.
    setPromptText(replacePlaceholder(LocManager::getInstance()->getText(TextKeys::tut_4_enjoyTilvan, ""), tutorialp::kLogoMarker, ""));
    enjoyShown = true;
    if (_prompt != nullptr)
        _prompt->setPosition(wordsHome(_prompt));
    speak(_prompt, true);
}

// Makes the band without adding it to the scene. Anchored at its top left corner and scaled to no
// width, it grows rightwards from the window's left edge.
bool TutorialSceneP::createTopBand()
{
    const engine::Size window = windowPixels();
    topBand = RectangleSprite::create(engine::Size(window.width, _topBandHeight - 4 * _unit));
    if (topBand == nullptr)
        return false;
    topBand->setColor(getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(),
        static_cast<TileType>(backdropTileType)));
    topBand->setAnchorPoint(engine::Vec2(0, 1));
    topBand->setPosition(engine::Vec2(0, window.height));
    topBand->setScaleX(0);
    return true;
}

void TutorialSceneP::buildWipe()
{
    // Without a band there is no animation to report its end, so the wipe is declared done at
    // once; otherwise the hand-over would wait for ever.
    if (!createTopBand()) {
        wipeDone = true;
        return;
    }
    topBand->setVisible(false);
    addChild(topBand, _promptZOrder + 1);
    // When the wipe ends, the band is removed and its pointer cleared, the logo and prompt are
    // hidden, and wipeDone then lets readyToHandOver pass.
    animateWipe(topBand, 0, 1, 0.5f, 1.25f, [this] {
        if (topBand != nullptr)
            topBand->removeFromParent(true);
        topBand = nullptr;
        for (engine::Node* node : {static_cast<engine::Node*>(logoSprite), static_cast<engine::Node*>(logoDotSprite),
                 static_cast<engine::Node*>(_prompt)})
            if (node != nullptr)
                node->setVisible(false);
        wipeDone = true;
    }, "");
}

// Ends the scene in one of two ways: a slot that already has the tutorial recorded returns to the
// menu with nothing saved here, while a first completion saves the board and goes on to the
// classic game.
void TutorialSceneP::finishTutorial()
{
    finished = true;
    if (slotTutorialComplete()) {
        SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
        return;
    }
    GameDataManager* data = GameDataManager::getInstance();
    // The board and then the power-up state go into the tutorial's run before the scene is
    // replaced, since both are read from this scene.
    data->saveRunGrid([this](int row, int column) { return tileSaveRecord(row, column); }, _rows, _columns,
        GameMode::tutorial);
    writePowerUpState(*data->getTutorialRun());
    // Set after the check above, which would otherwise send a first completion to the menu.
    data->slotSave[SaveKeys::tutorialComplete] = true;
    RankData::getInstance();
    nlohmann::json config = makeRankGameSettings(static_cast<Rank>(RankData::getSavedRank()), true);
    config["fromTutorial"] = true;
    SceneRoutes::replaceWith(SceneRoutes::classicGame(GameMode::classic, config));
}

// Runs when a refill has landed. An empty board moves the tutorial to its next step; after that,
// the guided steps advance on what the refill left.
void TutorialSceneP::onFillNewTilesComplete()
{
    if (progressBar != nullptr)
        progressBar->animateToTarget();
    if (isBoardEmpty()) {
        // The intro's step is not ended by an empty board here.
        if (stepIndex == 0)
            return;
        // endStep needs the old index and startStep the new one, so the increment has to stay
        // between them.
        endStep(stepIndex);
        ++stepIndex;
        startStep(stepIndex);
        stepDelayTimer.reset();
        stepRequest = true;
    }
    // A praise line on the scene asks for another pass, so the mascot can return with the next
    // prompt.
    if (praiseNode != nullptr)
        stepRequest = true;
    if (!stepBoardApplied)
        return;
    // Once the goal is reached the guided script stops advancing. Steps 1 to 3 are driven from
    // here; step 4 has no branch.
    if (!stepGoalReached) {
        if (stepIndex == 3)
            advanceTutorialVersionB3();
        else if (stepIndex == 2)
            advanceTutorialVersionB2();
        else if (stepIndex == 1)
            advanceTutorialVersionB1();
    }
    updateLineIndicators();
    if (_gridTouchManager != nullptr && GCGridTouchManager::isControllerActive() && _selectedTile == nullptr) {
        // The cursor is put at the grid's centre on the first refill with a controller active;
        // later refills leave it where the player had it.
        if (!controllerCursorPlaced) {
            controllerCursorPlaced = true;
            _gridTouchManager->setClosestLastTouched(
                _gridOrigin + engine::Vec2(_gridRect.size.width / 2, _gridRect.size.height / 2), 0);
        }
        _gridTouchManager->doTouchBegan(false, "", true);
    }
}

// Tells whether the board will be empty once the given run has gone. Tiles are matched by pointer,
// and a missing tile or one already clearing counts as gone.
bool TutorialSceneP::isBoardEmptyExcept(const std::vector<ClearTile>& going) const
{
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            const ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr || tile->isClearing())
                continue;
            const bool isGoing = std::any_of(going.begin(), going.end(),
                [tile](const ClearTile& cell) { return cell.tile == tile; });
            if (!isGoing && tile->getTypeOnSide(0) != TileType::empty)
                return false;
        }
    }
    return true;
}

// Stricter than the check above: a tile still clearing is judged by its type, so the board is not
// empty until that type is.
bool TutorialSceneP::isBoardEmpty() const
{
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getTypeOnSide(0) != TileType::empty)
                return false;
    return true;
}
