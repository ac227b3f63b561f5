/*
 * Plays the sweeps that end by giving a tile three moves, and carries out queued tile rewrites. A
 * sweep waits, draws a band from the run towards its tile, draws a trail and then lifts the tile
 * over the board. A lift keeps the grid overlay held until releaseLifts lets it go. Rewrites swap
 * a tile for a new one of the same type and split, and the clear effect that a blocking rewrite
 * adds also holds back the sweeps.
 */
#include "game/board/BaseGameScene.h"

#include "game/app/LayoutMetrics.h"
#include "game/board/GridOverlay.h"
#include "game/board/ZOrder.h"
#include "game/visual/CurveFillEffect.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileBlockedClearNode.h"

#include <cmath>

namespace {

constexpr float sweepWait = 0.25f;
constexpr float sweepSpacing = 0.1f;
constexpr float sweepBand = 0.12f;
constexpr float sweepTrail = 0.32f;
constexpr float sweepShortTrail = 0.12f;
constexpr int sweepBandZ = 1510;

} // namespace

void BaseGameScene::addClearedTileEffect(ArtifactTile* tile, bool alongRows, int row, int column, int runRow,
    int runColumn, int runLength, bool noTrail)
{
    TileSweep sweep;
    sweep.tile = tile;
    // Sweeps start one after another according to how many are already queued: the third waits
    // 0.25 + 2 * 0.1 = 0.45 s.
    sweep.wait.restart(sweepWait + sweepSpacing * static_cast<float>(_tileSweeps.size()));
    sweep.band.restart(sweepBand);
    // A sweep without a trail still runs this timer, with nothing drawn, so its tile is lifted
    // after a shorter pause.
    sweep.trail.restart(noTrail ? sweepShortTrail : sweepTrail);
    sweep.alongRows = alongRows;
    sweep.row = row;
    sweep.column = column;
    sweep.runRow = runRow;
    sweep.runColumn = runColumn;
    sweep.runLength = runLength;
    sweep.noTrail = noTrail;
    _tileSweeps.push_back(std::move(sweep));
    tile->setMarked(true);
}

// Sweeps wait for the run's own clear effect and its pop, then run their phases one after
// another; a finished sweep leaves the frame loop.
void BaseGameScene::stepSweeps(float dt)
{
    if (!_clearEffects.empty())
        return;
    for (std::size_t i = 0; i < _tileSweeps.size();) {
        TileSweep& sweep = _tileSweeps[i];
        // A sweep advances one phase timer per step. The geometry is measured when the wait ends,
        // so it uses the tile's position at that moment and not the one it had when queued.
        if (!sweep.wait.isDone()) {
            sweep.wait.update(dt);
            if (sweep.wait.isDone()) {
                computeSweepGeometry(sweep);
                startSweepBand(sweep);
            }
        } else if (!sweep.band.isDone()) {
            sweep.band.update(dt);
            if (sweep.band.isDone() && !sweep.noTrail)
                startSweepTrail(sweep.geometry);
        } else {
            sweep.trail.update(dt);
            if (sweep.trail.isDone()) {
                // The tile is copied out first because erasing invalidates the sweep reference.
                // The next sweep then slides into this index, which is why the loop continues
                // without advancing.
                ArtifactTile* tile = sweep.tile;
                _tileSweeps.erase(_tileSweeps.begin() + static_cast<std::ptrdiff_t>(i));
                playMoveSound();
                finishSweepAddMove(tile);
                tile->setIndicatorReady(true);
                continue;
            }
        }
        ++i;
    }
}

void BaseGameScene::computeSweepGeometry(TileSweep& sweep)
{
    sweep.geometry = measureSweep(sweep, sweep.tile->getPosition(), _rows, _tileSize, _unit);
    sweep.geometry.colour =
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), sweep.tile->getState().type);
}

