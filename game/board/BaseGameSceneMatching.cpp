/*
 * Resolves matches for the board scene: the live tiles are copied into a plain ScanGrid,
 * runMatchPasses works on that copy, and its events are replayed on the real tiles as clears,
 * effects, reveals and refill entries. resolveMatches drives this through scanAndClear, then
 * settles the pending tiles, the undo data and the save. When falling is enabled, startFalls plans
 * from a fresh copy, after the scan has marked the cleared tiles. The grid, the refill queue and
 * the pending, sweep and fall lists are shared state that these steps change in turn, so their
 * order matters.
 */
#include "game/board/BaseGameScene.h"

#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/board/BoardGravity.h"
#include "game/board/GridOverlay.h"
#include "game/board/MiddlePopRecord.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileEffectNode.h"

#include <algorithm>
#include <map>

namespace {

constexpr float clearSeconds = 0.25f;
// Half as long again as clearSeconds, so a delay started together with a clear ends 0.125 s after
// it.
constexpr float clearDelaySeconds = 0.375f;
// Fall time grows with distance: a tile dropping 3 rows takes 3 * 0.075 = 0.225 s.
constexpr float fallSecondsPerRow = 0.075f;
constexpr float fallStagger = 0.025f;

// Uses the tile's address as its key on the scan side. The key holds only while that tile lives,
// so a replaced tile needs a new one.
std::uintptr_t identityOf(const ArtifactTile* tile)
{
    return reinterpret_cast<std::uintptr_t>(tile);
}

engine::Color3B tileColour(TileType type)
{
    return getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), type);
}

} // namespace

// Builds a snapshot of the board. Later changes to live tiles do not show in it, so callers make a
// new one whenever they need the current state.
ScanGrid BaseGameScene::makeScanGrid() const
{
    ScanGrid grid(_rows, _columns);
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            ScanTile& cell = grid.at(row, column);
            const ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr) {
                // A cell without a tile is described as empty and already vacated. Its identity 0
                // cannot clash with a real tile, whose address is never null.
                cell.state.type = TileType::empty;
                cell.vacated = true;
                cell.identity = 0;
                continue;
            }
            cell.state = tile->getState();
            cell.clearing = tile->isClearing();
            cell.vacated = tile->isVacated();
            cell.pending = std::find(_pendingTiles.begin(), _pendingTiles.end(), tile) != _pendingTiles.end();
            cell.identity = identityOf(tile);
        }
    // Queue entries go in with the same identities as the cells and in the same order, so the scan
    // side can tell which queued entry belongs to which tile.
    for (const ClearTile& queued : _refillQueue)
        grid.enqueue(ScanCell{identityOf(queued.tile), queued.row, queued.column, queued.direction});
    return grid;
}

void BaseGameScene::playBoardSound(int id)
{
    AudioManager::getInstance()->playSound(id);
}

ClearTile BaseGameScene::clearTileAt(int row, int column, int direction) const
{
    return ClearTile{getTile(row, column), row, column, direction};
}

// Rejects a missing tile, one that is already clearing, and the two fixed types. The type is read
// from side 0.
bool BaseGameScene::isTileClearable(const ArtifactTile* tile) const
{
    if (tile == nullptr || tile->isClearing())
        return false;
    const TileType whole = tile->getTypeOnSide(0);
    return whole != TileType::fixed && whole != TileType::fixedJoining;
}

// Without force, a board already marked as resolved is left alone. That mark is set in
// scanAndClear, so a call made while a tile is held does not set it and a later call can still
// scan.
void BaseGameScene::resolveMatches(bool force, int afterFall)
{
    if (_matchesResolved && !force)
        return;
    // Read before the scan because sweep events add to _pendingTiles, which would make a board
    // with no pending tiles look as if it had some.
    const bool hadPending = !_pendingTiles.empty();
    std::vector<std::vector<ClearTile>> runs;
    // A held tile keeps its line where the finger has it: nothing is scanned until it is let go.
    if (_selectedTile == nullptr)
        runs = scanAndClear(force, afterFall);
    _gameOverCheckRequested = true;
    updateUndoButton();
    // Has to run before the list is emptied below, since it walks _pendingTiles.
    showBlockedPendingTiles();
    if (hadPending) {
        // A snapshot is taken only for pending tiles that led to no clear; a clear drops the undo
        // data in playMatchSounds instead.
        if (runs.empty())
            pushSnapshot();
        _pendingTiles.clear();
    }
    if (runs.empty())
        keepMoveForUndo();
    for (LiftedTile& lifted : _liftedTiles)
        lifted.tile->setZOrderRequest(1, zOrder::tilePop);
    // The save date moves only for an unforced resolve that does not follow a fall, and it is set
    // before saveGameState.
    if (!force && afterFall == 0)
        if (GameDataManager* data = GameDataManager::getInstance())
            data->metadata.setSaveDate(IOSUtilities::getUtcTimestamp());
    saveGameState();
    onMatchesResolved(force, afterFall != 0, hadPending);
}

