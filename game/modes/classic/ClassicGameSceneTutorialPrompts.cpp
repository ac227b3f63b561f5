// The classic run's tutorial: numbered prompts spoken by the mascot the first time a feature
// appears, each arranging what follows it (a delayed step, a count, the end of the tutorial).
#include "game/modes/classic/ClassicGameScene.h"

#include <string>

#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillToggle.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/PathTraceEffect.h"
#include "game/visual/SkinPalette.h"

namespace {

bool within(int step, int first, int last)
{
    return step >= first && step <= last;
}

void countStat(const std::string& name)
{
    GameDataManager::getInstance()->incrementPlayerStat(name);
}

// The undo lesson's first line is the same English text in every language.
const char* const kUndoMovesLeftText = "you still have some moves you can undo";

} // namespace

void ClassicGameScene::deletePathTrace(PathTraceEffect* trace)
{
    delete trace;
}

void ClassicGameScene::showTutorialStep(int step)
{
    if (step == shownTutorialStep)
        return;
    classicTutorialStep = step;
    _promptZOrder = 1001;
    if ((shownTutorialStep == 0 || shownTutorialStep == 1) && step != 1 && _snake == nullptr) {
        if (!within(classicTutorialStep, 1, 8))
            _snakeAtTop = false;
        // The HUD takes its lesson's shape first: the mascot comes to rest clear of what it keeps.
        prepareForTutorial(step);
        createSnake();
        // The snake holds its sheets now, and lets them go when its lesson is over.
        lessonSheetsAhead.releaseAll();
    }
    const engine::Color3B highlight = getPromptColour();
    _promptColour = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
    bool ended = false;
    if (within(step, 2, 56) && !within(step, 35, 39))
        applyTutorialStepTable(step, highlight, ended);
    auto* snake = dynamic_cast<Snake*>(_snake);
    if (snake != nullptr && _prompt != nullptr && !_prompt->isRevealComplete())
        snake->talk(_prompt, ended || snake->getSlideOutAfterTalk());
    levelUpTutorialsCompleted.push_back(step);
    shownTutorialStep = step;
}

