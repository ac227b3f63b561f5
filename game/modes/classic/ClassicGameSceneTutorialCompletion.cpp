// The win of the guided level: once the board is at rest, the success banner, the rows cleared
// one by one, then, with no pop-up open, the level recorded and its completed card.
#include "game/modes/classic/ClassicGameSceneTutorial.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"
#include "game/visual/VentureGameComplete.h"

namespace {

constexpr int kCompletionEffectZ = 109;
constexpr float kRowClearSeconds = 0.25f;
constexpr float kRowPauseSeconds = 0.125f;
constexpr float kLastRowPauseSeconds = 0.5f;
constexpr int kCompletedCardHomeFlag = 1;

int levelCountOf(int pack)
{
    return VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), pack);
}

} // namespace

void ClassicGameSceneTutorial::updateCompletion(float dt)
{
    if (!complete || completionRecorded)
        return;
    // The last step waits only for the pop-ups, whatever else the board does meanwhile.
    if (sweepRowIndex > _rows && sweepTimer.isDone()) {
        recordCompletion();
        return;
    }
    if (completionWaits())
        return;
    if (completionEffect == nullptr)
        startCompletionEffect();
    if (completionEffect != nullptr) {
        completionEffect->update(dt);
        if (!completionEffect->isFinished())
            return;
    }
    if (!sweepTimer.updateAndCheck(dt))
        return;
    const int row = sweepRowIndex++;
    if (row < _rows) {
        clearRowWithBand(row, kRowClearSeconds);
        shakeScreen(2);
        sweepTimer.restart(row + 1 < _rows ? kRowPauseSeconds : kLastRowPauseSeconds);
        return;
    }
    recordCompletion();
}

bool ClassicGameSceneTutorial::completionWaits() const
{
    const bool rectsPopping =
        std::any_of(fillRects.begin(), fillRects.end(), [](const FillRect* rect) { return !rect->isPopInDone(); });
    return sweepTimer.isDone() || !_tileSweeps.empty() || !_refillQueue.empty() || rectsPopping;
}

void ClassicGameSceneTutorial::startCompletionEffect()
{
    auto* effect = new VentureGameComplete();
    if (effect->init(this, scoreLabel, successLabel, scoreLabelScale)) {
        effect->autorelease();
        addChild(effect, kCompletionEffectZ);
        completionEffect = effect;
    } else {
        // Without the banner the rows still clear and the level still ends.
        delete effect;
    }
    hideLevelControls();
}

// A level already won before keeps its next level as the player left it: replaying an earlier
// level must not lock or reopen a completed one.
void ClassicGameSceneTutorial::recordCompletion()
{
    if (popUpOpen())
        return;
    completionRecorded = true;
    GameDataManager* data = GameDataManager::getInstance();
    data->setVentureStatus(pack, level, 2);
    if (level + 1 < levelCountOf(pack)) {
        int previous = 0, status = 0;
        data->getVentureStatus(pack, level + 1, previous, status);
        if (status == 0)
            data->setVentureStatus(pack, level + 1, 1);
    }
    if (_popUpManager != nullptr)
        _popUpManager->pushVentureCompleted(level + 1, [this] { onVentureCompleted(); }, kCompletedCardHomeFlag);
    // A card that could not be built leaves nothing to press: go on as its button would.
    if (!popUpOpen())
        leaveAfterWin();
}

void ClassicGameSceneTutorial::onVentureCompleted()
{
    if (_popUpManager != nullptr)
        _popUpManager->popPopUp();
    leaveAfterWin();
}

void ClassicGameSceneTutorial::leaveAfterWin()
{
    GameDataManager* data = GameDataManager::getInstance();
    constexpr auto skin = static_cast<SkinType>(kSkinLevel);
    if (level == kSkinLevel && !data->isSkinUnlocked(skin) && _popUpManager != nullptr) {
        data->setSkinUnlocked(skin, true);
        const std::size_t before = _popUpManager->getPopUps().size();
        _popUpManager->pushSkinUnlocked(skin, nullptr, [this] { onSkinUnlockedClosed(skin); }, "");
        if (_popUpManager->getPopUps().size() > before)
            return;
    }
    skinCardAnswered = true;
    const int last = std::max(0, levelCountOf(pack) - 1);
    if (data->slotSave.is_object())
        data->slotSave[SaveKeys::currentVentureEpisode] = std::min(level + 1, last);
    SceneRoutes::replaceWith(SceneRoutes::menu(false, false));
}

void ClassicGameSceneTutorial::onSkinUnlockedClosed(SkinType /*skin*/)
{
    if (skinCardAnswered)
        return;
    leaveAfterWin();
}