// A band in the tile's colour grows from the run's middle towards the tile.
void BaseGameScene::startSweepBand(TileSweep& sweep)
{
    // A tile that is already clearing gets no band, but its sweep keeps running through the timers
    // and is removed in the usual way.
    if (sweep.tile->isClearing())
        return;
    const float t = _tileSize;
    const engine::Vec2 tile = sweep.tile->getPosition();
    const engine::Vec2 trail = sweep.geometry.trailPoint;
    float mx = 0, my = 0, length = 0;
    int direction = 0;
    engine::Size size;
    if (sweep.alongRows) {
        mx = _gridRect.origin.x + t * sweep.runColumn + t * sweep.runLength * 0.5f;
        my = _gridRect.origin.y + t * sweep.runRow + t / 2;
        // In the run's own row the band stops at the tile's near edge. With tiles of 100, a run of
        // three from column 0 has its middle at 150, and a tile at x 400 gives 450 - 150 - 50 =
        // 250. In another row the band stops at the trail point instead.
        length = sweep.row == sweep.runRow ? std::abs(tile.x + t / 2 - mx) - t / 2 : std::abs(trail.x - mx);
        direction = trail.x <= mx ? 1 : 0;
        size = engine::Size(length, 2.5f * _unit);
    } else {
        my = _gridRect.origin.y + t * sweep.runRow + t * sweep.runLength * 0.5f;
        mx = _gridRect.origin.x + t * sweep.runColumn + t / 2;
        // The same measurement along the vertical axis, for a run that lies in a column.
        length = sweep.column == sweep.runColumn ? std::abs(tile.y + t / 2 - my) - t / 2 : std::abs(trail.y - my);
        direction = trail.y <= my ? 3 : 2;
        size = engine::Size(2.5f * _unit, length);
    }
    // The band is given the phase timer's own duration, so its drawing and the start of the trail
    // stay in step.
    auto* band = new CurveFillEffect(direction, size, sweep.geometry.colour, mx, my, sweep.band.duration);
    band->init();
    band->autorelease();
    band->setPosition(engine::Vec2(0, 0));
    band->setAnchorPoint(engine::Vec2(0, 0));
    addEffectNode(band, sweepBandZ);
}

void BaseGameScene::startSweepTrail(const SweepGeometry& geometry)
{
    // Two curves share one geometry and differ in their last flag; the second is placed one step
    // lower in the drawing order.
    for (int variant : {0, 1}) {
        auto* curve = new FourCurveEffectNode(geometry.colour, geometry.distance, !geometry.alongRows, geometry.before,
            geometry.alternate, variant == 1);
        curve->init();
        curve->autorelease();
        curve->setPosition(geometry.trailPoint);
        curve->setScale(geometry.thickness);
        addEffectNode(curve, sweepBandZ - variant);
    }
}

// The tile takes its moves and rises over a backing square in the screen's colour, which hides
// the cell under it, above the dimmed board until the lift is released.
void BaseGameScene::liftTileWithMoves(ArtifactTile* tile, int moves)
{
    // The overlay is retained once per lift, and releaseLifts gives back that one hold.
    if (_gridOverlay != nullptr) {
        _gridOverlay->clear();
        _gridOverlay->retainShown();
    }
    tile->addMove(moves, true, true);
    tile->startScaleIn(_liftReleaseTimer.duration);
    _liftReleaseTimer.reset();
    // The backing is one unit larger than the tile on each side. For a tile of 100 and a unit of 2
    // it is 104 wide and starts 2 to the left of and below the tile.
    RectangleSprite* backing = RectangleSprite::create(engine::Size(_tileSize + 2 * _unit, _tileSize + 2 * _unit));
    if (backing != nullptr) {
        backing->setAnchorPoint(engine::Vec2(0, 0));
        backing->setPosition(tile->getPosition() - engine::Vec2(_unit, _unit));
        backing->setColor(getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
        addChild(backing, zOrder::tilePopUnder);
    }
    // The request is made under number 1, and releaseLifts has to clear it under the same number.
    tile->setZOrderRequest(1, zOrder::tilePop);
    _liftedTiles.push_back(LiftedTile{tile, backing});
}

// Each lift holds the overlay once; letting it go also lowers the tile and takes its square.
void BaseGameScene::releaseLifts(const ArtifactTile* tile)
{
    // A null tile releases all lifts, while any other releases just those of that tile. Erasing
    // returns the next entry, so the iterator moves on by itself.
    for (auto it = _liftedTiles.begin(); it != _liftedTiles.end();) {
        if (tile != nullptr && it->tile != tile) {
            ++it;
            continue;
        }
        if (_gridOverlay != nullptr)
            _gridOverlay->releaseShown();
        it->tile->clearZOrderRequest(1);
        if (it->backing != nullptr)
            it->backing->removeFromParent();
        it = _liftedTiles.erase(it);
    }
}

void BaseGameScene::finishSweepAddMove(ArtifactTile* tile)
{
    // The tile may have begun to clear while its sweep was running, and then it gets neither moves
    // nor a lift.
    if (tile == nullptr || tile->isClearing())
        return;
    liftTileWithMoves(tile, 3);
    // A stronger shake already under way is not replaced by this weaker one.
    if (_shakeLevel <= 2)
        shakeScreen(2);
    updateLineIndicators();
}

// ---------------------------------------------------------------------------------------------
// Queued rewrites

void BaseGameScene::queueTileRewrite(const TileRewrite& rewrite)
{
    _tileRewrites.push_back(std::make_unique<TileRewrite>(rewrite));
}

void BaseGameScene::stepTileRewrites(float dt)
{
    // The delays stand still while refills are queued or tiles are falling, so a rewrite finds its
    // cell after the board has settled.
    if (!_refillQueue.empty() || !_tileFalls.empty())
        return;
    for (std::size_t i = 0; i < _tileRewrites.size();) {
        TileRewrite& rewrite = *_tileRewrites[i];
        rewrite.delay.update(dt);
        if (!rewrite.delay.isDone()) {
            ++i;
            continue;
        }
        // The rewrite is taken out of the queue before it is carried out. It stays alive in this
        // local, and the calls below can change the queue without pulling it away.
        const std::unique_ptr<TileRewrite> done = std::move(_tileRewrites[i]);
        _tileRewrites.erase(_tileRewrites.begin() + static_cast<std::ptrdiff_t>(i));
        // The selected tile may be the one about to be replaced, so the touch is ended while that
        // tile still exists.
        if (_selectedTile != nullptr)
            tileTouchCancelled(_selectedTile, nullptr);
        ArtifactTile* old = getTile(done->row, done->column);
        ArtifactTile* tile = nullptr;
        if (old != nullptr) {
            // Mode 1 wins over the number, and a number below 1 means a blocked tile. A cell with
            // no tile is skipped, though the sound still plays.
            if (done->mode == 1)
                tile = rebuildTileFrozen(old);
            else if (done->number >= 1)
                tile = rebuildTileWithNumber(old, done->number);
            else
                tile = rebuildTileBlocked(old, done->blockKind);
        }
        if (tile != nullptr && done->pulse)
            tile->startPulse();
        if (tile != nullptr && done->lift) {
            outlineTile(tile, done->clearFirst);
            if (GridOverlay* overlay = getGridOverlay())
                overlay->retainShown();
        }
        playBoardSound(done->loud ? 125 : 76);
    }
}

ArtifactTile* BaseGameScene::rebuildTile(ArtifactTile* tile, int specialType, int number, MoveDirection blocked)
{
    int row = -1, column = -1;
    if (tile == nullptr || !findCell(tile, row, column))
        return nullptr;
    // This refers to the old tile's state, so it has to be read before placeTile puts the new tile
    // in the cell. If the new tile cannot be created, the old one is left where it is.
    const TileState& was = tile->getState();
    ArtifactTile* rebuilt = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), was.type,
        was.splitType, was.splitLayout, specialType, engine::Size(_tileSize, _tileSize), number, blocked, _unit,
        zOrder::tile, tileCallbacks());
    if (rebuilt != nullptr)
        placeTile(rebuilt, row, column, false);
    return rebuilt;
}