// What each step shows and arranges; `ended` reports a step that ends its tutorial.
void ClassicGameScene::applyTutorialStepTable(int step, const engine::Color3B& highlight, bool& ended)
{
    LocManager* loc = LocManager::getInstance();
    const auto prompt = [&](const char* key) { showColouredPrompt(loc->getText(key, ""), highlight); };
    const auto stopWaiting = [this] { pendingTutorialStepTimer.finish(); };
    const auto end = [&] {
        endTutorial();
        ended = true;
    };
    switch (step) {
    case 2: prompt(TextKeys::tut_c1_welcomeBack); break;
    case 3:
        prompt(TextKeys::tut_c1_fillUpLevelUpPhase);
        if (pathTrace == nullptr)
            startPathTrace(highlight);
        break;
    case 4:
        removePathTrace();
        prompt(TextKeys::tut_c1_timeToLevelUp);
        break;
    case 5: prompt(TextKeys::tut_c1_youGotALevelUpTile); break;
    case 6: prompt(TextKeys::tut_c1_fillUpMatchCounter); break;
    case 7: prompt(TextKeys::tut_c1_fillUpAllCounters); break;
    case 8: prompt(TextKeys::tut_c1_match3ToClearLevel); break;
    case 9:
        prompt(TextKeys::tut_c2_almostOutOfMoves);
        waitForTutorialStep(10, pendingTutorialStepTimer.duration);
        countStat(SaveKeys::didGameOverTutorial);
        break;
    case 10:
        prompt(TextKeys::tut_c2_runEndsWhen);
        if (isAnyPowerUpCharged())
            waitForTutorialStep(12, 5.0f);
        break;
    case 11: prompt(TextKeys::tut_c2_runEndsWhen); break;
    case 12:
        prompt(TextKeys::tut_c2_butPowers);
        waitForTutorialStep(14, 5.0f);
        switchPowerUpPulse(true);
        countStat(SaveKeys::didGameOverTutorialWithPowers);
        break;
    case 13:
        showColouredPrompt(kUndoMovesLeftText, highlight);
        ringUndoButton();
        break;
    case 14:
        prompt(TextKeys::tut_c2_usePowers);
        if (isAnyPowerUpCharged())
            switchPowerUpPulse(true);
        else
            waitForTutorialStep(11, 5.0f);
        break;
    case 15:
        prompt(TextKeys::tut_niceWork);
        switchPowerUpPulse(false);
        end();
        break;
    case 16:
        prompt(TextKeys::tut_c5_levelClearedExit);
        stopWaiting();
        switchPowerUpPulse(false);
        end();
        break;
    case 17:
        prompt(TextKeys::tut_c4_powerBlockYouGotOne);
        waitForTutorialStep(18, 5.0f);
        switchPowerUpPulse(true);
        break;
    case 18:
        prompt(TextKeys::tut_c4_powerDragToUse);
        pendingTutorialStep = 20;
        break;
    case 19:
        prompt(TextKeys::tut_greatJob);
        pendingTutorialStepTimer.restart(1.5f);
        break;
    case 20:
        prompt(TextKeys::tut_c4_powerTryAnotherOne);
        pendingTutorialStep = 22;
        grantTutorialPowerUp();
        switchPowerUpPulse(true);
        break;
    case 21:
        prompt(TextKeys::tut_c4_powerDontUseThem);
        waitForTutorialStep(23, 5.0f);
        break;
    case 22:
        prompt(TextKeys::tut_c4_powerMakeMatches);
        waitForTutorialStep(23, 5.0f);
        grantTutorialPowerUp();
        break;
    case 23:
        countStat(SaveKeys::seenPowerTutorial);
        prompt(TextKeys::tut_haveFun);
        stopWaiting();
        end();
        switchPowerUpPulse(false);
        break;
    case 24:
        prompt(TextKeys::tut_c3_youGotASplitTile);
        outlineTiles(getSplitTiles());
        waitForTutorialStep(25, 5.0f);
        _newTileSpecialType = 1;
        break;
    case 25:
        // The line's label takes its new words first: the prompt keeps clear of them.
        if (levelText != nullptr) {
            levelText->setString(loc->getText(TextKeys::tut_c3_splitClearSplitTiles, ""));
            animateNode(levelText, 0.5f, 0.0f, 0.75f, 1.15f, 0.9f, 1.0f, nullptr, nullptr, "");
        }
        prompt(TextKeys::tut_c3_splitFun);
        waitForTutorialStep(26, 5.0f);
        queueFrozenTileRewrites();
        break;
    case 26: prompt(TextKeys::tut_c3_splitExplain); break;
    case 27: prompt(TextKeys::tut_c3_splitExplain2); break;
    case 28:
    case 29:
        prompt(step == 28 ? TextKeys::tut_greatJob : TextKeys::tut_c3_splitOneMore);
        pendingTutorialStepTimer.restart(1.5f);
        break;
    case 30:
        countStat(SaveKeys::seenSplitTutorial);
        prompt(TextKeys::tut_c3_splitExit);
        stopWaiting();
        end();
        _newTileSpecialType = 0;
        queueMoveNumberResets();
        // The line erases and the lesson's own banner follows.
        levelLineEraseTimer.restart(0.5f);
        break;
    case 31:
        prompt(TextKeys::tut_c5_levelCleared);
        waitForTutorialStep(32, 5.0f);
        break;
    case 32:
        prompt(TextKeys::tut_c5_levelClearedOneMore);
        waitForTutorialStep(33, 5.0f);
        break;
    case 33:
        prompt(TextKeys::tut_c5_levelClearedCheckProgress);
        ringRankButton();
        break;
    case 34:
        // The endless ring of the step before stops after its current loop.
        for (AttentionLineEffect* effect : _attentionEffects)
            effect->finishAfterThisLoop();
        prompt(TextKeys::tut_c5_levelClearedExit);
        countStat(SaveKeys::didLevelClearTutorial);
        stopWaiting();
        end();
        break;
    case 40:
        prompt(TextKeys::tut_c6_connectedTile);
        outlineTiles(getConnectedTiles());
        waitForTutorialStep(41, 5.0f);
        break;
    case 41:
        prompt(TextKeys::tut_c6_connectedTileBeCareful);
        stopWaiting();
        break;
    case 42:
        countStat(SaveKeys::seenConnectedTutorial);
        prompt(TextKeys::tut_c5_levelClearedExit);
        stopWaiting();
        end();
        break;
    case 43:
        prompt(TextKeys::tut_c7_mysteryTile);
        outlineTiles(getType7Tiles());
        waitForTutorialStep(44, 5.0f);
        break;
    case 44:
        prompt(TextKeys::tut_c7_mysteryTileDrop);
        stopWaiting();
        break;
    case 45:
        prompt(TextKeys::tut_greatJob);
        countStat("didMysteryTileTutorial");
        stopWaiting();
        end();
        break;
    case 46:
        countStat("didMysteryTileTutorial");
        prompt(TextKeys::tut_c5_levelClearedExit);
        stopWaiting();
        end();
        break;
    case 47:
        prompt(TextKeys::tut_c8_lastRankCongrats);
        waitForTutorialStep(48, 5.0f);
        break;
    case 48:
        prompt(TextKeys::tut_c8_lastRankNoLimits);
        waitForTutorialStep(49, 5.0f);
        break;
    case 49:
        prompt(TextKeys::tut_c8_lastRankNewHeights);
        waitForTutorialStep(50, 5.0f);
        break;
    case 50:
        countStat(SaveKeys::seenGoldRankTutorial);
        prompt(TextKeys::tut_haveFun);
        stopWaiting();
        end();
        break;
    case 51:
        prompt(TextKeys::tut_c9_undoButton);
        waitForTutorialStep(52, 5.0f);
        break;
    case 52:
    case 53:
        prompt(step == 52 ? TextKeys::tut_c9_undoRules : TextKeys::tut_c9_undoNoMatch);
        stopWaiting();
        break;
    case 54:
        prompt(TextKeys::tut_c9_undoPressButton);
        stopWaiting();
        playUndoButtonEffect(10);
        break;
    case 55:
    case 56:
        countStat(SaveKeys::seenUndoTutorial);
        prompt(step == 55 ? TextKeys::tut_niceWork : TextKeys::tut_c9_undoIgnoreFail);
        stopWaiting();
        end();
        break;
    default: break;
    }
}

