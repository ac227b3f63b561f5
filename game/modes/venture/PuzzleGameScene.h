#pragma once

#include "game/board/BaseGameScene.h"
#include "game/board/BoardCell.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Label;
class Scene;
class Sprite;
} // namespace engine

// One fixed puzzle board: the tiles of a puzzle file, played with the ordinary line moves and
// never refilled. Clearing every tile solves it, and the counted moves against the file's two
// limits earn one to three stars. The same scene, in pack-selection form, is the empty backdrop
// the puzzle menu and the pack pager open on after a download.
class PuzzleGameScene : public BaseGameScene {
public:
    // The scene holding a new puzzle layer; without the layer when the board cannot be built.
    static engine::Scene* createScene(int pack, int puzzleIndex, bool showPackSelect, bool testPuzzle,
        bool downloadTestPuzzle, bool preferDownloaded);

    PuzzleGameScene();
    ~PuzzleGameScene() override;

    using BaseGameScene::init;
    virtual void placePuzzle(const BoardCellGrid& cells);
    virtual bool init(int pack, int puzzleIndex, bool showPackSelect, bool testPuzzle, bool downloadTestPuzzle,
        bool preferDownloaded);

    void update(float dt) override;
    void countMove(bool counted, bool undo) override;
    void cornerPressed() override;
    void restart() override;
    bool checkGameOver() override;
    void setGridSize() override;
    void createInitialTiles() override;
    bool sceneTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void sceneTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void sceneTouchEnded(engine::Touch* touch, engine::Event* event) override;
    ArtifactTile* createTileForCell(const ClearTile& cell) override;
    void onFillNewTilesComplete() override;

    // The actions the puzzle menu and the completed pop-up are given.
    void retryReleased();
    void downloadPuzzleReleased();
    void testPuzzleReleased();
    void nextReleased();
    void doDownloadTestFile();

    // Where the test puzzle comes from: the settings "puzzleTestHost" (https, or http to this
    // machine) and "puzzleTestShareId" (15 lower-case letters and digits).
    static std::string getTestPuzzleUrl();
    // The test puzzle's file in the writable directory.
    static std::string testPuzzleFileName();

    int getPack() const { return pack; }
    int getPuzzleIndex() const { return puzzleIndex; }
    int getTwoStarMoves() const { return twoStarMoves; }
    int getThreeStarMoves() const { return threeStarMoves; }
    int getNetMoveCount() const { return _netMoveCount; }
    bool isPuzzleLoaded() const { return puzzleLoaded; }
    bool isDownloading() const { return downloading; }
    bool isGameOverShown() const { return _gameOverShade != nullptr; }
    const BoardCellGrid& getPuzzleCells() const { return puzzleCells; }
    // The file the puzzle was read from; empty when none was.
    const std::string& getPuzzleFile() const { return puzzleFile; }
    engine::Label* getMovesLabel() const { return movesLabel; }
    engine::Label* getStarLimitLabel() const { return starLimitLabel; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getFileNameLabel() const { return fileNameLabel; }
    engine::Sprite* getStarFill(int index) const { return starFills[static_cast<std::size_t>(index)]; }
    engine::Sprite* getStarOutline(int index) const { return starOutlines[static_cast<std::size_t>(index)]; }
    const engine::Rect& getGridRect() const { return _gridRect; }
    float getTileSize() const { return _tileSize; }
    RectangleSprite* getGameOverShade() const { return _gameOverShade; }

    // The stars a solve with that many counted moves earns: 3 within the three-star limit, 2
    // within the two-star limit, else 1.
    static int starsFor(int moves, int twoStarMoves, int threeStarMoves);
    // The limit shown beside the stars: the best rating still reachable, or -1 (hidden).
    static int starLimitFor(int moves, int twoStarMoves, int threeStarMoves);

private:
    // Set-up (PuzzleGameScene.cpp).
    void createHeadsUpDisplay();
    void createPuzzleTitle(int pack, int puzzleIndex);
    engine::Label* addCaption(const std::string& text, float size, float y);
    void applyPuzzleColours();
    void pushPuzzleMenu(bool modal);
    ArtifactTile* createPuzzleTile(TileType type, TileType splitType, int splitLayout, int specialType, int number,
        MoveDirection blocked);

    // Choosing and reading the puzzle file (PuzzleGameSceneFile.cpp).
    void loadPuzzle();
    std::string downloadedCandidate() const;
    bool readDownloadedFile(const std::string& path);
    void readResourceFile();
    void showFileName(const std::string& name);

    // Moves, completion and the stuck board (PuzzleGameSceneResults.cpp).
    void updateStarDisplay(int moves);
    bool isBoardCleared() const;
    void completePuzzle();
    void showIntroOnce();
    int countPresentTiles() const;
    bool everyOccupiedLineBlocked(bool rows) const;
    bool insideGrid(const engine::Vec2& point) const;

    // Downloads (PuzzleGameSceneDownloads.cpp): completions reach the scene only while it lives.
    std::weak_ptr<PuzzleGameScene*> weakHandle() const { return aliveHandle; }

    BoardCellGrid puzzleCells{};
    bool puzzleLoaded = false;
    bool preferDownloaded = false;
    bool showPackSelect = false;
    bool downloading = false;
    bool testPuzzle = false;
    int pack = 0;
    int puzzleIndex = 0;
    int twoStarMoves = 0;
    int threeStarMoves = 0;
    engine::Label* movesLabel = nullptr;
    engine::Label* starLimitLabel = nullptr;
    std::array<engine::Sprite*, 3> starFills{};
    std::array<engine::Sprite*, 3> starOutlines{};
    engine::Label* titleLabel = nullptr;
    engine::Label* fileNameLabel = nullptr;
    std::string puzzleFile;
    // A board emptied while a pop-up was open completes once the pop-ups have closed.
    bool completionPending = false;
    bool solved = false;
    // The shade of the stuck board's overlay while a finger that began on the grid is down.
    bool overlayPressed = false;
    std::uint8_t overlayShade = 191;
    std::shared_ptr<PuzzleGameScene*> aliveHandle;
};
