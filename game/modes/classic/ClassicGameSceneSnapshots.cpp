#include "game/modes/classic/ClassicGameScene.h"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "game/board/PowerUp.h"
#include "game/board/PowerUpRecord.h"
#include "game/data/JsonIntegers.h"
#include "game/data/JsonMembers.h"
#include "game/data/SaveKeys.h"
#include "game/visual/FillRect.h"

// An undo takes back the run with the board: score, level progress, statistics, play time and
// the three boxes. Snapshots live in memory only.
nlohmann::json ClassicGameScene::createSnapshot()
{
    nlohmann::json snapshot = BaseGameScene::createSnapshot();
    writeRunProgress(snapshot);
    snapshot[SaveKeys::undoOkay] = false;
    if (getPowerUpSlot(PowerUpSlots::kMiddle) != nullptr)
        writePowerUpState(snapshot);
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
    readRunProgress(snapshot);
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
    const PowerUpRecord saved = PowerUpRecord::read(snapshot);
    if (getPowerUpSlot(PowerUpSlots::kLeft) != nullptr) {
        for (int i = 0; i < PowerUpSlots::kCount; ++i) {
            _powerUpSlots.slots[static_cast<std::size_t>(i)] = saved.slots[static_cast<std::size_t>(i)];
            syncPowerUpSlot(i);
        }
    }
    _powerUpSlots.goal = saved.goal;
    _powerUpSlots.progress = saved.progress;
    _powerUpSlots.shownFraction = _powerUpSlots.chargeFraction();
}