void ClassicGameScene::waitForTutorialStep(int step, float seconds)
{
    pendingTutorialStep = step;
    pendingTutorialStepTimer.restart(seconds);
}

// The mascot leaves once it is idle.
void ClassicGameScene::endTutorial()
{
    _removeSnakeWhenIdle = true;
    classicTutorialStep = 0;
}

void ClassicGameScene::switchPowerUpPulse(bool on)
{
    _powerUpPulseCycling = on;
    if (on)
        _powerUpPulseTimer.reset();
}

// Before the mascot arrives: the score and, outside the first rank's lessons and the
// level-clear lesson, the ranked HUD make room for the prompt.
void ClassicGameScene::prepareForTutorial(int step)
{
    tutorialStepMatches = 0;
    tutorialMoveCount = 0;
    scoreAsideForLesson = true;
    if (scoreLabel != nullptr && scoreLabel->isVisible()) {
        if (!scorePopIn.isDone() || within(classicTutorialStep, 1, 8))
            scoreLabel->setVisible(false);
        else
            animateOutNode(scoreLabel, 0.25f, 0.0f, scoreLabelScale, [this] { scoreLabel->setVisible(false); }, "");
        if (scorePlusLabel != nullptr)
            scorePlusLabel->setVisible(false);
    }
    if (within(classicTutorialStep, 24, 29)) {
        _newTileSpecialType = 1;
        for (ArtifactTile* tile : getSplitTiles())
            tile->startPulse();
        // The line's label names the lesson's goal from its first step, so the mascot hangs clear
        // of those words.
        if (levelText != nullptr)
            levelText->setString(LocManager::getInstance()->getText(TextKeys::tut_c3_splitClearSplitTiles, ""));
    }
    if (within(classicTutorialStep, 17, 22)) {
        switchPowerUpPulse(true);
        for (int type = 0; type <= 3; ++type)
            tutorialPowerUpTypes.push_back(static_cast<PowerUpType>(type));
    }
    finishAnimationsNamed("rankNode");
    finishAnimationsNamed("rankLevelFills");
    if (within(classicTutorialStep, 1, 8))
        return;
    moveHudAsideForTutorial(step);
}