// Scans a snapshot while the step callbacks apply each result to the live board, then returns the
// cleared runs as lists of live tiles. An empty result means nothing matched.
std::vector<std::vector<ClearTile>> BaseGameScene::scanAndClear(bool force, int afterFall)
{
    resetTilePositions();
    ScanGrid grid = makeScanGrid();
    ScanRules rules;
    rules.numberOfTypes = _numberOfTypes;
    rules.fullClearCheck = isFullClearCheckEnabled();
    rules.lastMoveAxis = _dragAxis;
    MatchPass pass;
    MatchPassSteps steps;
    steps.scanned = [this](int direction, const std::vector<ScanEvent>& found) {
        finishMoveAndCheckForMatch(direction, found);
    };
    // Returns the identity of whatever tile the cell holds after the unsplit, so the scan does not
    // go on with the address of a tile that was replaced.
    steps.unsplit = [this](const SplitTileInfo& half) {
        unsplitTile(half.row, half.column, half.side);
        return identityOf(getTile(half.row, half.column));
    };
    // These cells are queued with the drag axis as their direction, not with the direction of a
    // scan.
    steps.clearedWhole = [this](int row, int column) {
        ArtifactTile* tile = getTile(row, column);
        tile->startClear(clearSeconds);
        queueCellRefill(ClearTile{tile, row, column, _dragAxis});
    };
    runMatchPasses(grid, rules, _random, pass, _matchCounters, steps);
    // Sweeps on tiles that are now clearing are dropped here, before playMatchSounds checks
    // whether any sweep is left.
    std::erase_if(_tileSweeps, [](const TileSweep& sweep) { return sweep.tile->isClearing(); });
    // Taken from the cells once no tile is replaced any more, so every entry names a live tile.
    std::vector<std::vector<ClearTile>> runs;
    for (const ScanRun& run : pass.runs) {
        std::vector<ClearTile>& cells = runs.emplace_back();
        for (const ScanCell& cell : run)
            cells.push_back(clearTileAt(cell.row, cell.column, cell.direction));
    }
    // Comes after the runs are built: falls swap tiles between cells, so looking a run up by row
    // and column afterwards could give the wrong tile.
    if (_dropNewTiles == 1)
        startFalls();
    onClearRuns(runs, 0, afterFall, !force, pass.diagonalUnsplits, pass.straightUnsplits);
    if (!runs.empty())
        playMatchSounds(runs, pass.cross, afterFall);
    _matchesResolved = true;
    // Copied after startFalls, so the copy has the rows and order the queue ends up with once
    // tiles have fallen.
    _resolvedRefillQueue = _refillQueue;
    updateLineIndicators();
    return runs;
}

