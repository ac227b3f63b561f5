/*
 * Runs a line move on the board from press to release, and undoes one. A press selects a tile and
 * works out which rows and columns are linked to it; dragging picks an axis and shifts those lines
 * on `_movingLineLayer`; the release turns `_grid`, spends the tiles' moves and sets up the snap.
 * `_selectedTile` and `_dragAxis` (-1 none, 0 row, 1 column) hold the drag's state between
 * handlers. Undo feeds an artificial touch through the same handlers, with `_undoSliding` telling
 * them to reverse the bookkeeping. The rest highlights lines, answers board queries and swaps
 * single tiles.
 */
#include "game/board/BaseGameScene.h"

#include "engine/core/Director.h"
#include "engine/content/Sprite.h"
#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/GridOverlay.h"
#include "game/board/LineMoves.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/BackgroundVFX.h"
#include "game/visual/ColorMath.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/RowColLock.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/TileClearNode.h"

#include "engine/content/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

namespace {

// Time a released line takes to settle on its cells. A blocked line gets the longer time below,
// set after the release has already started the timer with this one.
constexpr float snapSeconds = 0.125f;
constexpr float bounceSeconds = 0.28125f;
// The z request key a lifted or highlighted tile raises itself with.
constexpr int highlightKey = 2;

// Gives the connection side that faces the neighbouring line: 3 is the next row, 4 the previous
// row, 2 the next column and 1 the previous column. `connectNeighbour` uses the same numbering, so
// the two must stay in step.
int sideTowards(bool rows, bool forward)
{
    if (rows)
        return forward ? 3 : 4;
    return forward ? 2 : 1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Hook defaults of a move

void BaseGameScene::countMove(bool counted, bool undo)
{
    if (!counted)
        return;
    // An undo raises the total too and lowers only the net count. `releaseLine` calls this for
    // each line it turns, so sliding two linked rows and undoing that adds 4 to the total and 0 to
    // the net.
    ++_moveCount;
    _netMoveCount += undo ? -1 : 1;
    onMoveCounted();
}

void BaseGameScene::updateMovedTileNumber(ArtifactTile* tile)
{
    // Sliding back goes through `addMove` where a normal move goes through `useMove`, so undoing
    // does not spend further moves from the tile.
    if (_undoSliding) {
        tile->addMove(3, false, true);
        tile->startPop(0.5f);
        return;
    }
    tile->useMove(static_cast<MoveDirection>(_dragAxis), false, true);
}

// The touch that lifts a tile also decides whether the board is in controller mode from here on.
// Callers that need the previous mode must read `_controllerActive` first.
void BaseGameScene::liftSelectedTile(ArtifactTile* tile, bool controller)
{
    _controllerActive = controller;
    tile->setSelected(true);
    if (!controller)
        return;
    // Only a controller press raises the tile here. The request stays until `clearZOrderRequest`
    // is called with the same key.
    tile->setZOrderRequest(highlightKey, zOrder::tileDropShadow);
    tile->setLifted(!_lineGuidesShown, true);
}

void BaseGameScene::onMatched(TileType, const std::vector<ClearTile>& run, int)
{
    if (GameDataManager* data = GameDataManager::getInstance())
        data->metadata.addMatch();
    flashBackgroundForMatch(_backgroundMatrix, _screenFill != nullptr ? _screenFill->getColor() : engine::Color3B(),
        run);
    if (run.size() == 4)
        ++_fourCount;
    ++_matchCount;
}

// The light starts from the middle of the run (its second cell), in a shade of the match colour.
void BaseGameScene::flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
    std::vector<ClearTile> cells)
{
    flashRunOnMatrix(matrix, darkenColor(colour), cells);
}

void BaseGameScene::flashRunOnMatrix(engine::Node* matrix, const engine::Color3B& shade,
    const std::vector<ClearTile>& cells)
{
    auto* vfx = dynamic_cast<BackgroundVFX*>(matrix);
    if (vfx == nullptr || cells.empty())
        return;
    // A run of one cell has no second cell, so it flashes from its only one and with the fixed
    // kind 2 instead of the tile's type.
    const bool shortRun = cells.size() < 2;
    const ClearTile& cell = shortRun ? cells.front() : cells[1];
    // A cell may carry no tile pointer; the grid is then asked for the tile standing there now,
    // and without one there is no flash.
    ArtifactTile* tile = cell.tile != nullptr ? cell.tile : getTile(cell.row, cell.column);
    if (tile == nullptr)
        return;
    const int kind = shortRun ? 2 : static_cast<int>(tile->getType());
    vfx->flash(kind, shade, tile->getPosition().x, tile->getPosition().y);
}

void BaseGameScene::onFillNewTilesComplete()
{
    AudioManager* audio = AudioManager::getInstance();
    audio->playSound(36);
    audio->setSoundPaused(55, true);
    audio->setTilesDropping(0);
    _firstLandingOfFill = true;
    if (!_controllerActive)
        return;
    // A press is ignored while the board is busy, so the controller's press is put off with its
    // argument instead of being lost.
    if (isBusy()) {
        _controllerTouchPending = true;
        _controllerTouchArgument = true;
    } else if (_gridTouchManager != nullptr) {
        _gridTouchManager->doTouchBegan(false, "", true);
    }
}

// ---------------------------------------------------------------------------------------------
// Touches on tiles

bool BaseGameScene::isControllerTouch(const engine::Touch* touch) const
{
    if (touch == nullptr)
        return false;
    // The undo touch counts as a controller touch while the controller is active. Otherwise an
    // undo would pass for a finger press and `liftSelectedTile` would leave controller mode.
    return (touch == _undoTouch && _controllerActive) || touch->isFakeTouch();
}

void BaseGameScene::tileTouchBegan(ArtifactTile* tile, engine::Touch* touch)
{
    // One drag at a time: a second press is dropped until `tileTouchEnded` has cleared
    // `_selectedTile`.
    if (isBusy() || _selectedTile != nullptr)
        return;
    beforeTileTouch(tile, touch);
    _dragDelta = engine::Vec2(0, 0);
    _dragCellShift = 0;
    _selectedTile = tile;
    // The tile can be destroyed while it is held. The callback then empties the pointer, and the
    // later handlers stop at their checks on `_selectedTile`.
    tile->setDestructionCallback([this](ArtifactTile* gone) {
        if (_selectedTile == gone)
            _selectedTile = nullptr;
    });
    // Asked before `liftSelectedTile`, which overwrites the `_controllerActive` flag that both
    // this answer and the test below depend on.
    const bool controller = isControllerTouch(touch);
    if (!controller && _controllerActive) {
        hideLineHighlights();
        tile->setLifted(false, false);
    }
    liftSelectedTile(tile, controller);
    const TileCell cell = getTileCell(tile);
    // Hiding the highlights also drops the z request just given to the touched tile. The two calls
    // after it restore that request, because -1 excludes no cell.
    if (controller && _lineGuidesShown) {
        hideLineHighlights();
        highlightRow(cell.row, -1);
        highlightColumn(cell.column, -1);
        tile->setLifted(false, false);
    }
    _movingLineLayer->setPosition(engine::Vec2(0, 0));
    _selectedRow = cell.row;
    _selectedColumn = cell.column;
    // Both axes are prepared now because the drag direction is not known yet. Lines joined by
    // connected tiles must travel together, so one immovable line in the group blocks the whole
    // axis.
    _linkedColumns = getLinkedLines(MoveDirection::column, _selectedColumn);
    _linkedRows = getLinkedLines(MoveDirection::row, _selectedRow);
    _canMoveColumn = std::all_of(_linkedColumns.begin(), _linkedColumns.end(),
        [this](int column) { return canMoveLine(MoveDirection::column, column); });
    _canMoveRow = std::all_of(
        _linkedRows.begin(), _linkedRows.end(), [this](int row) { return canMoveLine(MoveDirection::row, row); });
    // `undoBySlide` plays its own sound, so its touch skips the press sound.
    if (touch != _undoTouch)
        AudioManager::getInstance()->playSound(59);
    _matchesResolved = false;
    if (_openingDoneTimer.isDone() && _gridOverlay != nullptr && !_gridOverlay->isHidden())
        _gridOverlay->releaseShown();
}

bool BaseGameScene::isLineMovable() const
{
    // An undo may slide a line that a player could not: the move being taken back may itself have
    // used up what the line needed to move.
    if (_undoSliding)
        return true;
    return _dragAxis == 0 ? _canMoveRow : _canMoveColumn;
}

// Turns the touch's distance from its start into an offset of the moving layer. The whole offset
// is worked out anew on each call, so dragging back towards the start undoes the shift without any
// leftover.
void BaseGameScene::tileTouchMoved(ArtifactTile* tile, engine::Touch* touch)
{
    if ((isBusy() && !_undoSliding) || tile != _selectedTile || touch == nullptr)
        return;
    onTileDrag(tile, touch);
    const engine::Vec2 moved = touch->getLocation() - touch->getStartLocation();
    const float w = _gridRect.size.width, h = _gridRect.size.height;
    // Limits the drag to the grid's width and height, since the wrap copies cover just one line
    // length on either side.
    _dragDelta = engine::Vec2(std::clamp(moved.x, -w, w), std::clamp(moved.y, -h, h));
    // Must run before the length is measured: over the cancel strip it zeroes `_dragDelta`, which
    // brings the drag under the threshold and sends the line home.
    updateCancelStrip(touch);
    // A full-force press cancels the drag. With the delta at zero the release finds no shift, so
    // no move is spent. The return matters because `tileTouchEnded` has cleared `_selectedTile`,
    // which `undoDragAxis` would use.
    if (touch->getMaxForce() > 0 && touch->getCurrentForce() >= touch->getMaxForce()) {
        IOSUtilities::hapticFeedback(2);
        _dragDelta = engine::Vec2(0, 0);
        tileTouchEnded(tile, touch);
        return;
    }
    // Returning inside the threshold gives the axis up again, so one touch can start along a row,
    // come back and go on along a column.
    const float m = _dragDelta.length();
    if (m > _dragThreshold && _dragAxis == -1)
        chooseDragAxis(_dragDelta.x, _dragDelta.y);
    else if (m <= _dragThreshold && _dragAxis != -1)
        undoDragAxis();
    if (_dragAxis == -1)
        return;
    const bool rowMove = _dragAxis == 0;
    const int shift = roundCellShift(rowMove ? _dragDelta.x : _dragDelta.y, _tileSize);
    // Feedback is given when the shift changes, not on each touch event. The slide of an undo
    // stays silent here.
    if (shift != _dragCellShift && touch != _undoTouch)
        noteCellShift(shift, touch);
    _dragCellShift = shift;

    // A line that cannot move gives only a little before it bounces back.
    const float give = 8 * _unit;
    // Uses the length measured before the cross component is dropped, so sideways travel of the
    // finger also counts towards the limit.
    const bool blocked = !isLineMovable() && m > give;
    // A reference into `_dragDelta`: capping it below also changes what `tileTouchEnded` reads
    // when it works out the final shift.
    float& along = rowMove ? _dragDelta.x : _dragDelta.y;
    (rowMove ? _dragDelta.y : _dragDelta.x) = 0;
    if (blocked)
        along = std::copysign(give, along);
    // The layer is placed before a blocked line is released, because `releaseLine` takes the
    // layer's position as the start of the way back.
    _movingLineLayer->setPosition(_dragDelta);
    if (blocked)
        bounceBlockedLine(tile, touch);
}

void BaseGameScene::updateCancelStrip(const engine::Touch* touch)
{
    if (_cancelLabel == nullptr || _cancelBackdrop == nullptr)
        return;
    const engine::Vec2 at = touch->getLocation();
    // How far the finger has gone from the top of the grid to the cancel strip, 0 to 1 after
    // limiting. Halfway gives o = 0.25, a backdrop opacity of 63 and a label opacity of 31.
    const float reach = (at.y - _gridTop) / (_cancelRect.origin.y - _gridTop);
    const float o = reach < 0 ? 0.0f : std::min(reach, 1.0f) * 0.5f;
    if (_gridRect.containsPoint(at)) {
        _cancelLabel->setVisible(false);
        _cancelBackdrop->setVisible(false);
        return;
    }
    // Artificial touches neither show the strip nor cancel through it.
    if (touch->isFakeTouch())
        return;
    _cancelLabel->setVisible(true);
    _cancelBackdrop->setVisible(true);
    float opacity = o * 255;
    // Inside the strip the backdrop jumps by a quarter as a sign that letting go cancels. At full
    // reach that is (0.5 + 0.25) * 255, cut to 191, so the value stays within a byte.
    if (_cancelRect.containsPoint(at)) {
        _dragDelta = engine::Vec2(0, 0);
        opacity = (o + 0.25f) * 255;
    }
    _cancelBackdrop->setOpacity(static_cast<std::uint8_t>(opacity));
    _cancelLabel->setOpacity(static_cast<std::uint8_t>(opacity / 2));
}

// Fixes the axis and builds the moving line: its tiles change parent to `_movingLineLayer`, and
// copies placed one line length before and after fill the gap that opens as the line wraps round.
void BaseGameScene::chooseDragAxis(float dx, float dy)
{
    _dragAxisChosen = true;
    updateLineIndicators();
    // A diagonal drag moves the column.
    _dragAxis = std::fabs(dx) <= std::fabs(dy) ? 1 : 0;
    const auto axis = static_cast<MoveDirection>(_dragAxis);
    const bool rowMove = _dragAxis == 0;
    // Has to follow the assignment of `_dragAxis`, which `isLineMovable` reads to choose between
    // the row and column flags.
    const bool movable = isLineMovable();
    const std::vector<int>& lines = rowMove ? _linkedRows : _linkedColumns;
    const int length = rowMove ? _columns : _rows;
    // One full turn of the line. With 8 columns and a tile size of 40 the copies stand 320 to the
    // left and right of their tile, so one enters as the tile leaves.
    const engine::Vec2 span = rowMove ? engine::Vec2(length * _tileSize, 0) : engine::Vec2(0, length * _tileSize);
    for (int line : lines)
        createWrapShadow(_dragAxis, line, 0, 0);
    std::unordered_map<ArtifactTile*, std::pair<ArtifactTile*, ArtifactTile*>> copies;
    for (int k = 0; k < length; ++k) {
        for (int line : lines) {
            ArtifactTile* tile = rowMove ? getTile(line, k) : getTile(k, line);
            if (tile == nullptr)
                continue;
            // On a blocked line, tiles with a number of 1 or more still join the moving layer and
            // give a little. Those left behind that cannot move this way are remembered, so the
            // bounce can point them out.
            if (movable || tile->getNumber() >= 1) {
                const int z = tile->getZOrder();
                // Held across the change of parent, as leaving the old one could otherwise release
                // the tile's last reference.
                tile->retain();
                tile->removeFromParent();
                _movingLineLayer->addChild(tile, z);
                tile->release();
            } else if (!tile->canMoveInDirection(axis)) {
                _blockedTiles.push_back(tile);
            }
            if (!tile->canMoveInDirection(axis) && !_undoSliding)
                continue;
            ArtifactTile* before = createWrapCopy(tile);
            ArtifactTile* after = createWrapCopy(tile);
            before->setPosition(tile->getPosition() - span);
            after->setPosition(tile->getPosition() + span);
            _movingLineLayer->addChild(before, zOrder::tile);
            _movingLineLayer->addChild(after, zOrder::tile);
            tile->setWrapCopies(before, after);
            copies[tile] = {before, after};
        }
    }
    // Connectors travel across the wrap with the line.
    for (const auto& [tile, pair] : copies) {
        // A partner outside the moving lines, or no partner at all, is not in the map and is
        // skipped. Copies link like with like: the copy before to the partner's copy before, the
        // copy after to its copy after.
        auto partner = copies.find(tile->getPartner());
        if (partner == copies.end())
            continue;
        const int direction = tile->getState().connectionDirection;
        pair.first->connectTo(partner->second.first, direction);
        pair.second->connectTo(partner->second.second, direction);
    }
    AudioManager::getInstance()->playSound(35);
}

void BaseGameScene::undoDragAxis()
{
    // Kept because `resetTilePositions` adds the tiles back with a z order of its own, which would
    // lose the one the held tile had.
    const int z = _selectedTile->getZOrder();
    _wrapShadowLayer->removeAllChildren();
    // The tiles let go of their copies before `resetTilePositions` empties the layer that holds
    // them.
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column))
                tile->setWrapCopies(nullptr, nullptr);
    resetTilePositions();
    _blockedTiles.clear();
    _selectedTile->setZOrder(z);
    _dragAxis = -1;
}

