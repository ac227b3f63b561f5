// Counted moves and stars, the solved board and its records, and the stuck board.
#include "game/modes/venture/PuzzleGameScene.h"

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Touch.h"
#include "game/app/AudioManager.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonMembers.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

constexpr int completedSound = 131;
// Opacities run to 255, so the shade goes from about 75% at rest to about 90% under a finger. The
// resting value must match the initial overlayShade in the header.
constexpr std::uint8_t pressedShade = 229;
constexpr std::uint8_t restingShade = 191;

} // namespace

// Both limits are inclusive and the stricter one is tested first. With limits of 8 and 5, five
// moves earn 3 stars, six to eight earn 2, and nine or more earn 1.
int PuzzleGameScene::starsFor(int moves, int twoStarLimit, int threeStarLimit)
{
    if (moves <= threeStarLimit)
        return 3;
    return moves <= twoStarLimit ? 2 : 1;
}

// With the same limits of 8 and 5, four moves show 5, six moves show 8 and nine moves give -1.
int PuzzleGameScene::starLimitFor(int moves, int twoStarLimit, int threeStarLimit)
{
    if (moves > twoStarLimit)
        return -1;
    return moves <= threeStarLimit ? threeStarLimit : twoStarLimit;
}

void PuzzleGameScene::countMove(bool counted, bool undo)
{
    // The base call comes first because the display is drawn from _netMoveCount, which is read
    // only after it.
    BaseGameScene::countMove(counted, undo);
    if (counted)
        updateStarDisplay(_netMoveCount);
}

void PuzzleGameScene::updateStarDisplay(int moves)
{
    if (movesLabel != nullptr)
        movesLabel->setString(std::to_string(moves));
    // Visibility is set both ways, so a star returns if the count falls back within its limit. The
    // first star is never hidden, since every solve earns at least one.
    if (starFills[1] != nullptr)
        starFills[1]->setVisible(moves <= twoStarMoves);
    if (starFills[2] != nullptr)
        starFills[2]->setVisible(moves <= threeStarMoves);
    const int limit = starLimitFor(moves, twoStarMoves, threeStarMoves);
    if (starLimitLabel != nullptr) {
        // The test hides the label for -1 and also for a limit of 0.
        starLimitLabel->setVisible(limit > 0);
        if (limit > 0)
            starLimitLabel->setString(std::to_string(limit));
    }
}

bool PuzzleGameScene::isBoardCleared() const
{
    return countPresentTiles() == 0;
}

// The last refill has landed. A board emptied while a pop-up is open is completed once the
// pop-ups have gone (see update), so a solved puzzle is never lost to an open menu.
void PuzzleGameScene::onFillNewTilesComplete()
{
    if (isBoardCleared()) {
        if (_popUpManager != nullptr && _popUpManager->hasPopUps())
            completionPending = true;
        else
            completePuzzle();
    }
    // This runs after each completed fill, but the flag in the player's statistics stops the
    // introduction from being shown again.
    showIntroOnce();
}

void PuzzleGameScene::completePuzzle()
{
    // A late landing and the pop-ups' closing may both ask; the puzzle is solved once.
    completionPending = false;
    if (solved)
        return;
    solved = true;
    const VentureEpisodeCatalog* catalog = VentureEpisodeCatalog::getInstance();
    int nextPack = pack;
    int nextIndex = puzzleIndex + 1;
    // Past the end of a pack the next puzzle is the first of the following pack. In a pack of 20,
    // index 19 leads to index 0 of the next one. The last pack has no successor, so there the
    // choice wraps to its own first puzzle.
    if (nextIndex >= catalog->getPuzzleCount(pack)) {
        nextPack = std::min(pack + 1, catalog->getEpisodeCount() - 1);
        nextIndex = 0;
    }
    const int moves = _netMoveCount;
    const int stars = starsFor(moves, twoStarMoves, threeStarMoves);
    GameDataManager* data = GameDataManager::getInstance();
    int status = 0, prevStatus = 0, storedMoves = 0, seconds = 0, storedStars = 0;
    data->getPuzzleResult(pack, puzzleIndex, status, prevStatus, storedMoves, seconds, storedStars);
    // Only a better star rating replaces the record, so the same stars with fewer moves change
    // nothing. A solve earns at least one star, so a puzzle with no stars stored is always
    // recorded.
    if (storedStars < stars)
        data->setPuzzleResult(pack, puzzleIndex, 2, moves, 0, stars);
    data->getPuzzleResult(nextPack, nextIndex, status, prevStatus, storedMoves, seconds, storedStars);
    // Only status 0 is raised to 1, so a next puzzle that already has a result keeps it, including
    // when the choice has wrapped round.
    if (status == 0)
        data->setPuzzleResult(nextPack, nextIndex, 1, 0, 0, 0);
    data->slotSave["lastPuzzleIndex"] = nextIndex;
    data->slotSave["lastPuzzlePack"] = nextPack;

    // The menu goes in before the completed pop-up, so it is already there beneath it.
    pushPuzzleMenu(true);
    if (_popUpManager != nullptr)
        _popUpManager->pushPuzzleCompleted(moves, twoStarMoves, threeStarMoves, [this] { nextReleased(); },
            [this] { retryReleased(); });
    AudioManager::getInstance()->playSound(completedSound, false, -1);
}