// Replays one scan's events on the live board in the order they were found. The tile is looked up
// again for every event, because an earlier reveal may have put a different tile in the cell.
void BaseGameScene::finishMoveAndCheckForMatch(int swipeDirection, const std::vector<ScanEvent>& found)
{
    using Kind = ScanEvent::Kind;
    for (const ScanEvent& event : found) {
        ArtifactTile* tile = getTile(event.row, event.column);
        switch (event.kind) {
        case Kind::matched: {
            std::vector<ClearTile> run;
            for (const ScanCell& cell : event.run)
                run.push_back(clearTileAt(cell.row, cell.column, cell.direction));
            onMatched(event.type, run, swipeDirection);
            break;
        }
        case Kind::tileCleared:
            onTileCleared(tile);
            break;
        case Kind::startClear:
            tile->startClear(clearSeconds);
            _clearDelayTimer.restart(clearDelaySeconds);
            break;
        case Kind::queueRefill:
            queueCellRefill(clearTileAt(event.row, event.column, event.direction));
            break;
        case Kind::mysteryMatch:
            if (LeaderboardManager* leaderboard = LeaderboardManager::instance())
                leaderboard->reportAchievement("mysteryMatch", 100, true);
            break;
        case Kind::reveal:
            showReveal(event.row, event.column, event.type);
            break;
        case Kind::crossCell:
            spawnLineClearEffect(event.row, event.column, swipeDirection == 1, 1, tileColour(TileType::cross),
                event.startLayout, -1, false, nullptr);
            break;
        case Kind::lineEffect: {
            // A cross run pops in every case. Otherwise silentAlt never does, and other types need
            // at least one sweep or a true checkAfterRunsCleared. With 2 sweeps that check is not
            // even called.
            const bool pop = event.crossRun ||
                             (event.type != TileType::silentAlt && (event.sweeps > 0 || checkAfterRunsCleared()));
            std::function<void()> onFinished;
            // The record is copied into the callback because the effect finishes later, when the
            // event may be gone.
            if (pop)
                onFinished = [this, record = event.middle] { spawnMiddlePop(record); };
            spawnLineClearEffect(event.row, event.column, swipeDirection == 1, event.length, tileColour(event.type),
                event.startLayout, event.endLayout, false, std::move(onFinished));
            _clearDelayTimer.restart(clearDelaySeconds);
            break;
        }
        case Kind::sweep:
            addClearedTileEffect(tile, swipeDirection == 0, event.row, event.column, event.runRow, event.runColumn,
                event.length, false);
            // A swept tile becomes pending, so the blocked check in resolveMatches covers it too.
            addPendingTile(tile);
            break;
        case Kind::addMove:
            tile->addMove(9, true, true);
            break;
        }
    }
}

// Works out the reveal on a throwaway grid; the live board changes only in showReveal. The null
// check is needed because showReveal uses the cell's tile unchecked.
void BaseGameScene::revealMysteryTile(int row, int column)
{
    if (getTile(row, column) == nullptr)
        return;
    ScanGrid grid = makeScanGrid();
    const RevealOutcome outcome = revealMystery(grid, row, column, _numberOfTypes, _random, _matchCounters);
    showReveal(row, column, outcome.type);
}

// The hit on a mystery tile's cover, and the tile that takes its place once it is off.
void BaseGameScene::showReveal(int row, int column, TileType newType)
{
    ArtifactTile* old = getTile(row, column);
    old->decrementHits();
    // The type none means the hit left the cover on, so the tile stays in its cell.
    if (newType == TileType::none)
        return;
    breakTile(row, column, old->getColor());
    // A reference into the old tile, so that tile must still exist after breakTile and until the
    // new one has been created from these values.
    const TileState& was = old->getState();
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), newType, TileType::none,
        -1, was.specialType, engine::Size(_tileSize, _tileSize), was.number, was.firstBlockedDirection, _unit,
        zOrder::tile, tileCallbacks());
    if (tile == nullptr)
        return;
    placeTile(tile, row, column, false);
    tile->startScaleIn(0.75f);
}

// Every tile with cleared cells below it falls onto the tiles that stay; the cleared tiles
// take the emptied cells at the top of the column, where the refill finds them.
void BaseGameScene::startFalls()
{
    const std::vector<FallPlan> plans = planFalls(makeScanGrid());
    std::map<const ArtifactTile*, int> fallen;
    std::vector<TileFall*> records;
    // All distances are measured before any swap. Both cells of a plan are read from the unchanged
    // grid, so swapping inside this loop would make later plans measure against the wrong tiles.
    for (const FallPlan& plan : plans) {
        ArtifactTile* tile = getTile(plan.fromRow, plan.column);
        const ArtifactTile* below = getTile(plan.toRow, plan.column);
        const float distance = tile->getPosition().y - below->getPosition().y;
        _tileFalls.emplace_back(tile, plan.fromRow, plan.column, plan.toRow, plan.column, plan.belowWasClearing,
            tile->getPosition(), distance, static_cast<float>(plan.rowsFallen()) * fallSecondsPerRow);
        // Keeping pointers is sound because a std::list does not move its elements when more are
        // added. With a vector they could dangle.
        records.push_back(&_tileFalls.back());
        fallen[tile] = plan.rowsFallen();
    }
    // Swaps depend on plan order. With plans 1 to 0 and then 2 to 1 over a cleared tile in row 0,
    // the first swap moves the cleared tile to row 1 and the second carries it on to row 2. The
    // queued refill is carried along at each step.
    for (const FallPlan& plan : plans) {
        std::swap(_grid[plan.fromRow][plan.column], _grid[plan.toRow][plan.column]);
        _grid[plan.fromRow][plan.column]->setVacated(true);
        carryQueuedRefill(_refillQueue, plan);
    }
    // Falls start one after another in plan order: the first at once, the second after 0.025 s,
    // the fifth after 0.1 s.
    for (std::size_t k = 0; k < records.size(); ++k)
        records[k]->startDelay(static_cast<float>(k) * fallStagger);
    // A pair falling apart loses its link once.
    for (TileFall* record : records) {
        ArtifactTile* partner = record->tile->getPartner();
        if (partner == nullptr)
            continue;
        // A pair that fell equally far stays linked. A partner missing from the map did not fall,
        // so the pair splits, as it does when one falls 2 rows and the other 1.
        const auto it = fallen.find(partner);
        if (it != fallen.end() && it->second == record->rowsFallen)
            continue;
        partner->disconnect();
        record->tile->disconnect();
        ++_matchCounters.disconnected;
        playBoardSound(83);
    }
    // std::list's own sort is stable, as the rules' queue sort is.
    _refillQueue.sort(refillsBefore<ClearTile>);
}

