/*
 * Turns a touch into the use of a power-up: a press picks a charged box, moves aim it at a cell
 * and a side, and the release applies it or puts it back. Between those steps the state lives in
 * _selectedPowerUp, the aimed row, column and side, and _powerUpTargets, which aiming fills and
 * applying reads. The swapAll kind needs two drops, so its first cell waits in _swapAllPick until
 * the next touch ends. Each way out passes through releasePowerUpSelection, which must come after
 * the code that still reads the aim.
 */
#include "game/board/BaseGameScene.h"

#include "engine/content/Sprite.h"
#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/IOSUtilities.h"
#include "game/board/PowerUp.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/visual/PowerUpSwapAll.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRaisedBoxZ = 999998;
// Higher than the swapAll pick's order, so a preview is drawn over the pick when both are children
// of the scene.
constexpr int kPreviewZ = 9999999;
constexpr int kSwapAllPickZ = 9999997;
constexpr int kPickUpSound = 84;
constexpr int kUsedSound = 85;
constexpr int kRefusedSound = 92;
// Grid touch manager modes: 2 holds a box above the grid, 3 aims it over the grid.
constexpr int kHoldingMode = 2;
constexpr int kAimingMode = 3;

int kindOf(PowerUpType type)
{
    return static_cast<int>(type);
}

