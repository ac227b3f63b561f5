#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/content/DrawNode.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/TextPlaceholders.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/Snake.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/GameOverOverlay.h"
#include "game/visual/RectangleSprite.h"

namespace {

// A stored best that is missing or of another kind counts as 0, so the run's value replaces it.
void raiseTo(nlohmann::json& record, const std::string& key, int value)
{
    if (jsonMemberInt(record, key, 0) < value)
        record[key] = value;
}

} // namespace

void ClassicGameScene::endRunReleased()
{
    if (_popUpManager == nullptr)
        return;
    const LocManager* loc = LocManager::getInstance();
    _popUpManager->pushQuestion(LayoutMetrics::getInstance()->getCurrentSkin(), "ui_icon_okay", "ui_icon_cancel",
        loc->getText(TextKeys::menu_endRun, ""), loc->getText(TextKeys::prompt_endRun, ""), loc->getText(TextKeys::button_imSure, ""),
        [this] { onEndRunConfirmed(); }, loc->getText(TextKeys::button_no, ""),
        [this] {
            if (_popUpManager != nullptr)
                _popUpManager->popPopUp();
        },
        false);
}

// Asked by the board's idle frame. A board that locks up while the score display still counts
// or the rect cascade still pops is asked again later, so the end never cuts a reward short.
bool ClassicGameScene::checkGameOver()
{
    if (endRunRequested) {
        endRunRequested = false;
        _gameOverCheckRequested = false;
        return true;
    }
    if (!autoChecksEnabled || (scorePlusLabel != nullptr && scorePlusLabel->isVisible()) || !gainBump.isDone()) {
        _gameOverCheckRequested = true;
        return false;
    }
    const int columns = countShownColumnIndicators();
    const int rows = countShownRowIndicators();
    const bool charged = isAnyPowerUpCharged();
    if (columns == _columns && rows == _rows) {
        if (!charged)
            return true;
        // A locked board with a power-up to spare points at the power-ups instead.
        if (_powerUpPulseTimer.isDone()) {
            _powerUpPulseTimer.reset();
            _powerUpPulseCycling = true;
        }
    } else if (classicTutorialStep == 0) {
        _powerUpPulseCycling = false;
    }
    if (getRunRank() != Rank::BronzeI)
        armGameOverTutorial(columns + rows, charged);
    return false;
}

// A board closing in on the player earns the lesson on locked lines, once, and once more for
// a player with a power-up to spare; a board that opens up again hands the lesson on.
void ClassicGameScene::armGameOverTutorial(int lockedLines, bool charged)
{
    GameDataManager* data = GameDataManager::getInstance();
    const bool firstLesson = data->getPlayerStat(SaveKeys::didGameOverTutorial) < 1;
    const bool powerLesson = data->getPlayerStat(SaveKeys::didGameOverTutorialWithPowers) < 1;
    const bool closingIn = lockedLines >= 7 || ((lockedLines == 5 || lockedLines == 6) && _blockedAttempts > 0) ||
        (lockedLines == 4 && _blockedAttempts >= 5);
    if (!_runEnded && (firstLesson || (powerLesson && charged)) && closingIn) {
        tutorialIntroPending = true;
        return;
    }
    tutorialIntroPending = false;
    if (classicTutorialStep >= 9 && classicTutorialStep <= 15 && lockedLines <= 3)
        showTutorialStep(16);
}

// The run's score is reported, its rank progress stored, and the HUD makes way for the overlay;
// the ended run is saved at once so closing the game now keeps it ended.
bool ClassicGameScene::showGameOverOverlay()
{
    if (!BaseGameScene::showGameOverOverlay())
        return false;
    if (scoreLabel != nullptr) {
        scoreLabel->setString(std::to_string(score));
        fitScoreLabel();
    }
    submitScore(static_cast<float>(score));
    if (gameMode == GameMode::classic && ownsRunRecord())
        RankData::getInstance()->setRankProgress(runRankProgress(levelProgress()));

    const Rank rank = getRunRank();
    const std::string levelCaption = replacePlaceholder(
        LocManager::getInstance()->getText(TextKeys::game_levelX, ""), "[x]", std::to_string(specialsCompleted + 1));
    auto* overlay = new GameOverOverlay();
    if (overlay->init(gameMode, static_cast<TempoMode>(0), scoreLabel, scoreLabelScale, _topBandHeight, 0.0f, levelCaption,
            getRankTitle(rank), _undoButton, _undoAvailable, _topBand, rankButton, levelCirclesNode)) {
        overlay->autorelease();
        addChild(overlay, 109);
        gameOverOverlay = overlay;
    } else {
        delete overlay;
    }
    showTutorialPraise(true);

    _undoSuppressed = !GameDataManager::getInstance()->isDeveloperMode();
    updateUndoButton();
    if (patternSprite != nullptr)
        patternSprite->setVisible(false);

    setFillRectsVisible(false);
    setPowerUpsVisible(false);
    for (engine::Node* node : {static_cast<engine::Node*>(levelLineNode), static_cast<engine::Node*>(levelText),
             static_cast<engine::Node*>(levelLabel)})
        if (node != nullptr)
            node->setVisible(false);
    if (_cornerButton != nullptr) {
        _cornerButton->setVisible(false);
        _cornerButton->setEnabled(false);
    }
    if (rankButton != nullptr)
        rankButton->setScale(0.0f);
    if (levelCirclesNode != nullptr)
        levelCirclesNode->setScale(0.0f);
    ensureUuidAndSave();
    return true;
}

