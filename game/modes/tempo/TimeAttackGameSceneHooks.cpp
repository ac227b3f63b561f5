#include "game/modes/tempo/TimeAttackGameScene.h"
#include "game/modes/tempo/TempoFilterSweep.h"

#include <algorithm>
#include <utility>

#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/ui/PopUpManager.h"

namespace {

constexpr int kPlainKind = 0;
constexpr int kSplitKind = 1;
constexpr int kMysteryKind = 3;
// Below this score the run is not worth ending: the menu offers a restart instead.
constexpr int kEndRunScore = 16;
constexpr float kPopUpFilter = 75.0f;

} // namespace

// ---------------------------------------------------------------------------------------------
// New tiles

// A type the cell's row and column show often comes seldom; the two types that would complete
// a run never come. The tracks with special tiles draw their kind from a shuffled batch.
TimeAttackGameScene::TileChoice TimeAttackGameScene::chooseTempoTile(const ClearTile& cell)
{
    TileType rowType = TileType::none, columnType = TileType::none;
    std::vector<int> pool = refillPoolForCell(cell.row, cell.column, rowType, columnType);
    // With nothing left to draw the tile takes the first type not yet in play.
    const int type = pool.empty() ? _numberOfTypes : pool[randomUInt() % pool.size()];

    int kind = kPlainKind;
    const bool vesk3 = _track == TempoTrackType::vesk3 && _tempoMode != TempoMode::finite;
    const bool quillon1 = _track == TempoTrackType::quillon1 && _tempoMode == TempoMode::infinite;
    if (vesk3 || quillon1) {
        if (_specialTileQueue.empty())
            chooseTempoTileTypes();
        if (!_specialTileQueue.empty()) {
            kind = _specialTileQueue.back();
            _specialTileQueue.pop_back();
        }
    }

    TileChoice choice{static_cast<TileType>(type), TileType::none, -1};
    if (kind == kSplitKind) {
        pool.erase(std::remove(pool.begin(), pool.end(), type), pool.end());
        choice.splitType = pool.empty() ? choice.type : static_cast<TileType>(pool[randomUInt() % pool.size()]);
        choice.layout = randomInt(0, 1) == 1 ? 1 : 0;
    } else if (kind == kMysteryKind && rowType != TileType::mystery && columnType != TileType::mystery) {
        choice.type = TileType::mystery;
    }
    return choice;
}

ArtifactTile* TimeAttackGameScene::createTileForCell(const ClearTile& cell)
{
    const TileChoice choice = chooseTempoTile(cell);
    ArtifactTile* tile =
        createTileAt(cell.row, cell.column, choice.type, choice.splitType, choice.layout, _newTileSpecialType, true);
    if (tile == nullptr)
        return nullptr;
    // Lower down a mystery tile lands on others first: it breaks at its second count-down.
    if (choice.type == TileType::mystery && cell.row < _rows - 1)
        tile->setCoverCount(2);
    if (_track == TempoTrackType::tandril2 && _tempoMode != TempoMode::zen && choice.type == TileType::star)
        tile->setMoveNumber(3, true, false);
    if (tile->getTypeOnSide(0) == _targetType && _tempoTimer.getProgress() >= 0.5f)
        tile->startPulse();
    return tile;
}

void TimeAttackGameScene::chooseTempoTileTypes()
{
    const int level = _levelIndex;
    int specials = 0;
    int kind = kPlainKind;
    int base = 0;
    if (_track == TempoTrackType::quillon1 && _tempoMode == TempoMode::infinite) {
        specials = randomInt(0, 3);
        kind = kSplitKind;
        base = 62 - level;
    } else if (_track == TempoTrackType::vesk3 && _tempoMode == TempoMode::zen && level >= 1) {
        specials = randomInt(2, 3);
        kind = kMysteryKind;
        base = std::max(37 - level, 9);
    } else if (_track == TempoTrackType::vesk3 && _tempoMode == TempoMode::infinite && level >= 2) {
        kind = kMysteryKind;
        if (level <= 5) {
            specials = 1;
            base = 32 - level;
        } else if (level <= 12) {
            specials = 2;
            base = 35 - level;
        } else {
            specials = 3;
            base = std::max(35 - level, 10);
        }
    } else {
        return;
    }
    int plain = base - specials;
    plain += randomInt(0, static_cast<int>(static_cast<float>(plain) * 0.3f));
    if (plain <= 0)
        plain = randomInt(2, 4);
    _specialTileQueue.assign(static_cast<std::size_t>(plain), kPlainKind);
    _specialTileQueue.insert(_specialTileQueue.end(), static_cast<std::size_t>(specials), kind);
    const int count = static_cast<int>(_specialTileQueue.size());
    for (int i = 0; i + 1 < count; ++i) {
        const int j = randomInt(i, count - 1);
        if (j != i)
            std::swap(_specialTileQueue[static_cast<std::size_t>(i)], _specialTileQueue[static_cast<std::size_t>(j)]);
    }
}

// ---------------------------------------------------------------------------------------------
// A broken tile: a quarter of the zone back, a short ramp, and it scores as a run of its own.

void TimeAttackGameScene::onTileBroken(int row, int column)
{
    _tempoTimer.elapsed = std::max(_tempoTimer.elapsed - 0.25f * _tempoTimer.duration, 0.0f);
    if (_moveSlowTimer.isDone()) {
        _moveSlowTimer.restart(0.5f);
    } else {
        _moveSlowTimer.setDuration(_moveSlowTimer.duration + 0.5f);
        _moveSlowTimer.elapsed = 0.0f;
    }
    const std::vector<std::vector<ClearTile>> runs{{ClearTile{getTile(row, column), row, column, -1}}};
    onClearRuns(runs, 0, 1, false, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// The tempo menu, the music's filter and the move sound

void TimeAttackGameScene::cornerPressed()
{
    if (_popUpManager == nullptr || popUpOpen())
        return;
    const LocManager* loc = LocManager::getInstance();
    if (_score < kEndRunScore)
        _popUpManager->pushTempoMenu(loc->getText(TextKeys::menu_restart, ""), [this] { restart(); });
    else
        _popUpManager->pushTempoMenu(loc->getText(TextKeys::menu_endRun, ""), [this] { endRunFromMenu(); });
}

void TimeAttackGameScene::onPopUpStateChanged(bool opened)
{
    BaseGameScene::onPopUpStateChanged(opened);
    if (opened)
        sweepMusicFilter(kPopUpFilter);
    // An ended or ending run keeps the music filtered under its results.
    else if (!_endRequested && !_runEnded && !_completedRunEnding)
        sweepMusicFilter(0.0f);
}

void TimeAttackGameScene::sweepMusicFilter(float target)
{
    _filterSweep = std::make_shared<FilterSweep>(
        FilterSweep{tweeny::from(_filterValue).to(target).during(1000).via(tweeny::easing::quadraticOut)});
    _filterTimer.restart(1.0f);
}

void TimeAttackGameScene::playMoveSound()
{
    AudioManager::getInstance()->playSound(_heartRestorePending ? 130 : 73);
}

bool TimeAttackGameScene::sceneTouchBegan(engine::Touch* touch, engine::Event* event)
{
    if (touch != nullptr && !popUpOpen() && spendTappedHeart(touch->getLocation()))
        return true;
    return BaseGameScene::sceneTouchBegan(touch, event);
}