void PuzzleGameScene::showIntroOnce()
{
    GameDataManager* data = GameDataManager::getInstance();
    nlohmann::json* stats = data->getPlayerStats();
    // Without statistics there is nowhere to remember the introduction, so it is not shown.
    // Without a pop-up manager the flag stays unset, which leaves the introduction for a later
    // scene.
    if (stats == nullptr || jsonMemberBool(*stats, "seenIntroToPuzzleMode", false) || _popUpManager == nullptr)
        return;
    LocManager* loc = LocManager::getInstance();
    auto* intro = new InfoPopUp();
    PopUpManager* manager = _popUpManager;
    const bool built = intro->init(LayoutMetrics::getInstance()->getCurrentSkin(), loc->getText(TextKeys::menu_puzzleMode, ""),
        loc->getText(TextKeys::prompt_puzzleMode, ""), loc->getText(TextKeys::button_letsGo, ""), [manager] { manager->popPopUp(); });
    _popUpManager->pushIfBuilt(intro, built, 0);
    (*stats)["seenIntroToPuzzleMode"] = true;
}

// ---------------------------------------------------------------------------------------------
// The stuck board

int PuzzleGameScene::countPresentTiles() const
{
    int present = 0;
    for (int row = 0; row < _rows; ++row)
        for (int column = 0; column < _columns; ++column)
            if (const ArtifactTile* tile = getTile(row, column); tile != nullptr && tile->getTypeOnSide(0) != TileType::empty)
                ++present;
    return present;
}

// Every line holding a tile also holds one that can no longer move along it; false when no
// line holds a tile.
bool PuzzleGameScene::everyOccupiedLineBlocked(bool rows) const
{
    const int lines = rows ? _rows : _columns;
    const int length = rows ? _columns : _rows;
    const MoveDirection along = rows ? MoveDirection::row : MoveDirection::column;
    bool anyOccupied = false;
    for (int line = 0; line < lines; ++line) {
        bool occupied = false;
        for (int k = 0; k < length; ++k) {
            // The line index is the row when rows are examined and the column otherwise, so the
            // two arguments change places.
            const ArtifactTile* tile = rows ? getTile(line, k) : getTile(k, line);
            occupied |= tile != nullptr && tile->getTypeOnSide(0) != TileType::empty;
        }
        // An empty line is skipped before canMoveLine is asked, because moving it would not help.
        // One occupied line that can still move is enough to end the search.
        if (!occupied)
            continue;
        anyOccupied = true;
        if (canMoveLine(along, line))
            return false;
    }
    return anyOccupied;
}

// An empty board is solved, never stuck: its completion may only be waiting for a pop-up.
bool PuzzleGameScene::checkGameOver()
{
    // Until the puzzle is loaded the grid holds only placeholders, which say nothing about being
    // stuck.
    if (!puzzleLoaded)
        return false;
    const int present = countPresentTiles();
    if (present == 0)
        return false;
    // One or two tiles count as stuck even if their lines can still move. From three tiles on, the
    // board is stuck only when the occupied rows and the occupied columns are all blocked.
    if (present < 3)
        return true;
    return everyOccupiedLineBlocked(true) && everyOccupiedLineBlocked(false);
}

bool PuzzleGameScene::insideGrid(const engine::Vec2& point) const
{
    return _gridRect.containsPoint(point);
}

bool PuzzleGameScene::sceneTouchBegan(engine::Touch* touch, engine::Event* event)
{
    // With the overlay up, a touch on the grid is taken here and the base class never sees it
    // begin. Touches outside the grid still go to the base.
    if (_gameOverShade != nullptr && touch != nullptr && insideGrid(touch->getLocation())) {
        overlayPressed = true;
        overlayShade = pressedShade;
        _gameOverShade->setOpacity(overlayShade);
        return true;
    }
    return BaseGameScene::sceneTouchBegan(touch, event);
}

void PuzzleGameScene::sceneTouchMoved(engine::Touch* touch, engine::Event* event)
{
    // The starting point decides, so a finger that slides in from outside does not change the
    // shade. One that began on the grid and slides off returns it to rest, and update repeats the
    // stored shade.
    if (_gameOverShade != nullptr && touch != nullptr && insideGrid(touch->getStartLocation())) {
        overlayShade = insideGrid(touch->getLocation()) ? pressedShade : restingShade;
        _gameOverShade->setOpacity(overlayShade);
    }
    BaseGameScene::sceneTouchMoved(touch, event);
}

void PuzzleGameScene::sceneTouchEnded(engine::Touch* touch, engine::Event* event)
{
    overlayPressed = false;
    // The restart needs the finger to go down and come up inside the grid, so sliding off before
    // lifting cancels it.
    if (_gameOverShade != nullptr && touch != nullptr && insideGrid(touch->getStartLocation()) &&
        insideGrid(touch->getLocation())) {
        restart();
        return;
    }
    BaseGameScene::sceneTouchEnded(touch, event);
}