// Marks the line passing into another cell. Any shift other than 0 means a release may spend a
// move, so the selection look is taken off; at 0 it comes back, with a pop and a stronger haptic
// call.
void BaseGameScene::noteCellShift(int shift, const engine::Touch*)
{
    AudioManager::getInstance()->playSound(56);
    ArtifactTile* tile = _selectedTile;
    if (shift != 0) {
        // Once the line has shifted, only the guide along the moving axis stays lit. Both come
        // back when the shift returns to 0, since either axis can be chosen again from there.
        if (_controllerActive && _lineGuidesShown) {
            hideLineHighlights();
            tile->setLifted(false, false);
            if (_dragAxis == 1)
                highlightColumn(_selectedColumn, -1);
            else
                highlightRow(_selectedRow, -1);
        } else if (!_controllerActive) {
            tile->setSelected(false);
        }
        IOSUtilities::hapticFeedback(0);
        return;
    }
    IOSUtilities::hapticFeedback(2);
    if (!_controllerActive)
        AudioManager::getInstance()->playSound(57);
    tile->startPop(0.25f);
    tile->setSelected(true);
    if (_controllerActive) {
        hideLineHighlights();
        highlightRow(_selectedRow, -1);
        highlightColumn(_selectedColumn, -1);
        tile->setBackingVisible(false);
    }
}

