// Starting, beginning and ending the tutorial's steps, and the step boards.
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/app/WindowPixels.h"
#include "game/modes/tutorial/TutorialScenePShortcuts.h"

#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BoardFileReader.h"
#include "game/board/GridOverlay.h"
#include "game/board/ZOrder.h"
#include "game/ui/ControllerManager.h"
#include "game/ui/FillUpBarNode.h"
#include "game/ui/GCGridTouchManager.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

namespace {

// Shared by the intro step's border and the swipe arrows, which puts both at the same draw order.
constexpr int kFrameOrder = 1000002;
// The scale for a window 640 pixels wide; createSwipeHint grows it with the width, so 1280 pixels
// gives 1280 / 640 * 0.5 = 1.0.
constexpr float kArrowScaleAt640 = 0.5f;
constexpr const char* kSwipeHintText = "Tiles <c>wrap</c> around. Slide to <c>match</c> the tiles.";

} // namespace

// Blanks the step board together with the base grid setup, so cells loaded for an earlier board do
// not carry over.
void TutorialSceneP::setGridSize()
{
    BaseGameScene::setGridSize();
    for (auto& row : stepBoardCells)
        row.fill(BoardCell{});
}

// Empty placeholders that the first step's board replaces where it differs; a scene rebuilt in
// the middle of the guided steps deals a fresh board instead.
void TutorialSceneP::createInitialTiles()
{
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    for (int row = 0; row < _rows; ++row) {
        _grid[row] = new ArtifactTile*[_columns];
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = ArtifactTile::create(skin, TileType::empty, TileType::none, -1, 1,
                engine::Size(_tileSize, _tileSize), 3, MoveDirection::none, _unit, zOrder::tile, tileCallbacks());
            tile->setAnchorPoint(engine::Vec2(0, 0));
            tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
            addChild(tile, zOrder::tile);
            tile->setZOrderRequest(0, zOrder::tile);
            _grid[row][column] = tile;
        }
    }
    if (stepIndex < 2) {
        // The placeholders show nothing; dropping them in still ends the opening drop, which
        // begins the step.
        for (int row = 0; row < _rows; ++row)
            for (int column = 0; column < _columns; ++column)
                _openingDropQueue.push_back(_grid[row][column]);
        return;
    }
    _newTileSpecialType = 1;
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* placeholder = _grid[row][column];
            // The ClearTile points at the placeholder, so the placeholder may leave the scene only
            // after this call. Where no tile comes back, the placeholder keeps its cell and is
            // queued in the tile's stead.
            ArtifactTile* tile = BaseGameScene::createTileForCell(ClearTile{placeholder, row, column, 0});
            if (tile == nullptr) {
                _openingDropQueue.push_back(placeholder);
                continue;
            }
            addChild(tile, zOrder::tile);
            tile->setZOrderRequest(0, zOrder::tile);
            placeholder->removeFromParent();
            _grid[row][column] = tile;
            // Starts hidden, because it is only queued here and has not dropped in yet.
            tile->setVisible(false);
            _openingDropQueue.push_back(tile);
        }
    }
}

