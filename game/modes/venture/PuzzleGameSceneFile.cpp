// Which file a puzzle comes from, reading it, and placing its tiles one by one.
#include "game/modes/venture/PuzzleGameScene.h"

#include "engine/content/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "game/board/BoardFileReader.h"
#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"
#include "game/modes/venture/DownloadedPuzzleFile.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/visual/RectangleSprite.h"

#include <nlohmann/json.hpp>

void PuzzleGameScene::update(float dt)
{
    BaseGameScene::update(dt);
    // Loading is polled each frame, so a download's completion only has to clear its flag and the
    // next update reads the file.
    if (!puzzleLoaded && !downloading)
        loadPuzzle();
    // The shade is written again after the base update, so the pressed look is the last opacity
    // set in this step.
    if (_gameOverShade != nullptr && overlayPressed && !popUpOpen())
        _gameOverShade->setOpacity(overlayShade);
    if (completionPending && !popUpOpen()) {
        completionPending = false;
        completePuzzle();
    }
}

void PuzzleGameScene::loadPuzzle()
{
    const std::string candidate = downloadedCandidate();
    const bool read = !candidate.empty() && engine::FileUtils::getInstance()->isFileExist(candidate) &&
                      readDownloadedFile(candidate);
    if (!read)
        readResourceFile();
    placePuzzle(puzzleCells);
    // The flag is set even when no file could be read. Otherwise update would come back every
    // frame and queue the tiles again.
    puzzleLoaded = true;
}

// The test puzzle's file comes before the version check. Otherwise a downloaded file is chosen
// when the slot's version is newer than the catalog's: catalog 3 and slot 4 choose it, while 4 and
// 4 do not unless preferDownloaded is set. An empty result means that the built-in puzzle is to be
// used.
std::string PuzzleGameScene::downloadedCandidate() const
{
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    if (testPuzzle)
        return writable + testPuzzleFileName();
    const int slotVersion = jsonMemberInt(GameDataManager::getInstance()->slotSave, "lastPuzzleVersion");
    if (VentureEpisodeCatalog::getVersion() < slotVersion || preferDownloaded)
        return writable + GameDataManager::puzzleFileName(pack, puzzleIndex);
    return {};
}

bool PuzzleGameScene::readDownloadedFile(const std::string& path)
{
    // A refused file leaves the cells and both limits untouched, so the built-in puzzle is then
    // read onto clean starting values.
    if (!DownloadedPuzzleFile::read(path, puzzleCells, twoStarMoves, threeStarMoves)) {
        engine::printLog("The downloaded puzzle %s is not a board file this game plays; the built-in puzzle is used",
            path.c_str());
        return false;
    }
    puzzleFile = path;
    return true;
}

void PuzzleGameScene::readResourceFile()
{
    const std::vector<std::string> files = VentureEpisodeCatalog::getInstance()->getPuzzleFiles(pack);
    // An index outside the pack leaves the cells in their reset state and the limits at 0, and
    // loadPuzzle still goes on to place them.
    if (puzzleIndex < 0 || puzzleIndex >= static_cast<int>(files.size()))
        return;
    const std::string& name = files[static_cast<std::size_t>(puzzleIndex)];
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename("puzzle/" + name);
    BoardFileReader::parsePuzzleFile(path, puzzleCells, twoStarMoves, threeStarMoves);
    if (!path.empty())
        puzzleFile = path;
    if (GameDataManager::getInstance()->isDevMode())
        showFileName(name);
}

void PuzzleGameScene::showFileName(const std::string& name)
{
    fileNameLabel = addCaption(name, 0.15f * _tileSize, _gridOrigin.y / 4);
}

// Tiles are not created here: each cell is queued as a refill, and createTileForCell later
// supplies its tile. That method reads puzzleCells and not this argument, so the two must hold the
// same puzzle.
void PuzzleGameScene::placePuzzle(const BoardCellGrid& cells)
{
    for (int row = 0; row < _rows; ++row) {
        for (int column = 0; column < _columns; ++column) {
            // A cell of this type is not queued, so the placeholder from createInitialTiles stays
            // in it.
            if (cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].type == 5)
                continue;
            _refillQueue.push_back(ClearTile{getTile(row, column), row, column, 0});
            _refillTimer.restart(_refillTimer.duration);
        }
    }
    if (starLimitLabel != nullptr)
        starLimitLabel->setString(std::to_string(threeStarMoves));
}

// Nothing is ever refilled: a cell a run cleared gets an empty tile, any other cell the
// puzzle's own tile. The board core then puts the returned tile in the cell.
ArtifactTile* PuzzleGameScene::createTileForCell(const ClearTile& cell)
{
    const ArtifactTile* old = getTile(cell.row, cell.column);
    ArtifactTile* tile = nullptr;
    // The clearing state tells the two uses apart. Placeholders are not clearing while the puzzle
    // is being laid out, so they give way to the puzzle's tiles, and a cell without a tile is
    // treated the same way.
    if (old != nullptr && old->isClearing()) {
        tile = createPuzzleTile(TileType::empty, TileType::empty, -1, 0, 3, MoveDirection::none);
    } else {
        const BoardCell& source =
            puzzleCells[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)];
        // The file's numbers are cast to the enums unchecked, so they have to be valid by now. For
        // downloaded files DownloadedPuzzleFile has refused anything outside the format.
        tile = createPuzzleTile(static_cast<TileType>(source.type), static_cast<TileType>(source.splitType),
            source.splitLayout, source.special, source.number, static_cast<MoveDirection>(source.blockedDirection));
    }
    if (tile == nullptr)
        return nullptr;
    tile->setPosition(engine::Vec2(cellX(cell.column), cellY(cell.row)));
    animateTileIn(tile);
    return tile;
}