void BaseGameScene::bounceBlockedLine(ArtifactTile* tile, engine::Touch* touch)
{
    _bouncing = true;
    // The pops come before `tileTouchEnded`, which empties `_blockedTiles`.
    for (ArtifactTile* blocked : _blockedTiles)
        blocked->startPop(0.5f);
    tileTouchEnded(tile, touch);
    // Replaces the shorter snap time that `tileTouchEnded` has just set, so this line must come
    // after it.
    _snapTimer.restart(bounceSeconds);
    AudioManager::getInstance()->playSound(58);
    IOSUtilities::hapticFeedback(2);
    // The controller presses again only after the old touch has ended, because a press is refused
    // while a tile is still selected.
    if (GCGridTouchManager::isControllerActive() && _gridTouchManager != nullptr) {
        _gridTouchManager->doTouchBegan(false, "", true);
        if (_lineGuidesShown)
            hideLineHighlights();
    }
    // Counts attempts on blocked lines in a row: `releaseLine` sets it back to 0 when a move is
    // recorded.
    ++_blockedAttempts;
}

void BaseGameScene::tileTouchEnded(ArtifactTile*, engine::Touch*)
{
    // Works from `_selectedTile` and not from its arguments. An end without an accepted press does
    // nothing, which `finishUndoSlide` relies on when it has no tile to pass.
    if (_selectedTile == nullptr)
        return;
    _blockedTiles.clear();
    updateLineIndicators();
    if (_cancelLabel != nullptr)
        _cancelLabel->setVisible(false);
    if (_cancelBackdrop != nullptr)
        _cancelBackdrop->setVisible(false);
    if (_dragAxis != -1) {
        _chainRuns = 0;
        _chainPasses = 0;
        _snapTimer.restart(snapSeconds);
        const bool rowMove = _dragAxis == 0;
        // Computed again from `_dragDelta`, since a cancel or a full-force press may have zeroed
        // the delta after the last shift was stored.
        _dragCellShift = roundCellShift(rowMove ? _dragDelta.x : _dragDelta.y, _tileSize);
        for (int line : rowMove ? _linkedRows : _linkedColumns)
            releaseLine(line, _dragCellShift);
        AudioManager::getInstance()->playSound(60);
    }
    _dragCellShift = 0;
    ArtifactTile* tile = _selectedTile;
    if (!_lineGuidesShown) {
        tile->setLifted(false, false);
        tile->clearZOrderRequest(highlightKey);
    }
    if (_controllerActive && _gridTouchManager != nullptr) {
        // Looked up after the lines were turned, so the controller continues from the cell where
        // the tile ended up. The half tile size moves the point from the cell's corner to its
        // middle.
        const TileCell cell = getTileCell(tile);
        if (cell.found)
            _gridTouchManager->setLastTouchedPosition(
                cellX(cell.column) + _tileSize / 2, cellY(cell.row) + _tileSize / 2);
    }
    tile->setSelected(false);
    // The callback goes together with the selection; left in place, it would stay on a tile this
    // drag no longer owns.
    tile->setDestructionCallback(nullptr);
    _selectedTile = nullptr;
    _dragAxis = -1;
}