// Sets the scene up for a step; beginStep then changes the tiles. `stepIndex` picks the frame,
// prompt, board file and undo state, while the argument `step` decides whether the intro's logo
// and arrows go and the controller hints start.
void TutorialSceneP::startStep(int step)
{
    stepBoardApplied = false;
    // Only the upper end is clamped; a negative index gets past this and is caught by the
    // `inTable` test below.
    stepIndex = std::min(stepIndex, kLastStep);
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const engine::Color3B backdrop = getSkinTileColor(skin, static_cast<TileType>(backdropTileType));
    const float inset = _unit;
    _landingSoundsRowOneOnly = stepIndex == 0;
    if (stepIndex == 0) {
        // Frames a single row of four tiles, one tile above the grid's origin, with an inset on
        // each side: tiles of 100 and an inset of 10 give 420 by 120.
        createGridBorder(engine::Size(4 * _tileSize + 2 * inset, _tileSize + 2 * inset), _gridOrigin.x,
            _gridOrigin.y + _tileSize);
        if (_gridBorder != nullptr)
            _gridBorder->setZOrder(kFrameOrder);
        const float width = windowPixels().width;
        hintArrowRow = engine::Node::create();
        hintArrowRow->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        arrowBasePosition = engine::Vec2(width * 0.5f, _gridOrigin.y + inset + 0.25f * _tileSize);
        hintArrowRow->setPosition(arrowBasePosition);
        addChild(hintArrowRow, kFrameOrder);
        hintArrowRow->setVisible(false);
        // Five copies, one window width apart, so that a row slid sideways by up to two widths
        // still has a copy in view. tileTouchBegan relies on this spacing when it takes whole
        // widths off the position.
        for (float offset : {0.0f, -width, -2 * width, width, 2 * width}) {
            engine::Node* hint = createSwipeHint();
            hint->setPosition(engine::Vec2(offset, 0));
            hintArrowRow->addChild(hint);
        }
    }
    // From here the whole board is in play, so both the border and the clip's stencil grow to the
    // full grid; a stencil left smaller would cut tiles off.
    if (stepIndex == 1) {
        createGridBorder(_gridRect.size, _gridOrigin.x, _gridOrigin.y);
        if (auto* clip = dynamic_cast<engine::ClippingNode*>(_gridClip))
            clip->setStencil(createRectNode(_gridRect.size, _gridOrigin.x, _gridOrigin.y));
    }
    stepDelayTimer.setIdle(0.01f);
    if (step >= 1) {
        controllerHints = true;
        if (logoSprite != nullptr)
            logoSprite->setVisible(false);
        if (logoDotSprite != nullptr)
            logoDotSprite->setVisible(false);
        // The pointer is cleared along with the node, since tileTouchBegan tests it before reading
        // the position.
        if (hintArrowRow != nullptr) {
            hintArrowRow->removeFromParent(true);
            hintArrowRow = nullptr;
        }
        if (step == 1 && _gridTouchManager != nullptr) {
            BaseGameScene::resetControllerFocus();
            if (GCGridTouchManager::isControllerActive()) {
                controllerCursorPlaced = true;
                // cellX and cellY give a tile's corner, because tiles are anchored at (0, 0); half
                // a tile more reaches the centre of column 1, row 0.
                const engine::Vec2 at(cellX(1) + _tileSize / 2, cellY(0) + _tileSize / 2);
                _gridTouchManager->setLastTouchedPosition(at.x, at.y);
                _gridTouchManager->doTouchBegan(false, "", true);
            }
        }
        if (GCGridTouchManager::isControllerActive()) {
            if (ControllerManager::instance().isSiriRemote())
                promptStartDragging("right", 1.0f);
            else
                promptHoldToDrag("right", 1.0f);
            promptSelectTile("left", 1.0f);
        }
    }
    // Guards both ends before indexing: a table shorter than kLastStep leaves the colour and
    // prompt as they were.
    const bool inTable = stepIndex >= 0 && stepIndex < static_cast<int>(steps.size());
    if (inTable) {
        stepColour = steps[static_cast<std::size_t>(stepIndex)].colour;
        setPromptText(steps[static_cast<std::size_t>(stepIndex)].text);
    }
    // Only steps 0 and 1 have a board file. The cells are merely loaded here; `applyStepBoard`
    // tells beginStep to put them on the grid. The loop further down that sets `special` has to
    // follow this load, because both write the same cells.
    if (inTable && stepIndex <= 1) {
        const std::string path = "tutorial/" + steps[static_cast<std::size_t>(stepIndex)].boardFile;
        BoardFileReader::loadPuzzleCells(engine::FileUtils::getInstance()->fullPathForFilename(path), stepBoardCells);
        applyStepBoard = true;
    }
    // Set before updateUndoButton, so the button is updated from this step's value.
    _undoSuppressed = stepIndex < 2;
    updateUndoButton();
    // Step boards never run their tiles' moves down.
    for (auto& row : stepBoardCells)
        for (BoardCell& cell : row)
            cell.special = 1;
    // The screen behind the board takes the step's backdrop, and the board flashes in it.
    setColor(backdrop);
    if (_screenFill != nullptr)
        _screenFill->setColor(backdrop);
    if (_popUpManager != nullptr)
        _popUpManager->setDimColor(backdrop);
    // Built once, at the first step from 1 on; later steps find the pointer set and keep the same
    // bar. The draw node comes first because the bar's constructor takes it.
    if (stepIndex >= 1 && progressBar == nullptr) {
        progressBarDrawNode = engine::DrawNode::create(2.0f);
        addChild(progressBarDrawNode, _promptZOrder);
        progressBar = new FillUpBarNode(accentColourD, accentColourC, progressBarDrawNode,
            _tileSize * static_cast<float>(_columns - 1), 2 * inset);
        progressBar->autorelease();
        const float band = _topBandHeight;
        // Centred over the grid and a little above its top: a band of 200 and tiles of 100 give
        // 0.15 * (200 - 50) = 22.5.
        progressBar->setPosition(engine::Vec2(_gridRect.origin.x + _gridRect.size.width * 0.5f,
            _gridTop + 0.15f * (band - _tileSize * 0.5f)));
        addChild(progressBar, zOrder::gamePrompt);
    }
}