void ClassicGameScene::moveHudAsideForTutorial(int step)
{
    float share = 0.525f;
    if (!within(step, 31, 33)) {
        share = 0.625f;
        rankHudAsideForLesson = true;
        if (rankButton != nullptr)
            animateOutNode(rankButton, 0.5f, 0.0f, 1.0f, [this] { rankButton->setEnabled(false); }, "");
        if (levelLabel != nullptr)
            animateOutNode(levelLabel, 0.4f, 0.2f, 1.0f, [this] { levelLabel->setVisible(false); }, "");
        for (FillToggle* circle : levelCircles)
            animateOutNode(circle, 0.5f, 0.0f, 1.0f, nullptr, "");
    }
    _promptPosition = engine::Vec2(_gridRect.origin.x + _gridRect.size.width / 2, _gridTop + share * _topBandHeight);
}

// A line from the prompt's left edge down to the level line. The edge is where the words are
// drawn: the mascot may have moved and wrapped them, and a centred line starts inside its box.
void ClassicGameScene::startPathTrace(const engine::Color3B& colour)
{
    pathTraceNode = engine::DrawNode::create(2.0f);
    addChild(pathTraceNode, _promptZOrder);
    const engine::Rect words = getPromptWordsBox();
    const engine::Vec2 edge = words.size.width > 0 ? engine::Vec2(words.getMinX(), _prompt->getPositionY())
                                                   : _promptPosition;
    const float aside = 4.0f * _unit;
    const float lineY = levelLineCentre.y;
    pathTrace.reset(new PathTraceEffect(pathTraceNode,
        {edge, edge - engine::Vec2(aside, 0.0f), engine::Vec2(edge.x - aside, lineY), engine::Vec2(edge.x, lineY)},
        _unit, engine::Color4F(colour, 1.0f), 1.5f, 0.0f, 0.0f));
    pathTrace->holdAfterLine = true;
}

void ClassicGameScene::showTutorialPraise(bool greatRun)
{
    removePathTrace();
    auto* snake = dynamic_cast<Snake*>(_snake);
    if (snake == nullptr || _prompt == nullptr)
        return;
    // A new prompt starts with its letters hidden, so the mascot reads it out.
    showColouredPrompt(LocManager::getInstance()->getText(greatRun ? TextKeys::tut_greatRun : TextKeys::tut_niceWork, ""), getPromptColour());
    snake->talk(_prompt, true);
    _removeSnakeWhenIdle = true;
}

void ClassicGameScene::removePathTrace()
{
    pathTrace.reset();
    if (pathTraceNode != nullptr)
        pathTraceNode->removeFromParent();
    pathTraceNode = nullptr;
}

void ClassicGameScene::ringUndoButton()
{
    if (_undoButton == nullptr || _undoButton->getParent() == nullptr)
        return;
    const engine::Vec2 centre = toSceneSpace(_undoButton->getParent(), _undoButton->getPosition());
    const float inner = _undoButton->getContentSize().width;
    auto* ring = new AttentionLineEffect(8, 5, centre, inner, inner * 1.5f, _unit, 0.75f,
        engine::Color4F(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 1.0f), 0.0f);
    ring->autorelease();
    addChild(ring, zOrder::powerUpsTemp);
    _attentionEffects.push_back(ring);
}

// Endless, until the player presses the rank button or the lesson ends.
void ClassicGameScene::ringRankButton()
{
    if (rankButton == nullptr)
        return;
    const float width = rankButton->getContentSize().width;
    auto* ring = new AttentionLineEffect(8, engine::Size(width + 4.0f * _unit, width + 4.0f * _unit),
        engine::Size(_tileSize, _tileSize), 0, rankButton->getPosition(), _unit, 1.0f,
        engine::Color4F(getSkinForegroundColor(LayoutMetrics::getInstance()->getCurrentSkin()), 1.0f));
    ring->autorelease();
    addChild(ring, zOrder::powerUpsTemp);
    _attentionEffects.push_back(ring);
}