// Spends the moves of one line, counts and records it, and turns the grid under it.
void BaseGameScene::releaseLine(int line, int shift)
{
    const bool rowMove = _dragAxis == 0;
    const int n = rowMove ? _columns : _rows;
    // A shift by a whole turn brings each tile back to its own cell. On 8 columns, shifts of 0, 8
    // and -8 are no move, while 3 and -3 are.
    const bool moved = shift % n != 0;
    bool nonEmpty = false;
    std::vector<ArtifactTile*> tiles;
    for (int i = 0; i < n; ++i) {
        ArtifactTile* tile = rowMove ? getTile(line, i) : getTile(i, line);
        tiles.push_back(tile);
        if (tile == nullptr)
            continue;
        tile->setWrapCopies(nullptr, nullptr);
        if (moved) {
            updateMovedTileNumber(tile);
            addPendingTile(tile);
        }
        // A line holding only empty tiles still turns, but it is neither counted nor recorded for
        // undo.
        nonEmpty |= !tile->hasTypeOnSide(TileType::empty, 0);
    }
    if (moved) {
        countMove(nonEmpty, _undoSliding);
        // An undo leaves no record of its own, otherwise sliding back would offer itself for undo
        // again.
        if (nonEmpty && !_undoSliding) {
            _undoAvailable = true;
            MoveRecord record;
            record.axis = _dragAxis;
            // The touched cell is stored, not `line`, so all records from one drag of linked lines
            // are equal. That is what lets `keepMoveForUndo` keep a single one.
            record.row = _selectedRow;
            record.column = _selectedColumn;
            record.shift = shift;
            _undoRecords.push_back(record);
            _blockedAttempts = 0;
        }
    }
    // Works on the pointers collected above, so writing the result back cannot overwrite a cell
    // that is still to be read.
    const std::vector<ArtifactTile*> turned = rotateLine(tiles, shift);
    for (int i = 0; i < n; ++i)
        (rowMove ? _grid[line][i] : _grid[i][line]) = turned[static_cast<std::size_t>(i)];
    _snapStart = _movingLineLayer->getPosition();
    // The way left from the layer's present place to the exact cell offset. With tiles of 40, a
    // shift of 2 and the layer at 70, the line still has 10 to go.
    _snapDelta = (rowMove ? engine::Vec2(shift * _tileSize, 0) : engine::Vec2(0, shift * _tileSize)) - _snapStart;
}