ArtifactTile* BaseGameScene::rebuildTileFrozen(ArtifactTile* tile)
{
    return rebuildTile(tile, 1, 3, MoveDirection::none);
}

ArtifactTile* BaseGameScene::rebuildTileWithNumber(ArtifactTile* tile, int number)
{
    return rebuildTile(tile, 0, number, MoveDirection::none);
}

// Kind 0 blocks the tile along columns, 1 along rows, any other both ways.
ArtifactTile* BaseGameScene::rebuildTileBlocked(ArtifactTile* tile, int blockKind)
{
    const MoveDirection blocked =
        blockKind == 0 ? MoveDirection::column : (blockKind == 1 ? MoveDirection::row : MoveDirection::none);
    // A blocked tile is built with the number 0, and its cell is looked up again below from the
    // new tile.
    ArtifactTile* rebuilt = rebuildTile(tile, 0, 0, blocked);
    if (rebuilt == nullptr)
        return nullptr;
    if (blocked == MoveDirection::none)
        rebuilt->useMove(MoveDirection::none, true, true);
    int row = -1, column = -1;
    findCell(rebuilt, row, column);
    TileBlockedClearNode* effect = TileBlockedClearNode::create(static_cast<int>(blocked), row, column, _rows,
        _columns, engine::Color3B(0, 0, 0), _tileSize, _unit, 0.375f);
    if (effect != nullptr) {
        effect->setPosition(_gridOrigin);
        // Joining _clearEffects makes stepSweeps wait, since sweeps stand still while that list
        // has entries.
        _clearEffects.push_back(effect);
        addChild(effect, 1001);
    }
    return rebuilt;
}

void BaseGameScene::outlineTile(ArtifactTile* tile, bool clearFirst)
{
    int row = -1, column = -1;
    if (tile == nullptr || !findCell(tile, row, column))
        return;
    GridOverlay* overlay = getGridOverlay();
    if (overlay == nullptr)
        return;
    // The overlay takes a list of cells, so the single tile is wrapped in one, with -1 in place of
    // a direction.
    const std::list<ClearTile> cells{ClearTile{tile, row, column, -1}};
    if (clearFirst)
        overlay->clear();
    overlay->drawCells(cells, _grid, clearFirst, _tileSize);
}