// Builds one copy of the hint: text, two arrow heads and the shaft between them, placed relative
// to the node's own origin so startStep can repeat it at several offsets. An image that fails to
// load is left out and the rest still shows.
engine::Node* TutorialSceneP::createSwipeHint()
{
    const engine::Size window = windowPixels();
    engine::Node* hint = engine::Node::create();
    hint->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    if (engine::ui::RichText* text =
            createPromptRichText(wrapInFontColor(kSwipeHintText, accentColourA), _promptColour, zOrder::gamePrompt)) {
        text->setPosition(engine::Vec2(0, window.height - _tileSize));
        hint->addChild(text);
    }
    const float scale = window.width / 640.0f * kArrowScaleAt640;
    for (float side : {-1.0f, 1.0f}) {
        engine::Sprite* head = engine::Sprite::createWithFile("tutArrow.png");
        if (head == nullptr)
            continue;
        // One image serves both ends; the negative x scale mirrors it for the right-hand head.
        head->setScale(side < 0 ? scale : -scale, scale);
        head->setPosition(engine::Vec2(side * 1.5f * _tileSize, 0));
        hint->addChild(head);
    }
    if (engine::Sprite* shaft = engine::Sprite::createWithFile("tutArrowLine.png")) {
        // Stretched to three tiles, the distance between the heads at -1.5 and +1.5 tiles; only
        // the thickness follows the window scale.
        shaft->setScale(3 * _tileSize / shaft->getContentSize().width, scale);
        hint->addChild(shaft);
    }
    return hint;
}

// Closes a step whichever number is passed: lets go of a held tile, clears the praise and hides
// the prompt.
void TutorialSceneP::endStep(int)
{
    // A tile still held is released through the base with no touch, so the drag does not run on
    // into the next step.
    if (_selectedTile != nullptr)
        BaseGameScene::tileTouchEnded(_selectedTile, nullptr);
    stepBoardApplied = false;
    if (snake != nullptr)
        showPraise("");
    hidePrompt();
}