void BaseGameScene::tileTouchCancelled(ArtifactTile* tile, engine::Touch* touch)
{
    // A delta of zero makes the release a shift of 0: the line slides home and nothing is spent,
    // counted or recorded.
    _dragDelta = engine::Vec2(0, 0);
    tileTouchEnded(tile, touch);
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {

// Whether a line of the board holds a tile connected towards the neighbouring line.
bool lineLinksOnward(const BaseGameScene& board, bool rows, int line, bool forward)
{
    // Looks only at the side facing one neighbour. Links in the other direction need a second call
    // with `forward` turned round.
    const int side = sideTowards(rows, forward);
    const int length = rows ? board.getColumns() : board.getRows();
    for (int k = 0; k < length; ++k) {
        ArtifactTile* tile = rows ? board.getTile(line, k) : board.getTile(k, line);
        if (tile != nullptr && tile->getState().connectionDirection == side)
            return true;
    }
    return false;
}

} // namespace

// Follows links one way from the given line, while `getLinkedLines` leaves the direction to the
// walk. An index off the board gives an empty list in both.
std::vector<int> BaseGameScene::collectLinkedLines(MoveDirection direction, int index, bool forward) const
{
    const bool rows = direction == MoveDirection::row;
    const int count = rows ? _rows : _columns;
    if (index < 0 || index >= count)
        return {};
    return collectLinkedLineIndices(
        index, count, forward, [this, rows](int line, bool ahead) { return lineLinksOnward(*this, rows, line, ahead); });
}

std::vector<int> BaseGameScene::getLinkedLines(MoveDirection direction, int index) const
{
    const bool rows = direction == MoveDirection::row;
    const int count = rows ? _rows : _columns;
    if (index < 0 || index >= count)
        return {};
    return walkLinkedLines(
        index, count, [this, rows](int line, bool ahead) { return lineLinksOnward(*this, rows, line, ahead); });
}

bool BaseGameScene::canMoveLine(MoveDirection direction, int index) const
{
    const bool rows = direction == MoveDirection::row;
    const int length = rows ? _columns : _rows;
    for (int k = 0; k < length; ++k) {
        ArtifactTile* tile = rows ? getTile(index, k) : getTile(k, index);
        // Cells without a tile do not block. Only this one line is judged; a caller that moves
        // linked lines has to ask for each of them, as `tileTouchBegan` does.
        if (tile != nullptr && !tile->canMoveInDirection(direction))
            return false;
    }
    return true;
}

bool BaseGameScene::canMoveAnyLine() const
{
    for (int row = 0; row < _rows; ++row)
        if (canMoveLine(MoveDirection::row, row))
            return true;
    for (int column = 0; column < _columns; ++column)
        if (canMoveLine(MoveDirection::column, column))
            return true;
    return false;
}

namespace {

// Shows the backing squares of a line and the lines linked to it, all but one cell, over
// their neighbours.
void raiseLines(BaseGameScene& board, MoveDirection direction, int index, int excluded)
{
    // `excluded` is a position along the line, so the same position is left out in each linked
    // line; -1 leaves out none.
    const bool rows = direction == MoveDirection::row;
    const int length = rows ? board.getColumns() : board.getRows();
    for (int line : board.getLinkedLines(direction, index)) {
        for (int k = 0; k < length; ++k) {
            ArtifactTile* tile = rows ? board.getTile(line, k) : board.getTile(k, line);
            if (tile == nullptr || k == excluded)
                continue;
            tile->setBackingVisible(true);
            tile->setZOrderRequest(highlightKey, zOrder::tileDropShadow);
        }
    }
}

} // namespace

void BaseGameScene::highlightRow(int row, int excludedColumn)
{
    // Lights the row with its linked rows, then sets up its two band shadows, one per edge.
    // Highlights add up, so callers hide the old ones first when the row changes.
    raiseLines(*this, MoveDirection::row, row, excludedColumn);
    createOrUpdateControllerRowColShadow(MoveDirection::row, row, true);
    createOrUpdateControllerRowColShadow(MoveDirection::row, row, false);
}

void BaseGameScene::highlightColumn(int column, int excludedRow)
{
    raiseLines(*this, MoveDirection::column, column, excludedRow);
    createOrUpdateControllerRowColShadow(MoveDirection::column, column, true);
    createOrUpdateControllerRowColShadow(MoveDirection::column, column, false);
}

// Clears the whole board, not just the lit lines, so callers need not remember what was lit. A
// held tile loses its raised z request as well and must be given it again if it should stay on
// top.
void BaseGameScene::hideLineHighlights()
{
    for (engine::Node* strip : {_rowBandShadowBelow, _rowBandShadowAbove, _columnBandShadowLeft, _columnBandShadowRight})
        if (strip != nullptr)
            strip->setVisible(false);
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column)) {
                tile->setBackingVisible(false);
                tile->clearZOrderRequest(highlightKey);
            }
}

// Builds a look-alike from the tile's state for the wrap. It gets none of the callbacks a board
// tile is created with and does not enter `_grid`; the caller places it and gives it a parent.
ArtifactTile* BaseGameScene::createWrapCopy(ArtifactTile* tile)
{
    const TileState& state = tile->getState();
    ArtifactTile* copy = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), state.type,
        state.splitType, state.splitLayout, state.specialType, engine::Size(_tileSize, _tileSize), state.number,
        state.firstBlockedDirection, _unit, zOrder::tile);
    copy->setAnchorPoint(engine::Vec2(0, 0));
    if (tile->isLifted()) {
        copy->setBackingVisible(true);
        copy->setZOrder(tile->getZOrder());
    }
    return copy;
}

void BaseGameScene::resetTilePositions()
{
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            tile->retain();
            tile->removeFromParent();
            addChild(tile, tile->isLifted() ? zOrder::tileDropShadow : zOrder::tile);
            tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
            tile->release();
        }
    }
    // Comes last: by now the real tiles hang on the scene again, so only the wrap copies are
    // thrown away.
    _movingLineLayer->removeAllChildren();
}

// A tile is locked for a line when it, or the line its partner sits in, cannot move that way.
void BaseGameScene::updateLineIndicators()
{
    // Ticks are only switched on further down, so all are hidden first. The locks need no such
    // step, as they are set to shown or hidden for each line.
    for (auto* ticks : {&_rowTicks, &_columnTicks})
        for (auto& line : *ticks)
            for (RectangleSprite* tick : line)
                if (tick != nullptr)
                    tick->setVisible(false);
    auto lockedFor = [this](int row, int column, MoveDirection direction) {
        ArtifactTile* tile = getTile(row, column);
        return tile != nullptr && tile->canShowLineIndicator() && !lineCanMove(tile, direction);
    };
    auto showEnds = [](std::vector<RectangleSprite*>& ticks) {
        if (ticks.empty())
            return;
        if (ticks.front() != nullptr)
            ticks.front()->setVisible(true);
        if (ticks.back() != nullptr)
            ticks.back()->setVisible(true);
    };
    for (int row = 0; row < _rows; ++row) {
        bool locked = false;
        for (int column = 0; column < _columns; ++column)
            locked |= lockedFor(row, column, MoveDirection::row);
        // The lock list holds one end of all rows and then the other end: with 8 rows, row 3 owns
        // entries 3 and 11. The size test covers boards whose locks are not there.
        for (std::size_t end : {static_cast<std::size_t>(row), static_cast<std::size_t>(_rows + row)})
            if (end < _rowLocks.size())
                _rowLocks[end]->setShown(locked);
        if (locked && static_cast<std::size_t>(row) < _rowTicks.size())
            showEnds(_rowTicks[static_cast<std::size_t>(row)]);
    }
    for (int column = 0; column < _columns; ++column) {
        bool locked = false;
        for (int row = 0; row < _rows; ++row)
            locked |= lockedFor(row, column, MoveDirection::column);
        for (std::size_t end : {static_cast<std::size_t>(column), static_cast<std::size_t>(_columns + column)})
            if (end < _columnLocks.size())
                _columnLocks[end]->setShown(locked);
        if (locked && static_cast<std::size_t>(column) < _columnTicks.size())
            showEnds(_columnTicks[static_cast<std::size_t>(column)]);
    }
}

// ---------------------------------------------------------------------------------------------
// Cells and queries

BaseGameScene::TileCell BaseGameScene::getTileCell(const ArtifactTile* tile) const
{
    TileCell cell;
    cell.found = findCell(tile, cell.row, cell.column);
    // Row and column are both -1 when the tile is not on the board, whatever the search left in
    // them.
    if (!cell.found)
        cell.row = cell.column = -1;
    return cell;
}

bool BaseGameScene::findTile(const ArtifactTile* tile, int& row, int& column) const
{
    return findCell(tile, row, column);
}

