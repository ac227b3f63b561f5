// The two endings of an explore level: the celebration that records it and opens the next
// level, and the "good try!" overlay over a locked board.
#include "game/modes/venture/ScoreLimitGameScene.h"

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/VentureGameComplete.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

constexpr int kOverlayZ = 1002;
constexpr int kGoodTryZ = 1001;
constexpr std::uint8_t kGoodTryOpacity = 178;
constexpr float kRowTileClearSeconds = 0.25f;
constexpr float kFinalWaitSeconds = 0.5f;
constexpr float kGoalPopSeconds = 0.25f;
// The goal is the second of the failure reveal's labels; the completion pops it the same way.
constexpr int kGoalInReveal = 1;

// Steps 0 to 4 are the banner's; the rows clear before step 5.
enum CompletionStep { celebrating = 0, clearingRows = 4, rowsCleared = 5, finalWait = 6, done = 7 };

} // namespace

// -------------------------------------------------------------------------------------------
// Completion

void ScoreLimitGameScene::onFillNewTilesComplete()
{
    // The win is judged only after the refill, so the move that reaches the target plays out
    // first. A score equal to the target is enough, and _levelWon keeps later refills from
    // starting a second celebration.
    BaseGameScene::onFillNewTilesComplete();
    if (_levelWon || _score < _targetScore)
        return;
    // From here isBusy() reports true.
    _levelWon = true;
    setLevelControlsShown(false);
    _completionStep = celebrating;
    auto* completion = new VentureGameComplete();
    if (!completion->init(this, _scoreLabel, _goalLabel, _labelScale)) {
        delete completion;
        // Without the banner the level still ends: straight to the rows.
        _completionStep = clearingRows;
        _rowClearTimer.reset();
        return;
    }
    completion->autorelease();
    completion->shakeScreen = [this](int) { shakeForCompletion(); };
    addChild(completion, kOverlayZ);
    _completion = completion;
}

void ScoreLimitGameScene::shakeForCompletion()
{
    // The count covers the banner's shakes as well as one for each cleared row.
    ++_completionShakes;
    shakeScreen(2);
}

void ScoreLimitGameScene::updateCompletion(float dt)
{
    // Drives the ending one step at a time: the banner, the rows, a zero-length step, the final
    // wait, then done. It only raises _completionReady; saving and the closing card are left to
    // recordCompletion().
    if (!_levelWon || _completionStep == done)
        return;
    if (_completionStep == celebrating) {
        if (_completion == nullptr)
            return;
        // The stage is read before and after the update to catch the one call in which it goes
        // from 0 to 1, so the goal label pops once.
        const int stage = _completion->getStage();
        _completion->update(dt);
        if (stage == 0 && _completion->getStage() == 1)
            _failReveal.pop(kGoalInReveal, {_goalLabel, _labelScale * _goalScale}, kGoalPopSeconds);
        if (_completion->isFinished()) {
            // Resetting the timer puts 0.125 seconds before the first row too.
            _completionStep = clearingRows;
            _rowClearTimer.reset();
        }
        return;
    }
    if (_completionStep == clearingRows) {
        // One row goes per run of the timer, which clearNextRow() resets while rows remain. Four
        // rows at 0.125 seconds take about half a second.
        if (!_rowClearTimer.isDone() && _rowClearTimer.updateAndCheck(dt))
            clearNextRow();
        return;
    }
    _completionTimer.update(dt);
    if (!_completionTimer.isDone())
        return;
    if (_completionStep == rowsCleared) {
        _completionStep = finalWait;
        _completionTimer.restart(kFinalWaitSeconds);
        return;
    }
    // Reached after the half-second wait. The done step makes further calls return at once, so the
    // flag is raised a single time.
    _completionReady = true;
    _completionStep = done;
}

// The rows go from the bottom up, each in the colour of the tile type of its index.
void ScoreLimitGameScene::clearNextRow()
{
    clearRowWithBand(_rowClearIndex, kRowTileClearSeconds);
    shakeForCompletion();
    ++_rowClearIndex;
    // The index was just raised, so with four rows the values 1 to 3 start another wait and 4 ends
    // the clearing.
    if (_rowClearIndex < _rows) {
        _rowClearTimer.reset();
        return;
    }
    // A step without length, so the last wait starts on the next frame.
    _completionStep = rowsCleared;
    _completionTimer.restart(0.0f);
}