// An undo from the end: the run goes on with its HUD where it was.
void ClassicGameScene::hideGameOverOverlay()
{
    BaseGameScene::hideGameOverOverlay();
    if (gameOverOverlay != nullptr) {
        gameOverOverlay->removeFromParent(true);
        gameOverOverlay = nullptr;
    }
    setFillRectsVisible(true);
    setPowerUpsVisible(true);
    setLevelLineVisible(true);
    if (levelLabel != nullptr)
        levelLabel->setVisible(true);
    refreshFillRects();
    useSuperPower();
    if (_cornerButton != nullptr) {
        _cornerButton->setEnabled(true);
        _cornerButton->setVisible(true);
    }
    if (_undoButton != nullptr)
        _undoButton->setAlpha(0.75f);
    if (scoreLabel != nullptr)
        scoreLabel->setPosition(getTopBannerPosition());
    for (engine::Node* node : {static_cast<engine::Node*>(rankButton), levelCirclesNode}) {
        if (node == nullptr)
            continue;
        node->setPosition(rankPosition);
        node->setScale(1.0f);
    }
}

// The line gives way to the rects in the level's second phase; its text shows only where the
// level counts towards a rank-up.
void ClassicGameScene::setLevelLineVisible(bool show)
{
    if (levelLineNode != nullptr)
        levelLineNode->setVisible(show && !specialReady);
    if (levelText != nullptr)
        levelText->setVisible(show && levelTextAllowed());
}

float ClassicGameScene::runRankProgress(float levelFraction) const
{
    const int levels = RankData::getInstance()->levelsToClear;
    if (levels <= 0)
        return 1.0f;
    const float perLevel = 1.0f / static_cast<float>(levels);
    const float progress = static_cast<float>(specialsCompleted) * perLevel +
        perLevel * std::min(levelFraction, 1.0f) * 0.9f;
    return std::min(1.0f, progress);
}

// The overlay stands still while the mascot talks over it.
void ClassicGameScene::updateGameOverOverlay(float dt)
{
    if (!endedRunChecked) {
        endedRunChecked = true;
        resumeEndedRun();
    }
    if (gameOverOverlay == nullptr)
        return;
    const auto* snake = dynamic_cast<const Snake*>(_snake);
    if (snake == nullptr || snake->getState() == Snake::kHidden)
        gameOverOverlay->update(dt);
}

void ClassicGameScene::resumeEndedRun()
{
    if (newGame || !ownsRunRecord() || (gameMode != GameMode::classic && gameMode != GameMode::casual))
        return;
    GameDataManager* data = GameDataManager::getInstance();
    const nlohmann::json& run = gameMode == GameMode::casual ? *data->getCasualRun() : *data->getClassicRun();
    if (!jsonMemberBool(run, SaveKeys::isGameOver, false))
        return;
    endRunRequested = true;
    _gameOverCheckRequested = true;
}

// A new run in a new scene: the ladder's saved rank (the next one after a rank-up), or the
// casual rank the player picked, keeping a skin chosen meanwhile.
void ClassicGameScene::restart()
{
    if (_restartStarted)
        return;
    recordRankBests();
    ensureUuidAndSave();
    Rank rank = getRunRank();
    if (gameMode == GameMode::casual) {
        if (valueOf(nextCasualRank) != 7)
            rank = nextCasualRank;
    } else if (rankedUp) {
        rank = nextRankInTier(rank);
    } else if (ownsRunRecord()) {
        rank = static_cast<Rank>(RankData::getSavedRank());
    }
    nlohmann::json config = makeRankGameSettings(rank, true);
    config[SaveKeys::changeToSkin] = static_cast<int>(_pendingSkin);
    if (_pendingSkin != LayoutMetrics::getInstance()->getCurrentSkin())
        config[SaveKeys::lastClearType] = static_cast<int>(lastClearType);
    config[SaveKeys::rankedUp] = rankedUp;
    _pendingSkin = kNoPendingSkin;
    _restartStarted = true;
    SceneRoutes::replaceWith(SceneRoutes::classicGame(gameMode, config));
}

// The rank record keeps the best the player reached at the rank; a guided level is not the
// player's run and leaves the records alone.
void ClassicGameScene::recordRankBests()
{
    if (!ownsRunRecord() || (gameMode != GameMode::classic && gameMode != GameMode::casual))
        return;
    GameDataManager* data = GameDataManager::getInstance();
    const Rank rank = getRunRank();
    nlohmann::json* record =
        gameMode == GameMode::classic ? data->getClassicRankRecord(rank) : data->getCasualRankRecord(rank);
    if (record != nullptr && record->is_object()) {
        raiseTo(*record, SaveKeys::highScore, rankHighScore);
        raiseTo(*record, SaveKeys::highestLevelsCleared, specialsCompleted);
        if (specialsCompleted >= jsonMemberInt(*record, SaveKeys::highestLevelsCleared, 0))
            (*record)[SaveKeys::highestLevel] = specialsCompleted + 1;
    }
    if (gameMode == GameMode::classic) {
        nlohmann::json* classic = data->getClassic();
        if (classic != nullptr && classic->is_object())
            raiseTo(*classic, SaveKeys::highScore, rankHighScore);
    }
    data->save();
}

void ClassicGameScene::ensureUuidAndSave()
{
    nlohmann::json& document = GameDataManager::getInstance()->slotSave;
    if (document.is_object() && jsonMemberString(document, SaveKeys::uuid, "error") == "error")
        document[SaveKeys::uuid] = IOSUtilities::createUuidString();
    saveGameState();
}