// Makes the step's change to the board, chosen by `stepIndex`; the argument is only recorded in
// `lastBegunStep`. Expects startStep to have run, since that loads the board and resets the flags.
void TutorialSceneP::beginStep(int step)
{
    // Both flags must agree, and both change here, so a repeated call for the same step does not
    // queue the board again.
    if (!stepBoardApplied && applyStepBoard) {
        applyStepBoard = false;
        queueBoardDifferences(stepBoardCells);
    }
    stepBoardApplied = true;
    if (stepIndex >= 1)
        showSnake();
    if (stepIndex == 2) {
        // The centre tile whose shape the board shows most; ties keep the earlier cell.
        int chosenRow = 1, chosenColumn = 1, chosenCount = 0;
        auto countOf = [this](TileType type) {
            int count = 0;
            for (int row = 0; row < _rows; ++row)
                for (int column = 0; column < _columns; ++column)
                    if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getTypeOnSide(0) == type)
                        ++count;
            return count;
        };
        for (auto [row, column] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}}) {
            const ArtifactTile* tile = getTile(row, column);
            if (tile == nullptr)
                continue;
            const TileType type = tile->getTypeOnSide(0);
            // Types above 2 are not candidates. If none of the four tiles qualifies, the starting
            // choice of row 1, column 1 stands.
            if (static_cast<int>(type) > 2)
                continue;
            const int count = countOf(type);
            // Strictly greater, so with counts 5, 7, 7 and 4 the second cell, row 1, column 2, is
            // chosen and the third does not replace it.
            if (count > chosenCount) {
                chosenRow = row;
                chosenColumn = column;
                chosenCount = count;
            }
        }
        queueTileChange(chosenRow, chosenColumn, -1, 0.0f, true, true);
    } else if (stepIndex == 3) {
        queueTileChange(2, 2, 1, 0.125f, true, true);
    } else if (stepIndex == 4) {
        lowerCentreTileMoves();
    }
    lastBegunStep = step;
}

// Rewrites the four centre tiles to the number 1, one after another, after emptying the overlay
// and restarting the clear count.
void TutorialSceneP::lowerCentreTileMoves()
{
    if (GridOverlay* overlay = getGridOverlay())
        overlay->clear();
    clearCounter = 0;
    float delay = 0.125f;
    for (auto [row, column] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}}) {
        TileRewrite rewrite;
        rewrite.row = row;
        rewrite.column = column;
        rewrite.number = 1;
        rewrite.pulse = true;
        rewrite.lift = true;
        rewrite.clearFirst = false;
        rewrite.delay.restart(delay);
        queueTileRewrite(rewrite);
        // Spaces the rewrites evenly, at 0.125, 0.25, 0.375 and 0.5.
        delay += 0.125f;
    }
}

// Queues a change of one tile's block kind. The rewrite's number is not set here, whereas
// lowerCentreTileMoves sets the number and not the kind.
void TutorialSceneP::queueTileChange(int row, int column, int kind, float delay, bool highlight, bool clearFirst)
{
    TileRewrite rewrite;
    rewrite.row = row;
    rewrite.column = column;
    rewrite.blockKind = kind;
    rewrite.pulse = true;
    rewrite.lift = highlight;
    rewrite.clearFirst = clearFirst;
    rewrite.delay.restart(delay);
    queueTileRewrite(rewrite);
}

// Queues a refill for each cell whose tile lacks the wanted type, so tiles that already match stay
// where they are.
void TutorialSceneP::queueBoardDifferences(const BoardCellGrid& cells)
{
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = getTile(row, column);
            const auto type = static_cast<TileType>(cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].type);
            if (tile == nullptr || tile->hasTypeOnSide(type, 1))
                continue;
            queueCellRefill(ClearTile{tile, row, column, 0});
            // Restarted for each differing cell, so the wait counts from the last one queued; a
            // board that already matches leaves the timer alone.
            _refillTimer.restart(0.075f);
        }
    }
}

// Hides the node without removing it, so `_prompt` stays usable for later text.
void TutorialSceneP::hidePrompt()
{
    if (_prompt != nullptr)
        _prompt->setVisible(false);
}