// Each link is made once, by the later of its two tiles as the board is built row by row.
void BaseGameScene::connectNeighbour(int row, int column, int direction, ArtifactTile*** grid, int columns, int rows)
{
    if (grid == nullptr || row < 0 || row >= rows || column < 0 || column >= columns)
        return;
    int otherRow = -1, otherColumn = -1;
    // Directions 1 and 4 look back to a tile already built. Directions 2 and 3 count only in the
    // last column or row, where they wrap round to the first. With 8 columns, column 5 with
    // direction 2 does nothing, while column 7 links to column 0.
    if (direction == 1 && column >= 1) {
        otherRow = row;
        otherColumn = column - 1;
    } else if (direction == 4 && row >= 1) {
        otherRow = row - 1;
        otherColumn = column;
    } else if (direction == 2 && column == columns - 1) {
        otherRow = row;
        otherColumn = 0;
    } else if (direction == 3 && row == rows - 1) {
        otherRow = 0;
        otherColumn = column;
    }
    if (otherRow < 0 || grid[row] == nullptr || grid[otherRow] == nullptr)
        return;
    ArtifactTile* tile = grid[row][column];
    ArtifactTile* other = grid[otherRow][otherColumn];
    if (tile == nullptr || other == nullptr)
        return;
    // Turns a side into the one facing it: 1 with 2, and 3 with 4. Both tiles store the link, each
    // from its own point of view.
    static constexpr int opposite[] = {0, 2, 1, 4, 3};
    tile->connectTo(other, direction);
    other->connectTo(tile, opposite[direction]);
}

bool BaseGameScene::isUndoAvailable() const
{
    // The button also needs a kept slide record: `_undoAvailable` turns true at the release,
    // before the move has settled and been kept.
    return _undoAvailable && !_undoSuppressed && !_undoSlides.empty();
}

// The newest slide-back record is the move a continued run can undo; a shape change made by a
// power-up cannot be written as one, so none is offered after it. With no record the members
// of the last save that had one stay.
void BaseGameScene::writeUndoRecord(nlohmann::json& run) const
{
    bool undoable = _undoAvailable;
    if (!_undoSlides.empty()) {
        const MoveRecord& last = _undoSlides.back();
        if (last.kind == 0) {
            run[SaveKeys::undoMoveI] = last.row;
            run[SaveKeys::undoMoveJ] = last.column;
            run[SaveKeys::undoMoveDirection] = last.axis;
            run[SaveKeys::undoMoveAmount] = last.shift;
        } else {
            undoable = false;
        }
    }
    run[SaveKeys::undoOkay] = undoable;
}

int BaseGameScene::countShownRowIndicators() const
{
    // The front tick stands for the whole row, since `updateLineIndicators` shows both end ticks
    // together.
    return static_cast<int>(std::count_if(_rowTicks.begin(), _rowTicks.end(),
        [](const auto& ticks) { return !ticks.empty() && ticks.front() != nullptr && ticks.front()->isVisible(); }));
}

int BaseGameScene::countShownColumnIndicators() const
{
    return static_cast<int>(std::count_if(_columnTicks.begin(), _columnTicks.end(),
        [](const auto& ticks) { return !ticks.empty() && ticks.front() != nullptr && ticks.front()->isVisible(); }));
}

namespace {

// Collects tiles row by row, skipping empty cells. The pointers belong to the board and are good
// only as long as their tiles stay on it.
template <typename Keep> std::vector<ArtifactTile*> tilesWhere(const BaseGameScene& board, Keep keep)
{
    std::vector<ArtifactTile*> tiles;
    for (int row = 0; row < board.getRows(); ++row)
        for (int column = 0; column < board.getColumns(); ++column)
            if (ArtifactTile* tile = board.getTile(row, column); tile != nullptr && keep(*tile))
                tiles.push_back(tile);
    return tiles;
}

} // namespace

std::vector<ArtifactTile*> BaseGameScene::getSplitTiles() const
{
    // A layout of -1 marks a whole tile, so any other value means it shows two halves.
    return tilesWhere(*this, [](const ArtifactTile& tile) { return tile.getState().splitLayout != -1; });
}

std::vector<ArtifactTile*> BaseGameScene::getType7Tiles() const
{
    return tilesWhere(*this, [](const ArtifactTile& tile) { return tile.getTypeOnSide(0) == TileType::mystery; });
}

std::vector<ArtifactTile*> BaseGameScene::getConnectedTiles() const
{
    return tilesWhere(*this, [](const ArtifactTile& tile) { return tile.getState().connectionDirection != 0; });
}

GridOverlay* BaseGameScene::getGridOverlay()
{
    return _gridOverlay;
}

void BaseGameScene::outlineTiles(const std::vector<ArtifactTile*>& tiles)
{
    GridOverlay* overlay = getGridOverlay();
    if (overlay == nullptr)
        return;
    std::list<ClearTile> cells;
    for (ArtifactTile* tile : tiles) {
        const TileCell cell = getTileCell(tile);
        // Tiles that have left the board are passed over, so an older list may be handed in.
        if (!cell.found)
            continue;
        ClearTile clear{};
        clear.row = cell.row;
        clear.column = cell.column;
        cells.push_back(clear);
    }
    overlay->drawCells(cells, _grid, false, _tileSize);
    // Keeps the outline up until it is released; an accepted press in `tileTouchBegan` does so
    // once the opening is done.
    overlay->retainShown();
}

// ---------------------------------------------------------------------------------------------
// Undo by slide

// Records also come back from saved runs: one that names no line of this board slides nothing.
bool BaseGameScene::isMoveRecordOnBoard(const MoveRecord& record) const
{
    // Only line slides (kind 0) are checked, and only the coordinate their axis uses. An axis
    // other than 0 or 1 names no line and fails.
    if (record.kind != 0)
        return true;
    if (record.axis == 0)
        return record.row >= 0 && record.row < _rows;
    if (record.axis == 1)
        return record.column >= 0 && record.column < _columns;
    return false;
}

