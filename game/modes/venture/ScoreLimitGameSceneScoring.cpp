// The frame loop of an explore level, its scoring and the power-ups it earns.
#include "game/modes/venture/ScoreLimitGameScene.h"

#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/SkinPalette.h"

#include <algorithm>

namespace {

constexpr float kClearSeconds = 0.25f;
constexpr float kClearDelaySeconds = 0.375f;

} // namespace

// While stepPowerUpReveal returns false the rest of the frame is skipped, so progress, score
// display, clearing and completion all wait for the reveal. The later calls run in a fixed order
// each frame, with the charge check after any crossed tiles have been cleared.
void ScoreLimitGameScene::update(float dt)
{
    if (!stepPowerUpReveal(dt))
        return;
    BaseGameScene::update(dt);
    updateProgressDisplay();
    updateScoreDisplay(dt);
    _failReveal.update(dt);
    updateCompletion(dt);
    // Crossed tiles stay on the board until the last sweep has gone, then clear together in one
    // step.
    if (!_crossedTiles.empty() && _tileSweeps.empty())
        clearCrossedTiles();
    checkCharge();
    recordCompletion();
}

// Holds the super power back until the board has settled: nothing queued, falling or waiting to
// clear, the refill timer done and the score still below the target. The pending flag stays set
// while it waits, so a later frame tries again.
void ScoreLimitGameScene::checkCharge()
{
    const bool pending = !_refillQueue.empty() || !_pendingTiles.empty() || !_tileFalls.empty() ||
                         !_openingDropQueue.empty() || !_crossedTiles.empty();
    if (pending || !_refillDoneTimer.isDone() || _score >= _targetScore || !_superPowerCheckPending)
        return;
    // The flag drops only after the call, so a request raised while the power is being used is
    // dropped too.
    useSuperPower();
    _superPowerCheckPending = false;
}

void ScoreLimitGameScene::onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection)
{
    BaseGameScene::onMatched(type, run, swipeDirection);
    addPowerUpProgress(1);
    if (type == TileType::cross) {
        // Each cross match counted here raises the points of later tiles by one, through
        // onTileCleared.
        if (_episode == 0 && _level >= 5)
            ++_crossesMatched;
        shakeScreen(2);
        clearWholeBoard(run, swipeDirection);
    } else {
        _matchColour = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), static_cast<TileType>(_colourA));
    }
    _superPowerCheckPending = true;
    // Tile points restart at zero with each match; onTileCleared adds to them and onClearRuns
    // turns the sum into score.
    _tilePoints = 0;
}

// A run of crosses sends a sweep from the run to every other tile; once the sweeps have run
// the tiles clear and the whole board refills.
void ScoreLimitGameScene::clearWholeBoard(const std::vector<ClearTile>& run, int swipeDirection)
{
    // An empty run has no first tile to sweep from, and front() on an empty vector is undefined.
    if (run.empty())
        return;
    const ClearTile& first = run.front();
    const bool alongRows = swipeDirection == 0;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            // Holes, the crosses themselves and tiles that cannot be cleared now get no sweep.
            if (tile == nullptr || tile->getTypeOnSide(0) == TileType::cross || !isTileClearable(tile))
                continue;
            // A second run of crosses can come before the first has cleared; a tile already listed
            // must not be swept or marked pending twice.
            if (std::find(_crossedTiles.begin(), _crossedTiles.end(), tile) != _crossedTiles.end())
                continue;
            // With swipeDirection 0 and a run starting in row 2, the tiles of row 2 are on the
            // run's line; otherwise those in the column of the first tile are.
            const bool onRunLine = alongRows ? row == first.row : column == first.column;
            addClearedTileEffect(tile, alongRows, row, column, first.row, first.column, static_cast<int>(run.size()),
                onRunLine);
            addPendingTile(tile);
            _crossedTiles.push_back(tile);
        }
}

void ScoreLimitGameScene::clearCrossedTiles()
{
    // The list is taken over and emptied before any tile is cleared, so the next frame does not
    // clear the same tiles again. A moved-from vector has no guaranteed content, hence the
    // explicit clear.
    std::vector<ArtifactTile*> tiles = std::move(_crossedTiles);
    _crossedTiles.clear();
    bool cleared = false;
    for (ArtifactTile* tile : tiles) {
        int row = -1, column = -1;
        // The tile may have left the grid or become unclearable since its sweep began, so both are
        // checked again and its current cell is looked up.
        if (!findTile(tile, row, column) || !isTileClearable(tile))
            continue;
        tile->startClear(kClearSeconds);
        queueCellRefill(ClearTile{tile, row, column, 0});
        cleared = true;
    }
    // With nothing cleared there is no refill to wait for, so neither the delay nor the game over
    // check starts.
    if (!cleared)
        return;
    if (_dropNewTiles == 1)
        startFalls();
    _clearDelayTimer.restart(kClearDelaySeconds);
    _gameOverCheckRequested = true;
}

void ScoreLimitGameScene::onTileCleared(ArtifactTile* tile)
{
    // A tile numbered 3 with two counted cross matches gives 3 + 2 + 1 = 6 points.
    if (tile != nullptr)
        _tilePoints += tile->getNumber() + _crossesMatched + 1;
}

void ScoreLimitGameScene::onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int, int, bool, int, int)
{
    if (runs.empty())
        return;
    // One run multiplies by 1, two by 1.5, three by 2. With 12 tile points, 10 moves and two runs,
    // (12 + 1) * 1.5 = 19.5, and the cast drops the fraction to give 19.
    const float runCount = static_cast<float>(runs.size());
    const float bonus = 0.0f;
    const float gained =
        (static_cast<float>(_tilePoints) + 0.1f * static_cast<float>(_moveCount)) * (1.0f + 0.5f * (runCount - 1.0f)) +
        bonus;
    const int points = static_cast<int>(gained);
    _score += points;
    startScorePop(points);
}

void ScoreLimitGameScene::earnPowerUp(PowerUpType type)
{
    // The count, the fill and the shown fraction go back to zero together, so the meter does not
    // go on showing the spent charge. The goal is asked for again with each power-up earned.
    _powerUpSlots.progress = 0;
    _powerUpSlots.goal = getPowerUpChargeGoal();
    if (engine::Sprite* fill = getChargingFill())
        fill->setScaleY(0.0f);
    _powerUpSlots.shownFraction = 0.0f;
    startPowerUpReveal(type, engine::Color3B::BLACK);
}
