#include "game/modes/classic/ClassicGameScene.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/board/PowerUp.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/visual/FillRect.h"

// An undo takes back the run with the board: score, level progress, statistics, play time and
// the three boxes. Snapshots live in memory only.
nlohmann::json ClassicGameScene::createSnapshot()
{
    nlohmann::json snapshot = BaseGameScene::createSnapshot();
    snapshot[SaveKeys::score] = score;
    snapshot[SaveKeys::submittedScore] = submittedScore;
    snapshot[SaveKeys::specialsCompleted] = specialsCompleted;
    snapshot[SaveKeys::clearCounter] = clearCounter;
    snapshot[SaveKeys::clearRectCounter] = clearRectCounter;
    snapshot[SaveKeys::clearsToNextSpecial] = clearsToNextSpecial;
    snapshot[SaveKeys::movesCompleted] = _moveCount;
    snapshot[SaveKeys::timeSeconds] = _playTime;
    snapshot[SaveKeys::runSelectedSkin] = static_cast<int>(LayoutMetrics::getInstance()->getCurrentSkin());
    snapshot[SaveKeys::lastClearType] = static_cast<int>(lastClearType);
    snapshot[SaveKeys::undoOkay] = false;
    if (getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr)
        writePowerUpState(snapshot);
    snapshot[SaveKeys::fourInARowCount] = _fourCount;
    snapshot[SaveKeys::disconnectedCount] = _matchCounters.disconnected;
    snapshot[SaveKeys::uncoveredCount] = _matchCounters.uncovered;
    snapshot[SaveKeys::unsplitCount] = _unsplitCount;
    return snapshot;
}

// Every snapshot taken here holds the run's members; one that lacks them leaves them as they
// are. Restoring always takes the undo away.
void ClassicGameScene::restoreSnapshot(int index)
{
    BaseGameScene::restoreSnapshot(index);
    if (index < 0 || static_cast<std::size_t>(index) >= _gridSnapshots.size())
        return;
    const nlohmann::json& snapshot = _gridSnapshots[static_cast<std::size_t>(index)];
    score = jsonMemberInt(snapshot, SaveKeys::score, score);
    submittedScore = jsonMemberInt(snapshot, SaveKeys::submittedScore, submittedScore);
    specialsCompleted = jsonMemberInt(snapshot, SaveKeys::specialsCompleted, specialsCompleted);
    _moveCount = jsonMemberInt(snapshot, SaveKeys::movesCompleted, _moveCount);
    clearCounter = jsonMemberInt(snapshot, SaveKeys::clearCounter, clearCounter);
    clearRectCounter = jsonMemberInt(snapshot, SaveKeys::clearRectCounter, clearRectCounter);
    clearsToNextSpecial = jsonMemberInt(snapshot, SaveKeys::clearsToNextSpecial, clearsToNextSpecial);
    _playTime = jsonMemberFloat(snapshot, SaveKeys::timeSeconds, _playTime);
    _fourCount = jsonMemberInt(snapshot, SaveKeys::fourInARowCount, _fourCount);
    _matchCounters.disconnected = jsonMemberInt(snapshot, SaveKeys::disconnectedCount, _matchCounters.disconnected);
    _unsplitCount = jsonMemberInt(snapshot, SaveKeys::unsplitCount, _unsplitCount);
    _matchCounters.uncovered = jsonMemberInt(snapshot, SaveKeys::uncoveredCount, _matchCounters.uncovered);
    lastClearType = static_cast<TileType>(jsonMemberInt(snapshot, SaveKeys::lastClearType, static_cast<int>(lastClearType)));
    _undoAvailable = jsonMemberBool(snapshot, SaveKeys::undoOkay, false);
    restoreSnapshotPowerUps(snapshot);
    useSuperPower();
    placeRectLineFill();
    for (FillRect* rect : fillRects) {
        rect->setScale(1.0f);
        rect->setOpacity(255);
    }
}

// A charge goal of 0 (a snapshot of a board without boxes) shows an empty box; the settle that
// follows takes the mode's goal.
void ClassicGameScene::restoreSnapshotPowerUps(const nlohmann::json& snapshot)
{
    if (getPowerUpSlot(PowerUpSlots::kLeft) != nullptr) {
        const std::string* typeKeys[] = {&SaveKeys::powerUpLeftType, &SaveKeys::powerUpMiddleType,
            &SaveKeys::powerUpRightType};
        const std::string* chargedKeys[] = {&SaveKeys::powerUpLeftEnabled, &SaveKeys::powerUpMiddleEnabled,
            &SaveKeys::powerUpRightEnabled};
        const std::string* superKeys[] = {&SaveKeys::powerUpLeftSecond, &SaveKeys::powerUpMiddleSecond,
            &SaveKeys::powerUpRightSecond};
        for (int i = 0; i < PowerUpSlots::kCount; ++i) {
            PowerUpSlot& slot = _powerUpSlots.slots[static_cast<std::size_t>(i)];
            slot.type = static_cast<PowerUpType>(
                jsonMemberInt(snapshot, *typeKeys[i], static_cast<int>(PowerUpType::none)));
            slot.charged = jsonMemberBool(snapshot, *chargedKeys[i], false);
            slot.super = jsonMemberBool(snapshot, *superKeys[i], false);
            syncPowerUpSlot(i);
        }
    }
    _powerUpSlots.goal = std::max(0, jsonMemberInt(snapshot, SaveKeys::powerUpToClearTotal, 0));
    _powerUpSlots.progress = _powerUpSlots.goal > 0 ? std::max(0, jsonMemberInt(snapshot, SaveKeys::powerUpToClear, 0)) : 0;
    _powerUpSlots.shownFraction = _powerUpSlots.chargeFraction();
}