void BaseGameScene::undoBySlide()
{
    // The slide drives the line through the ordinary touch handlers, which ignore a busy board:
    // a press then would spend the record without moving anything.
    if (_undoTouch != nullptr || isBusy())
        return;
    if (GameDataManager* data = GameDataManager::getInstance()) {
        if (data->getPlayerStat("usedUndo") < 0)
            data->resetPlayerStat("usedUndo");
        data->incrementPlayerStat("usedUndo");
    }
    // A record that fits no line is dropped without a slide, and the button is refreshed from what
    // remains.
    if (!_undoSlides.empty() && !isMoveRecordOnBoard(_undoSlides.back())) {
        _undoSlides.pop_back();
        _undoAvailable = !_undoSlides.empty();
        updateUndoButton();
        return;
    }
    if (_undoSlides.empty()) {
        _undoAvailable = false;
        updateUndoButton();
        return;
    }
    MoveRecord record = _undoSlides.back();
    // Set before any handler runs, so that press, drag and release all treat the touch as an undo.
    // `finishUndoSlide` clears it.
    _undoSliding = true;
    onUndoApplied(record);
    ArtifactTile* tile = nullptr;
    float slideSeconds = 0.0f;
    if (record.kind == 0) {
        // The first tile of the line is enough to hold it by: the whole line moves, and the press
        // finds the linked ones again.
        tile = record.axis == 0 ? getTile(record.row, 0) : getTile(0, record.column);
        // Longer slides take more time, but less than in proportion: 1 cell takes 0.16875 seconds,
        // 3 cells 0.16875 * 1.7, about 0.287.
        slideSeconds = 0.16875f * (1 + 0.35f * static_cast<float>(std::abs(record.shift) - 1));
    } else if (record.kind == 1) {
        // The tile is fetched after the change is reversed, so the press gets the one that stands
        // in the cell now.
        undoShapeChange(record);
        tile = getTile(record.cellRow, record.cellColumn);
    } else {
        tile = getTile(0, 0);
    }
    // Owned by the scene until `finishUndoSlide` releases it. It must be stored before the press,
    // as the handlers recognise an undo by comparing their touch with this pointer.
    _undoTouch = new engine::Touch();
    _undoTile = tile;
    if (tile != nullptr) {
        const engine::Vec2 at = engine::Director::getInstance()->convertToUI(tile->getPosition());
        _undoTouch->setTouchInfo(0, at.x, at.y);
        tileTouchBegan(tile, _undoTouch);
    }
    // Only a line slide whose press was accepted runs over time. Other kinds, and a press that was
    // refused, finish within this call.
    if (slideSeconds > 0 && _selectedTile == tile && tile != nullptr) {
        // The button stays away while its own touch slides the line.
        updateUndoButton();
        _undoSlideTimer.restart(slideSeconds);
        AudioManager::getInstance()->playSound(69);
    } else {
        finishUndoSlide();
    }
    if (_runEnded)
        hideGameOverOverlay();
}

void BaseGameScene::slideUndoTouch(float progress)
{
    if (_undoTouch == nullptr || _undoTile == nullptr || _undoSlides.empty())
        return;
    const MoveRecord& record = _undoSlides.back();
    // The tile's position is relative to its layer, and it is the layer that moves, so this stays
    // the starting point during the whole slide.
    const engine::Vec2 from = _undoTile->getPosition();
    // Runs against the recorded shift, cut to whole units. A shift of 3 with tiles of 40 has
    // reached -60 at a progress of 0.5 and -120 at the end.
    const float along = std::trunc(-static_cast<float>(record.shift) * _tileSize * progress);
    const engine::Vec2 to = record.axis == 0 ? engine::Vec2(from.x + along, from.y) : engine::Vec2(from.x, from.y + along);
    const engine::Vec2 at = engine::Director::getInstance()->convertToUI(to);
    _undoTouch->setTouchInfo(0, at.x, at.y);
    tileTouchMoved(_undoTile, _undoTouch);
}

void BaseGameScene::finishUndoSlide()
{
    if (!_undoSlides.empty())
        _undoSlides.pop_back();
    // Releases while `_undoSliding` is still set, so the line counts as taken back and leaves no
    // new record. The shift comes from the last drag step, so the slide must have reached its end
    // before this for the line to land where it came from.
    tileTouchEnded(_undoTile, _undoTouch);
    _undoAvailable = !_undoSlides.empty();
    if (_undoTouch != nullptr)
        _undoTouch->release();
    _undoTouch = nullptr;
    _undoTile = nullptr;
    _undoSliding = false;
    updateUndoButton();
}

// A settled move that cleared nothing can be slid back; a player who never has is shown how.
// Linked lines leave one record each, but sliding the newest back takes all of them along:
// one record stands for the move.
void BaseGameScene::keepMoveForUndo()
{
    // Empty when the last move cleared something, because `spawnLineClearEffect` throws the
    // records away; such a move leaves nothing to slide back.
    if (_undoRecords.empty())
        return;
    _undoSlides.push_back(_undoRecords.back());
    _undoRecords.clear();
    updateUndoButton();
    GameDataManager* data = GameDataManager::getInstance();
    if (!_undoHintEnabled || !_undoAvailable || data == nullptr || data->getPlayerStat("usedUndo") >= 1)
        return;
    // An effect that is still running is not joined by a second one when several moves settle in
    // quick succession.
    const bool ringing = std::any_of(_attentionEffects.begin(), _attentionEffects.end(),
        [](const AttentionLineEffect* effect) { return effect->getName() == "undoButtonEffect" && !effect->isFinished(); });
    if (!ringing)
        playUndoButtonEffect(5);
}

void BaseGameScene::playUndoButtonEffect(int loops)
{
    if (_undoButton == nullptr)
        return;
    const float width = _undoButton->getContentSize().width;
    const engine::Color3B colour = getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin());
    auto* effect = new AttentionLineEffect(8, loops, _undoButton->getPosition(), 2.5f * width, 3.5f * width, _unit,
        0.75f, engine::Color4F(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f), 0.0f);
    effect->setName("undoButtonEffect");
    // Hands over the reference from `new`. The scene keeps the effect alive as its child, while
    // `_attentionEffects` stores just the pointer.
    effect->autorelease();
    addChild(effect, 999999);
    _attentionEffects.push_back(effect);
}

// ---------------------------------------------------------------------------------------------
// Cell edits

void BaseGameScene::queueCellRefill(const ClearTile& cell)
{
    _refillQueue.push_back(cell);
    // A tile about to be refilled must give up its lifts, so none is left over for the cell.
    if (ArtifactTile* tile = getTile(cell.row, cell.column))
        releaseLifts(tile);
}

void BaseGameScene::clearRowWithBand(int row, float seconds)
{
    // The row number itself picks the colour, so row 3 gets the colour of tile type 3 and
    // neighbouring rows differ by type.
    const engine::Color3B colour =
        getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), static_cast<TileType>(row));
    spawnLineClearEffect(row, 0, false, _columns, colour, -1, -1, false, nullptr);
    for (int column = 0; column < _columns; ++column)
        if (ArtifactTile* tile = getTile(row, column))
            tile->startClear(seconds);
}