// The split lesson freezes every tile, one after another.
void ClassicGameScene::queueFrozenTileRewrites()
{
    queueEveryTileRewrite(1, 0);
}

// The lesson over, every tile takes the board's starting move number again.
void ClassicGameScene::queueMoveNumberResets()
{
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column))
                tile->setSpecialType(0);
    queueEveryTileRewrite(0, _startingMoveNumber);
}

// Row by row, a tenth of a second apart; split tiles pulse as they change.
void ClassicGameScene::queueEveryTileRewrite(int mode, int number)
{
    float delay = 0.01f;
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            const ArtifactTile* tile = getTile(row, column);
            TileRewrite rewrite;
            rewrite.row = row;
            rewrite.column = column;
            rewrite.mode = mode;
            rewrite.number = number;
            rewrite.pulse = tile != nullptr && tile->getState().splitLayout != -1;
            rewrite.loud = true;
            rewrite.delay.restart(delay);
            queueTileRewrite(rewrite);
            delay += 0.1f;
        }
    }
}

void ClassicGameScene::grantTutorialPowerUp()
{
    PowerUpType type = PowerUpType::square;
    if (!tutorialPowerUpTypes.empty())
        type = tutorialPowerUpTypes[randomUInt() % static_cast<std::uint32_t>(tutorialPowerUpTypes.size())];
    _powerUpSlots.charging = PowerUpSlots::kMiddle;
    grantPowerUp(type);
}

// Run only while the board is idle; a running step keeps a pending one waiting.
void ClassicGameScene::applyTutorialStartRules()
{
    if (tutorialIntroPending) {
        if (classicTutorialStep == 0) {
            tutorialIntroPending = false;
            classicTutorialStep = 9;
            showTutorialStep(9);
        }
        return;
    }
    if (classicTutorialStep != 0)
        return;
    const auto start = [this](int step) {
        classicTutorialStep = step;
        showTutorialStep(step);
    };
    if (splitTutorialPending && !getSplitTiles().empty()) {
        _snakeOnRight = false;
        start(24);
        splitTutorialPending = false;
    } else if (step17Pending) {
        step17Pending = false;
        start(17);
    } else if (step31Pending) {
        step31Pending = false;
        start(31);
    } else if (type7TutorialPending && !getType7Tiles().empty()) {
        _snakeOnRight = false;
        start(43);
        type7TutorialPending = false;
    } else if (connectedTutorialPending && !getConnectedTiles().empty()) {
        _snakeOnRight = false;
        start(40);
        connectedTutorialPending = false;
    }
}

// A waiting step comes when its timer runs out; one whose timer is already out waits for a
// step that restarts it.
void ClassicGameScene::updatePendingTutorialStep(float dt)
{
    if (pendingTutorialStep == 0 || pendingTutorialStepTimer.isDone())
        return;
    pendingTutorialStepTimer.update(dt);
    if (!pendingTutorialStepTimer.isDone())
        return;
    const int step = pendingTutorialStep;
    classicTutorialStep = step;
    pendingTutorialStep = 0;
    showTutorialStep(step);
}

// A touch the board does not take cuts a long wait short, once the prompt has been read.
bool ClassicGameScene::sceneTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (BaseGameScene::sceneTouchBegan(touch, event))
        return true;
    if (_prompt != nullptr && _prompt->isRevealComplete() && pendingTutorialStepTimer.elapsed > 1.5f)
        skipTutorialWait();
    return false;
}

// One second after the opening drop: the power-up lesson is asked for at Bronze III when the
// middle box is charged and the lesson was never seen. A new Bronze III run starts with its
// rank's power in the middle box, so that is where a first-timer has one.
void ClassicGameScene::checkPowerTutorialRequest()
{
    if (step17Pending || within(classicTutorialStep, 17, 22))
        return;
    const bool middleCharged = getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr &&
        _powerUpSlots.slots[PowerUpSlots::kMiddle].charged;
    if (wantsPowerTutorial() && middleCharged)
        step17Pending = true;
}