void ScoreLimitGameScene::recordCompletion()
{
    // May be called repeatedly: it does nothing until the ending has played, no tiles are pending
    // and no pop-up is open, and nothing again once the level is recorded.
    if (!_completionReady || _completionRecorded || !_pendingTiles.empty() || popUpOpen())
        return;
    // Set before anything is saved or pushed, so a later call cannot record the level or open the
    // card twice.
    _completionRecorded = true;
    GameDataManager* data = GameDataManager::getInstance();
    data->setVentureStatus(_episode, _level, 2);
    const nlohmann::json& table = VentureEpisodeTable::getInstance();
    int nextEpisode = _episode, nextLevel = _level + 1;
    // Past the end of the episode the next level is the first of the following one. With 10
    // levels, index 9 gives 10, which becomes level 0 of the next episode.
    if (nextLevel >= VentureEpisodeTable::getLevelCount(table, _episode)) {
        nextEpisode = _episode + 1;
        nextLevel = 0;
    }
    // After the last episode of the table there is nothing to open.
    if (nextEpisode < static_cast<int>(table.size())) {
        int previous = 0, status = 0;
        data->getVentureStatus(nextEpisode, nextLevel, previous, status);
        // Only a status of 0 is raised to 1, so replaying a level does not set a completed
        // successor back from 2.
        if (status == 0)
            data->setVentureStatus(nextEpisode, nextLevel, 1);
    }
    pushVentureCompletedPopUp(isFinale() ? 1 : 0);
}

bool ScoreLimitGameScene::isFinale() const
{
    int previous = 0, status = 0;
    // recordCompletion() asks this after saving, and onVentureCompletedClosed() asks again to
    // choose the route. Both must see the same saved pair, so this level's status must not be
    // written in between.
    GameDataManager::getInstance()->getVentureStatus(_episode, _level, previous, status);
    const int lastLevel = VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), 0) - 1;
    return previous != status && _episode == 0 && _level == lastLevel;
}

void ScoreLimitGameScene::pushVentureCompletedPopUp(int finale)
{
    // The card receives the level counted from one, while _level counts from zero.
    if (_popUpManager != nullptr)
        _popUpManager->pushVentureCompleted(_level + 1, [this] { onVentureCompletedClosed(); }, finale);
    // A card that could not be built leaves the player nothing to press: the level goes on
    // to where its button leads.
    if (!popUpOpen())
        onVentureCompletedClosed();
}

void ScoreLimitGameScene::onVentureCompletedClosed()
{
    if (_popUpManager != nullptr)
        _popUpManager->popPopUp();
    // The finale leads to the menu, any other completion to the level selection.
    if (isFinale())
        returnToMenu();
    else
        returnToVentureSelect();
}

void ScoreLimitGameScene::storeCurrentEpisode()
{
    GameDataManager* data = GameDataManager::getInstance();
    // Without an object in the slot there is nothing to write to, and a string key on another JSON
    // type could throw.
    if (!data->slotSave.is_object())
        return;
    const int last = VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), _episode) - 1;
    // The stored value is a level index, the one after this level, held within the episode. With
    // 10 levels, level 3 stores 4 and level 9 stores min(10, 9) = 9; an empty episode gives a last
    // index of -1, which is raised to 0.
    data->slotSave[SaveKeys::currentVentureEpisode] = std::max(0, std::min(_level + 1, last));
}

void ScoreLimitGameScene::returnToMenu()
{
    // Stored before the scene is replaced, while this layer's episode and level are still at hand.
    storeCurrentEpisode();
    SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
}

void ScoreLimitGameScene::returnToVentureSelect()
{
    storeCurrentEpisode();
    SceneRoutes::replaceWith(SceneRoutes::ventureSelect(0, 0, GameMode::explore));
}

// -------------------------------------------------------------------------------------------
// Failure

bool ScoreLimitGameScene::checkGameOver()
{
    // While a gain is still being shown the verdict is put off, and the request flag is set so the
    // check stays due. Otherwise the failure overlay could take over the labels in the middle of
    // their pop.
    if ((_plusLabel != nullptr && _plusLabel->isVisible()) || !_totalPop.isDone()) {
        _gameOverCheckRequested = true;
        return false;
    }
    const PowerUpSlots& slots = getPowerUpSlots();
    const bool charged = std::any_of(slots.slots.begin(), slots.slots.end(),
        [](const PowerUpSlot& slot) { return slot.charged; });
    // The game is lost only when every row and every column shows its indicator, four of each on
    // this board, and no slot holds a charged power-up that could still help.
    return !charged && countShownRowIndicators() == _rows && countShownColumnIndicators() == _columns;
}