// Does more than play sounds: it also shakes the screen after a fall and discards the undo data.
// It is therefore called only when at least one run was cleared.
void BaseGameScene::playMatchSounds(const std::vector<std::vector<ClearTile>>& runs, bool cross, int afterFall)
{
    AudioManager::getInstance()->setMatchCount(static_cast<int>(runs.size()));
    const bool fullLine = std::any_of(runs.begin(), runs.end(),
        [this](const std::vector<ClearTile>& run) { return static_cast<int>(run.size()) == _rows; });
    // One of three base sounds is chosen, with a cross ahead of a full line and a full line ahead
    // of an ordinary match.
    if (cross) {
        playBoardSound(68);
    } else if (fullLine && isFullClearCheckEnabled()) {
        playBoardSound(66);
        if (!_tileSweeps.empty())
            playBoardSound(67);
    } else {
        playBoardSound(61);
    }
    playBoardSound(62);
    IOSUtilities::hapticFeedback(0);
    // A run of 5 or more takes precedence over the sound for several runs, so runs of 5 and 3
    // together play 64 and not 63.
    const bool longRun = std::any_of(
        runs.begin(), runs.end(), [](const std::vector<ClearTile>& run) { return run.size() > 4; });
    if (longRun)
        playBoardSound(64);
    else if (runs.size() >= 2)
        playBoardSound(63);
    if (afterFall != 0)
        shakeScreen(2);
    // A move that cleared something cannot be undone.
    _undoAvailable = false;
    _undoSlides.clear();
    _undoRecords.clear();
}

bool BaseGameScene::isFalling(const ArtifactTile* tile) const
{
    return std::any_of(_tileFalls.begin(), _tileFalls.end(), [tile](const TileFall& fall) { return fall.tile == tile; });
}

// A tile the move left unable to move along a line shows it; a falling one once it lands.
void BaseGameScene::showBlockedPendingTiles()
{
    for (ArtifactTile* tile : _pendingTiles) {
        const bool h = lineCanMove(tile, MoveDirection::row);
        const bool v = lineCanMove(tile, MoveDirection::column);
        if (!(h && v) && !tile->isMarked() && !tile->isClearing()) {
            // The direction names the blocked line: 0 when only the row is stuck, 1 when only the
            // column is, and -1 when both are.
            const int direction = !h && !v ? -1 : (!h ? 0 : 1);
            if (isFalling(tile))
                _deferredBlockedChecks.push_back(tile);
            else
                showTileBlockedEffect(tile, direction);
        }
        tile->refreshSkinState();
    }
}

// Removes the tile from the lists here that hold raw pointers to it, so none of them is left
// pointing at a tile that is going away. A new list of tile pointers needs its own line here.
void BaseGameScene::forgetTile(ArtifactTile* tile)
{
    std::erase(_pendingTiles, tile);
    std::erase_if(_tileSweeps, [tile](const TileSweep& sweep) { return sweep.tile == tile; });
    _tileFalls.remove_if([tile](const TileFall& fall) { return fall.tile == tile; });
    _deferredBlockedChecks.remove(tile);
    releaseLifts(tile);
}