// The kind a super form previews on every tile it will reach; -1 for the kinds without
// previews.
int previewKindFor(PowerUpType type)
{
    // Kinds 100 to 103 map to 0 to 3, so 102 previews as 2, while 12 falls through to -1.
    const int t = kindOf(type);
    if (t == 10)
        return 5;
    if (t == 11)
        return 4;
    if (t >= 100 && t <= 103)
        return t - 100;
    // Has to follow the test for 100 to 103, since those numbers are also at least 13.
    if (t >= 13)
        return 5;
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Picking up

bool BaseGameScene::sceneTouchBegan(engine::Touch* touch, engine::Event* event)
{
    const bool insideGrid = touch != nullptr && _gridRect.containsPoint(touch->getLocation());
    // A touch in these states is claimed by returning true, but selects nothing. Once the run has
    // ended, a touch on the grid brings up the game-over pop-up, while one outside it can still
    // reach the boxes if the scene is not busy.
    if (isBusy() || (_runEnded && insideGrid)) {
        if (_runEnded && !popUpOpen())
            pushGameOverPopUp();
        return true;
    }
    if (touch == nullptr || _powerUps[PowerUpSlots::kMiddle] == nullptr)
        return false;
    // While a swapAll pick is waiting, a touch anywhere carries on with the same power-up, without
    // looking for a box under the finger.
    PowerUp* slot = _swapAllPick != nullptr ? _swapAllPick->powerUp : pickPowerUpAt(touch->getLocation());
    if (slot == nullptr)
        return false;

    for (PowerUp* box : _powerUps)
        if (box != nullptr)
            box->setZOrder(kRaisedBoxZ);
    finishAnimationsNamed("powers");
    _selectedPowerUp = slot;
    slot->setScale(2 * _powerUpRestScale);
    if (_gridTouchManager != nullptr) {
        _gridTouchManager->setMode(kHoldingMode);
        _gridTouchManager->setHolding(true);
        // A controller aims a swap at the boundary between the two cells it exchanges.
        if (slot->type == PowerUpType::swapHorizontal || slot->type == PowerUpType::swapVertical) {
            _gridTouchManager->clearRow(0);
            const bool horizontal = slot->type == PowerUpType::swapHorizontal;
            for (int row = 0; row < _rows; ++row) {
                for (int column = 0; column < _columns; ++column) {
                    // Horizontal swaps get points on the left edge of every column but the first,
                    // vertical ones on the lower edge of every row but row 0. With 4 columns that
                    // makes 3 points in each row, one for each neighbouring pair.
                    if (horizontal && column > 0)
                        _gridTouchManager->addTouchPoint(0, cellX(column), cellY(row) + _tileSize / 2);
                    else if (!horizontal && row < _rows - 1)
                        _gridTouchManager->addTouchPoint(0, cellX(column) + _tileSize / 2, cellY(row + 1));
                }
            }
        } else {
            resetControllerFocus();
        }
    }
    // The box rides one box size above the finger, which would otherwise cover it; aimPowerUp
    // keeps the same offset.
    slot->setPosition(touch->getLocation() + engine::Vec2(0.0f, _powerUpBoxSize));
    slot->setOpacity(255);
    slot->setZOrder(zOrder::powerUpsTemp);
    // The tile size is divided by the box's own scale so that the preview comes out at tile size
    // once that scale is applied to it; a zero scale must not reach the division.
    if (slot->getScale() > 0)
        slot->showSwapPreview(_tileSize / slot->getScale());
    sceneTouchBeganHook();
    AudioManager::getInstance()->playSound(kPickUpSound);
    IOSUtilities::hapticFeedback(0);
    // Aims at once, so that a second swapAll touch released without moving still has a target
    // cell.
    if (_swapAllPick != nullptr)
        sceneTouchMoved(touch, event);
    return true;
}

PowerUp* BaseGameScene::pickPowerUpAt(const engine::Vec2& at) const
{
    const float gridTop = _gridOrigin.y + _gridRect.size.height;
    const engine::Vec2& left = _powerUpCentres[PowerUpSlots::kLeft];
    const engine::Vec2& middle = _powerUpCentres[PowerUpSlots::kMiddle];
    const engine::Vec2& right = _powerUpCentres[PowerUpSlots::kRight];
    const float box = _powerUpBoxSize;
    // Boxes can be picked only above the grid, up to two box sizes over the middle centre.
    if (!(at.y > gridTop && at.y < middle.y + 2 * box))
        return nullptr;
    auto charged = [this](int index) { return _powerUps[index] != nullptr && _powerUps[index]->charged; };
    // The zones overlap and the middle is asked first. With centres at 100, 200 and 300 and a box
    // of 60, the middle covers 130 to 270 and the right 200 to 420, so a touch at 220 picks the
    // middle if it is charged and otherwise the right.
    if (charged(PowerUpSlots::kMiddle) && at.x > left.x + box / 2 && at.x < right.x - box / 2)
        return _powerUps[PowerUpSlots::kMiddle];
    if (charged(PowerUpSlots::kRight) && at.x > middle.x && at.x < right.x + 2 * box)
        return _powerUps[PowerUpSlots::kRight];
    if (charged(PowerUpSlots::kLeft) && at.x > left.x - 2 * box && at.x < middle.x)
        return _powerUps[PowerUpSlots::kLeft];
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Aiming

void BaseGameScene::sceneTouchMoved(engine::Touch* touch, engine::Event*)
{
    if (_selectedPowerUp == nullptr || touch == nullptr)
        return;
    aimPowerUp(touch->getLocation());
}

void BaseGameScene::aimPowerUp(const engine::Vec2& touch)
{
    PowerUp* slot = _selectedPowerUp;
    slot->setPosition(touch + engine::Vec2(0.0f, _powerUpBoxSize));
    slot->setOpacity(255);
    // From here on the cell is chosen by the raised box, not by the finger below it.
    const engine::Vec2 at = slot->getPosition();
    if (at.y >= _gridRect.origin.y + _gridRect.size.height) {
        // Leaving the grid forgets the aim, so a release up here applies nothing, and coming back
        // to the same cell counts as a new aim and builds the previews again.
        if (slot->dragging) {
            slot->endDrag();
            clearPowerUpPreviews();
            _aimedRow = -1;
            _aimedColumn = -1;
        }
        if (_gridTouchManager != nullptr)
            _gridTouchManager->setMode(kHoldingMode);
        return;
    }
    if (_gridTouchManager != nullptr)
        _gridTouchManager->setMode(kAimingMode);
    slot->beginDrag();
    onPowerUpDragged(slot->type);

    const float pitch = _tileSize + 2 * _unit;
    // With a tile of 100 and a unit of 5 the pitch is 110, so an offset of 250 gives column 2. The
    // clamp keeps positions outside the grid on its nearest line.
    int column = std::clamp(static_cast<int>(std::trunc((at.x - _gridOrigin.x) / pitch)), 0, _columns - 1);
    int row = std::clamp(static_cast<int>(std::trunc((at.y - _gridOrigin.y) / pitch)), 0, _rows - 1);
    float centreX = _gridOrigin.x + _unit + _tileSize / 2 + column * _tileSize;
    float centreY = _gridRect.origin.y + _unit + _tileSize / 2 + row * _tileSize;
    // A swap aims at the boundary between the pair of lines it exchanges.
    const float third = _gridRect.size.width / 3;
    if (slot->type == PowerUpType::swapVertical) {
        // The upper limit is _rows - 2 because the swap also uses row + 1. With a grid 300 wide a
        // third is 100, so an offset of 150 gives row 1 and the box snaps to the boundary between
        // rows 1 and 2.
        row = std::clamp(static_cast<int>(std::trunc((at.y - _gridOrigin.y) / third)), 0, _rows - 2);
        centreY = _gridRect.origin.y + _unit + _tileSize * (row + 1);
    } else if (slot->type == PowerUpType::swapHorizontal) {
        column = std::clamp(static_cast<int>(std::trunc((at.x - _gridOrigin.x) / third)), 0, _columns - 2);
        centreX = _gridOrigin.x + _unit + _tileSize * (column + 1);
    }
    const engine::Vec2 centre(centreX, centreY);
    const int side = aimedSideFor(getTile(row, column), touch, centre);
    // An unchanged aim keeps its previews and targets; only the box is snapped back, since it was
    // moved to the finger above.
    if (column == _aimedColumn && row == _aimedRow && side == _aimedSide) {
        slot->setPosition(centre);
        return;
    }
    _aimedSide = side;
    // This empties the target list too, so it must run before the new targets are added.
    clearPowerUpPreviews();
    const int previewKind = previewKindFor(slot->type);
    if (previewKind >= 0) {
        if (const ArtifactTile* aimed = getTile(row, column))
            showPowerUpPreviews(static_cast<PowerUpType>(previewKind), aimed->getTypeOnSide(side), row, column);
    } else if (slot->type == PowerUpType::swapAll && _swapAllPick != nullptr) {
        turnSwapAllArrows(centre);
    }
    // The aimed cell is added here for every kind, because showPowerUpPreviews skips it. A kind
    // without previews therefore has exactly this one target.
    _powerUpTargets.push_back(PowerUpTarget{row, column, side});
    _aimedColumn = column;
    _aimedRow = row;
    slot->setPosition(centre);
}

int BaseGameScene::aimedSideFor(const ArtifactTile* tile, const engine::Vec2& touch, const engine::Vec2& centre) const
{
    // A missing tile is treated like layout -1, which takes the default weights and still yields
    // side 1 or 2.
    const int layout = tile != nullptr ? tile->getState().splitLayout : -1;
    float wx = 1.0f;
    float wy = 1.0f;
    switch (layout) {
    case 0: wy = -1.0f; break;
    case 2: wx = 0.0f; break;
    case 3: wy = 0.0f; break;
    default: break;
    }
    // The sign of d tells on which side of the dividing line the touch lies. For a touch 10 right
    // of and 30 above the centre, layout 0 gives 10 - 30 = -20 and side 1, the default gives 40
    // and side 2, and layout 2 looks at the height alone and gives side 3.
    const float d = wx * (touch.x - centre.x) + wy * (touch.y - centre.y);
    if (layout == 2)
        return d > 0 ? 3 : 4;
    return d > 0 ? 2 : 1;
}

void BaseGameScene::showPowerUpPreviews(PowerUpType previewKind, TileType type, int row, int column)
{
    for (int r = 0; r < _rows; ++r) {
        for (int c = 0; c < _columns; ++c) {
            const ArtifactTile* tile = getTile(r, c);
            if ((r == row && c == column) || tile == nullptr)
                continue;
            // Only the lowest matching side is kept, so a tile showing the type on several sides
            // is still targeted once.
            int firstSide = 0;
            for (int s = 1; s <= 4 && firstSide == 0; ++s)
                if (tile->hasTypeOnSide(type, s))
                    firstSide = s;
            if (firstSide == 0)
                continue;
            const float x = _gridOrigin.x + _unit + _tileSize / 2 + c * _tileSize;
            const float y = _gridRect.origin.y + _unit + _tileSize / 2 + r * _tileSize;
            PowerUp* preview = PowerUp::create(previewKind, x, y);
            // Without a preview the tile is not made a target either, so the power-up reaches only
            // tiles that were marked for the player, besides the aimed one.
            if (preview == nullptr)
                continue;
            preview->setScale(2 * _powerUpRestScale);
            addChild(preview, kPreviewZ);
            _powerUpPreviews.push_back(preview);
            _powerUpTargets.push_back(PowerUpTarget{r, c, firstSide});
        }
    }
}

// Previews and targets are dropped together, so code that still needs the targets has to read them
// first.
void BaseGameScene::clearPowerUpPreviews()
{
    for (PowerUp* preview : _powerUpPreviews)
        preview->removeFromParent();
    _powerUpPreviews.clear();
    _powerUpTargets.clear();
}

void BaseGameScene::turnSwapAllArrows(const engine::Vec2& centre)
{
    engine::Vec2 towards = _swapAllPick->getPosition() - centre;
    const float length = towards.length();
    // The length is zero when the aim is on the pick itself, and dividing by it must be avoided.
    if (length > 0)
        towards = towards / length;
    // The factor turns radians into degrees and reverses the sense of rotation. A pick straight
    // above the aim gives -90 for its icon and -270 for the held box's arrow, so the two point in
    // opposite directions.
    const float angle = -57.29578f * std::atan2(towards.y, towards.x);
    if (_swapAllPick->icon != nullptr)
        _swapAllPick->icon->setRotation(angle);
    if (_selectedPowerUp != nullptr && _selectedPowerUp->arrowIcon != nullptr)
        _selectedPowerUp->arrowIcon->setRotation(angle - 180.0f);
}

// ---------------------------------------------------------------------------------------------
// Applying

void BaseGameScene::sceneTouchEnded(engine::Touch*, engine::Event*)
{
    if (_powerUps[PowerUpSlots::kMiddle] == nullptr)
        return;
    // Read before the power-up is applied, because applying it can empty a slot and change the
    // answer.
    const bool allChargedBefore = _powerUpSlots.allCharged();
    PowerUp* slot = _selectedPowerUp;
    const bool overGrid = slot != nullptr && slot->getPosition().y < _gridOrigin.y + _gridRect.size.height &&
                          _aimedRow >= 0 && _aimedRow < _rows && _aimedColumn >= 0 && _aimedColumn < _columns;
    bool applied = false;
    bool marksUndo = false;
    // Kept from before the slot is emptied, so that afterPowerUpApplied is told the kind that was
    // dropped.
    const PowerUpType type = slot != nullptr ? slot->type : PowerUpType::none;
    if (overGrid) {
        _chainRuns = 0;
        _chainPasses = 0;
        applied = applySelectedPowerUp(marksUndo);
        if (allChargedBefore) {
            selectNextPowerUpToCharge();
            _powerUpSlots.progress = 0;
        }
        useSuperPower();
    }
    if (slot != nullptr && applied) {
        afterPowerUpApplied(type, marksUndo);
    } else {
        // A drop that was not applied puts the box back and also gives up a waiting swapAll pick.
        // After a successful drop the pick is left alone, since it may just have been placed.
        releasePowerUpSelection();
        dropSwapAllPick();
    }
    clearPowerUpPreviews();
    if (!applied && !isBusy()) {
        AudioManager::getInstance()->playSound(kRefusedSound);
        IOSUtilities::hapticFeedback(0);
    }
}

// Returns whether the drop was accepted. Setting marksUndo makes afterPowerUpApplied throw the
// undo history away; a case that leaves it untouched keeps the caller's false.
bool BaseGameScene::applySelectedPowerUp(bool& marksUndo)
{
    const int t = kindOf(_selectedPowerUp->type);
    const int row = _aimedRow;
    const int column = _aimedColumn;
    ArtifactTile* tile = getTile(row, column);
    if (tile == nullptr)
        return false;
    const int shape = t >= 100 && t <= 103 ? t - 100 : t;
    const auto shapeType = static_cast<TileType>(shape);
    // When sides 1 and 2 both show the shape already, neither shape branch is taken and the switch
    // ends in its default, so the drop is refused and the slot stays charged.
    const bool applicable = !(tile->hasTypeOnSide(shapeType, 1) && tile->hasTypeOnSide(shapeType, 2));
    AudioManager* audio = AudioManager::getInstance();
    auto swapAndResolve = [&](int fromRow, int fromColumn, int otherRow, int otherColumn) {
        swapCells(fromRow, fromColumn, otherRow, otherColumn);
        // The cells are read again because the two tiles have changed places or, if one was
        // missing, stayed where they were.
        for (ArtifactTile* swapped : {getTile(fromRow, fromColumn), getTile(otherRow, otherColumn)})
            if (swapped != nullptr)
                swapped->startScaleIn(0.75f);
        audio->playSound(93);
        resolveMatchesNow(0);
    };
    // A copy, so the loops below do not depend on the shared list staying unchanged while tiles
    // are rebuilt and cleared.
    const std::vector<PowerUpTarget> targets = _powerUpTargets;

    if (t >= 0 && t <= 3 && applicable) {
        applyShapePowerUp(tile, tile->getTypeOnSide(0), shapeType, 0, row, column);
        emptySelectedPowerUp();
        resolveMatchesNow(0);
        audio->playSound(86);
        // The cell is read again, since the tile from before the change may have been replaced or
        // matched away. The history is dropped only if a split tile stands there now; otherwise
        // the recorded change remains.
        const ArtifactTile* now = getTile(row, column);
        marksUndo = now != nullptr && now->getState().splitLayout != -1;
        return true;
    }
    if (t >= 100 && t <= 103 && applicable) {
        // Each target brings its own side, because the matching type can sit on a different side
        // in every tile.
        for (const PowerUpTarget& target : targets)
            if (ArtifactTile* reached = getTile(target.row, target.column))
                applyShapePowerUp(
                    reached, reached->getTypeOnSide(target.side), shapeType, target.side, target.row, target.column);
        emptySelectedPowerUp();
        resolveMatchesNow(0);
        audio->playSound(87);
        marksUndo = true;
        return true;
    }
    switch (t) {
    case 4:
        applyAddPowerUp(tile);
        _undoAvailable = false;
        emptySelectedPowerUp();
        audio->playSound(88);
        marksUndo = true;
        return true;
    case 5:
        applyDestroyPowerUp(tile, row, column);
        finishPowerUpUse();
        audio->playSound(90);
        return true;
    case 6:
        emptySelectedPowerUp();
        // Aiming stops at _columns - 2 for this kind, so column + 1 is still on the board; case 7
        // relies on the same limit for rows.
        swapAndResolve(row, column, row, column + 1);
        marksUndo = true;
        return true;
    case 7:
        emptySelectedPowerUp();
        swapAndResolve(row, column, row + 1, column);
        marksUndo = true;
        return true;
    case 10:
        for (const PowerUpTarget& target : targets) {
            ArtifactTile* reached = getTile(target.row, target.column);
            if (reached == nullptr)
                continue;
            // A split tile loses only the targeted side, while a whole one is cleared and its cell
            // queued for refill.
            if (reached->getState().splitLayout != -1)
                unsplitTile(target.row, target.column, target.side);
            else
                applyDestroyPowerUp(reached, target.row, target.column);
        }
        finishPowerUpUse();
        audio->playSound(91);
        return true;
    case 11:
        // A cell that has become empty is passed as null, which applyAddPowerUp ignores.
        for (const PowerUpTarget& target : targets)
            applyAddPowerUp(getTile(target.row, target.column));
        _undoAvailable = false;
        emptySelectedPowerUp();
        audio->playSound(89);
        marksUndo = true;
        return true;
    case 12:
        // The first drop only marks a cell and spends nothing: the slot is emptied on the second
        // drop, so cancelling in between costs the player nothing.
        if (_swapAllPick == nullptr) {
            auto* pick = new PowerUpSwapAll();
            if (!pick->init(_selectedPowerUp, row, column, tile->getPositionX() + _tileSize / 2,
                    tile->getPositionY() + _tileSize / 2 + _unit)) {
                // Until autorelease is called the object belongs to this code, so a failed init
                // has to delete it here.
                delete pick;
                return false;
            }
            pick->autorelease();
            pick->setScale(2 * _powerUpRestScale);
            addChild(pick, kSwapAllPickZ);
            _swapAllPick = pick;
            audio->playSound(94);
            return true;
        }
        // Dropping on the marked cell again counts as a refusal, and sceneTouchEnded then removes
        // the pick.
        if (_swapAllPick->row == row && _swapAllPick->column == column)
            return false;
        {
            // Copied first, because dropSwapAllPick lets go of the object that holds them.
            const int pickRow = _swapAllPick->row;
            const int pickColumn = _swapAllPick->column;
            _undoAvailable = false;
            emptySelectedPowerUp();
            dropSwapAllPick();
            swapAndResolve(pickRow, pickColumn, row, column);
        }
        return true;
    default: return false;
    }
}

void BaseGameScene::afterPowerUpApplied(PowerUpType type, bool marksUndo)
{
    AudioManager::getInstance()->playSound(kUsedSound);
    if (GameDataManager* data = GameDataManager::getInstance())
        data->incrementPlayerStat("usedPowerCount");
    _powerUpPulseTimer.setIdle(_powerUpPulseTimer.duration);
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (ArtifactTile* tile = getTile(row, column))
                tile->setIndicatorReady(true);
    updateLineIndicators();
    _gameOverCheckRequested = true;
    resetControllerFocus();
    const bool pickPending = _swapAllPick != nullptr;
    if (_gridTouchManager != nullptr) {
        if (pickPending) {
            // The cursor waits beside the pick, on the side away from the grid's edge.
            const float shift = 0.75f * _tileSize * (_aimedRow == 0 ? 1.0f : -1.0f);
            _gridTouchManager->setLastTouchedPosition(
                _swapAllPick->getPositionX(), _swapAllPick->getPositionY() + shift);
        }
        if (_controllerActive) {
            // A busy scene would swallow the controller's next touch, so it is noted for later
            // together with the argument it would have had.
            if (isBusy()) {
                _controllerTouchPending = true;
                _controllerTouchArgument = !pickPending;
            } else {
                _gridTouchManager->doTouchBegan(false, "", !pickPending);
            }
        }
    }
    onPowerUpUsed(type);
    if (marksUndo) {
        _undoAvailable = false;
        _undoRecords.clear();
        _undoSlides.clear();
        updateUndoButton();
    }
    // Comes last because it resets the aimed row, which the cursor shift above still reads.
    releasePowerUpSelection();
}

void BaseGameScene::dropSwapAllPick()
{
    if (_swapAllPick == nullptr)
        return;
    _swapAllPick->removeFromParent();
    _swapAllPick = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Releasing

void BaseGameScene::releasePowerUpSelection()
{
    // With nothing selected this does nothing, so the paths that end a touch can call it freely.
    if (_selectedPowerUp == nullptr)
        return;
    _selectedPowerUp->hideSwapPreview();
    if (_selectedPowerUp != nullptr && _powerUps[PowerUpSlots::kMiddle] != nullptr) {
        // All the boxes are reset, not only the held one, so the row returns to its resting scale,
        // opacity and places.
        for (int i = 0; i < PowerUpSlots::kCount; ++i) {
            if (_powerUps[i] == nullptr)
                continue;
            _powerUps[i]->setScale(_powerUpRestScale);
            _powerUps[i]->setOpacity(127);
            _powerUps[i]->setPosition(_powerUpCentres[i]);
        }
    }
    _selectedPowerUp = nullptr;
    if (_gridTouchManager != nullptr) {
        _gridTouchManager->setHolding(false);
        _gridTouchManager->setMode(0);
    }
    _aimedRow = -1;
    _aimedColumn = -1;
}

void BaseGameScene::sceneTouchCancelled(engine::Touch* touch, engine::Event*)
{
    // Cancelling applies nothing and empties no slot; a half-finished swapAll is forgotten as
    // well.
    releasePowerUpSelection();
    dropSwapAllPick();
    clearPowerUpPreviews();
    // A tile held at the same time is let go only if the cancelled touch is the controller's own.
    if (_selectedTile != nullptr && isControllerTouch(touch))
        tileTouchCancelled(_selectedTile, touch);
    resetControllerFocus();
}

void BaseGameScene::onControllerBackWithPowerUp()
{
    if (_gridTouchManager == nullptr)
        return;
    // The caller must have a power-up selected. If it has not been brought over the grid, the
    // controller's touch is cancelled and row 0 selected before a new touch begins; if it has, the
    // new touch begins directly.
    if (!_selectedPowerUp->dragging) {
        _gridTouchManager->cancelFakeTouch(true, true);
        _gridTouchManager->selectRow(0);
    }
    _gridTouchManager->doTouchBegan(false, "", true);
}