// A move that clears anything cannot be undone.
TileEffectNode* BaseGameScene::spawnLineClearEffect(int row, int column, bool vertical, int length,
    const engine::Color3B& colour, int startLayout, int endLayout, bool delayed, std::function<void()> onFinished)
{
    // The band stays one unit inside its cells on each edge. Eight tiles of 40 with a unit of 1
    // give 318 by 38.
    const float along = length * _tileSize - 2 * _unit;
    const float across = _tileSize - 2 * _unit;
    const engine::Size size = vertical ? engine::Size(across, along) : engine::Size(along, across);
    engine::Vec2 at = _gridOrigin + engine::Vec2(2 * _unit + column * _tileSize, 2 * _unit + row * _tileSize);
    // The node is anchored at the middle of its starting edge, so only the coordinate across the
    // band moves to the middle. For row 2 with tiles of 40 and a unit of 1, y is 82 + 19 = 101
    // above the grid origin.
    if (vertical)
        at.x += _tileSize / 2 - _unit;
    else
        at.y += _tileSize / 2 - _unit;
    TileClearNode* node = TileClearNode::create(vertical ? 1 : 0, size, colour, startLayout, endLayout, delayed,
        std::move(onFinished), at.x, at.y, vertical ? 0.5f : 0.0f, vertical ? 0.0f : 0.5f, _unit,
        2 * _unit / across, 0.375f);
    if (node != nullptr) {
        _clearEffects.push_back(node);
        addChild(node, 1000);
    }
    // Runs even when no node could be made: the tiles are cleared either way, and sliding a line
    // back would not restore them.
    _undoAvailable = false;
    _undoSlides.clear();
    _undoRecords.clear();
    updateUndoButton();
    return node;
}

// The new tile takes the old one's place in every list that names it, and at its partner, so no
// record outlives the tile it names.
void BaseGameScene::replaceTileInLists(ArtifactTile* old, ArtifactTile* replacement)
{
    auto pending = std::find(_pendingTiles.begin(), _pendingTiles.end(), old);
    if (pending != _pendingTiles.end()) {
        // Taken out and added anew, so the replacement enters the list the way other pending tiles
        // do.
        _pendingTiles.erase(pending);
        addPendingTile(replacement);
    }
    for (LiftedTile& lifted : _liftedTiles)
        if (lifted.tile == old)
            lifted.tile = replacement;
    for (TileSweep& sweep : _tileSweeps)
        if (sweep.tile == old)
            sweep.tile = replacement;
    for (TileFall& fall : _tileFalls)
        if (fall.tile == old)
            fall.tile = replacement;
    std::replace(_deferredBlockedChecks.begin(), _deferredBlockedChecks.end(), old, replacement);
    // The link is changed from both ends: the replacement takes over the old direction, and the
    // partner stops pointing at the tile that is about to go.
    if (ArtifactTile* partner = old->getPartner()) {
        replacement->connectTo(partner, old->getState().connectionDirection);
        partner->setConnectedTile(replacement);
    }
}

// Puts a new tile in the place of an existing one, as tiles are not changed in type here. An empty
// cell gives null. `fresh` drops the split, special type and blocked direction, but the number is
// carried over.
ArtifactTile* BaseGameScene::recreateTile(TileType type, int row, int column, int side, bool drop, bool resolve,
    bool fresh)
{
    ArtifactTile* old = getTile(row, column);
    if (old == nullptr)
        return nullptr;
    const TileState& was = old->getState();
    // Tells which half shows on the given side. If it is the primary half, `type` replaces it and
    // the split type stays; if not, the primary stays and `type` becomes the split type.
    const bool primary = old->isPrimaryOnSide(side);
    // A side replaces only the half that shows there; side 0 the whole tile.
    const TileType splitType = side != 0 && primary ? was.splitType : type;
    const TileType newType = side != 0 && !primary ? was.type : type;
    // Two equal halves make a whole tile. If A and B share a tile and B's side is set to A, both
    // types are A and the layout becomes -1.
    const int layout = fresh || newType == splitType ? -1 : was.splitLayout;
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), newType, splitType,
        layout, fresh ? 0 : was.specialType, engine::Size(_tileSize, _tileSize), was.number,
        fresh ? MoveDirection::none : was.firstBlockedDirection, _unit, zOrder::tile, tileCallbacks());
    if (tile == nullptr)
        return nullptr;
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    animateTileAppearance(tile, drop);
    // Done before the old tile leaves the scene, because that may destroy it while its partner and
    // state are still needed.
    replaceTileInLists(old, tile);
    old->removeFromParent();
    _grid[row][column] = tile;
    addChild(tile, zOrder::tile);
    // Matching reads the board, so it may start only when the new tile is in `_grid` and on the
    // scene.
    if (resolve)
        resolveMatchesNow(0);
    return tile;
}

// Makes a split tile whole, keeping the type seen on one side. Returns false and leaves the board
// as it was if the cell is empty, the tile is already whole or no new tile can be made.
bool BaseGameScene::unsplitTile(int row, int column, int side)
{
    ArtifactTile* old = getTile(row, column);
    if (old == nullptr || old->getState().splitLayout == -1)
        return false;
    const int kept = keptSideOfUnsplit(side);
    const bool slideFlag = side != 2 && side != 4;
    const TileState& was = old->getState();
    ArtifactTile* tile = ArtifactTile::createWhole(LayoutMetrics::getInstance()->getCurrentSkin(),
        old->getTypeOnSide(kept), was.specialType, engine::Size(_tileSize, _tileSize), was.number,
        was.firstBlockedDirection, _unit, zOrder::tile, tileCallbacks());
    if (tile == nullptr)
        return false;
    addChild(tile, zOrder::tile);
    tile->setAnchorPoint(engine::Vec2(0, 0));
    tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
    animateTileAppearance(tile, false);
    // Starts from the old split layout so the change is seen as a slide from the halves to the
    // whole. Sides 2 and 4 pass the flag as 0, other sides as 1.
    tile->startUnsplitSlide(was.splitLayout, slideFlag ? 1 : 0, 0.5f);
    tile->setZOrder(old->getZOrder());
    // The old tile's layout and z order have been read by now; after this its links and list
    // entries are moved over, and only then may it be removed.
    replaceTileInLists(old, tile);
    old->removeFromParent();
    _grid[row][column] = tile;
    ++_unsplitCount;
    // The hook runs last, so whatever it looks up on the board already finds the whole tile and
    // the raised count.
    onTileUnsplit(tile);
    return true;
}