bool ScoreLimitGameScene::showGameOverOverlay()
{
    // When the base declines to show its overlay, nothing is built here and the controls stay as
    // they are.
    if (!BaseGameScene::showGameOverOverlay())
        return false;
    setLevelControlsShown(false);
    _overlayNode = engine::Node::create();
    addChild(_overlayNode, kOverlayZ);
    _labelClip = new VentureGameComplete();
    if (_labelClip->init(nullptr, nullptr, nullptr, 1.0f)) {
        _labelClip->autorelease();
        _overlayNode->addChild(_labelClip);
    } else {
        // Without the clip createLabelHighlight() returns null, and the reveal is started without
        // highlights.
        delete _labelClip;
        _labelClip = nullptr;
    }
    if (_goalLabel != nullptr && _scoreLabel != nullptr) {
        _goalLabel->setString(std::to_string(_targetScore) + " to complete");
        _goalScale = 0.75f;
        // The longer text gets three quarters of the usual scale. Text and scale are set before
        // the highlights are made from the labels and before addGoodTryLabel() measures the goal's
        // lower edge.
        _goalLabel->setScale(_labelScale * _goalScale);
        // Both labels are hidden until _failReveal brings them back in turn.
        _goalLabel->setVisible(false);
        _scoreLabel->setVisible(false);
        _scoreHighlight = createLabelHighlight(_scoreLabel);
        _goalHighlight = createLabelHighlight(_goalLabel);
    }
    addGoodTryLabel();
    // The order matters: the goal must stay second, because the completion pops it through the
    // index kGoalInReveal.
    _failReveal.start({LossReveal::Shown{_scoreLabel, _labelScale},
                          LossReveal::Shown{_goalLabel, _labelScale * _goalScale},
                          LossReveal::Shown{_goodTryLabel, 1.0f}},
        _scoreHighlight, _goalHighlight);
    return true;
}

void ScoreLimitGameScene::addGoodTryLabel()
{
    _goodTryLabel = engine::Label::createWithTTF("good try!", "Ubuntu-Bold.ttf", 0.3f * _tileSize, engine::Size::ZERO,
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (_goodTryLabel == nullptr || _goalLabel == nullptr)
        return;
    const engine::Size window = engine::Director::getInstance()->getWinSizeInPixels();
    const float top = window.height - _topBandHeight;
    // Takes 0.625 of the height instead of half, which leaves an eighth of the text height as a
    // gap. With the goal at 1000, a scaled height of 80 and the band's edge at 900, the bottom is
    // 950 and the label is centred at 925.
    const float goalBottom =
        _goalLabel->getPositionY() - 0.625f * _goalLabel->getContentSize().height * _goalLabel->getScaleY();
    _goodTryLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _goodTryLabel->setColor(engine::Color3B::WHITE);
    _goodTryLabel->setPosition(engine::Vec2(window.width / 2, (top + goalBottom) / 2));
    _goodTryLabel->setOpacity(kGoodTryOpacity);
    _goodTryLabel->setVisible(false);
    _overlayNode->addChild(_goodTryLabel, kGoodTryZ);
}

RectangleSprite* ScoreLimitGameScene::createLabelHighlight(engine::Label* label)
{
    return _labelClip != nullptr && label != nullptr ? _labelClip->addRule(label) : nullptr;
}

void ScoreLimitGameScene::hideGameOverOverlay()
{
    BaseGameScene::hideGameOverOverlay();
    // The reveal and its pops stop with the overlay: the nodes they animate go with it.
    _failReveal.stop();
    // The clip, its highlights and the "good try!" label hang below this node, so their pointers
    // are cleared along with it.
    if (_overlayNode != nullptr)
        _overlayNode->removeFromParent();
    _overlayNode = nullptr;
    _labelClip = nullptr;
    _scoreHighlight = nullptr;
    _goalHighlight = nullptr;
    _goodTryLabel = nullptr;
    setLevelControlsShown(true);
    useSuperPower();
    if (_undoButton != nullptr)
        _undoButton->setAlpha(0.75f);
    // Undoes the smaller failure scale, so a later goal pop in updateCompletion() uses the full
    // label size again.
    _goalScale = 1.0f;
    if (_goalLabel != nullptr) {
        _goalLabel->setString(std::to_string(_targetScore));
        _goalLabel->setScale(_labelScale);
        _goalLabel->setVisible(true);
    }
    // The reveal may have been stopped before it reached the score, so the label is shown
    // explicitly.
    if (_scoreLabel != nullptr)
        _scoreLabel->setVisible(true);
}

// The power-ups and the corner menu leave together while an ending covers the board.
void ScoreLimitGameScene::setLevelControlsShown(bool shown)
{
    // hideGameOverOverlay() brings the controls back after a failure; a completion leaves them
    // hidden, since it ends by replacing the scene.
    setPowerUpsVisible(shown);
    if (_cornerButton != nullptr) {
        _cornerButton->setEnabled(shown);
        _cornerButton->setVisible(shown);
    }
}
