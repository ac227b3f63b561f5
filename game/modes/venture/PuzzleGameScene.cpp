// The puzzle scene's set-up: creation, the heads-up display, the title, the colours and the
// empty grid the puzzle's tiles are placed on.
#include "game/modes/venture/PuzzleGameScene.h"

#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/app/WindowPixels.h"
#include "game/board/ZOrder.h"
#include "game/data/GameDataManager.h"
#include "game/ui/PopUpManager.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

constexpr int hudZ = 100;
constexpr int titleZ = 110;
// The moves label is created at this size and then scaled to the layout. Its content size
// therefore stays in unscaled units and has to be multiplied by the same scale wherever it is used
// for positions.
constexpr float movesFontSize = 150.0f;

} // namespace

// The scene is returned even when init fails, so callers can hand the result straight to the
// director without a null check.
engine::Scene* PuzzleGameScene::createScene(int pack, int puzzleIndex, bool showPackSelect, bool testPuzzle,
    bool downloadTestPuzzle, bool preferDownloaded)
{
    engine::Scene* scene = engine::Scene::create();
    auto* layer = new PuzzleGameScene();
    if (layer->init(pack, puzzleIndex, showPackSelect, testPuzzle, downloadTestPuzzle, preferDownloaded)) {
        // Only a layer that initialised is given to the autorelease pool. One that failed is
        // deleted directly, and doing both would free it twice.
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

// The shared pointer owns a small cell holding this scene's address, not the scene itself, so it
// neither keeps the scene alive nor deletes it. Download completions hold the cell weakly and read
// the address through it.
PuzzleGameScene::PuzzleGameScene() : aliveHandle(std::make_shared<PuzzleGameScene*>(this)) {}

PuzzleGameScene::~PuzzleGameScene()
{
    // Downloads still running hold weak handles: from here on they find no scene.
    *aliveHandle = nullptr;
}

bool PuzzleGameScene::init(int packIn, int puzzleIndexIn, bool showPackSelectIn, bool testPuzzleIn,
    bool downloadTestPuzzle, bool preferDownloadedIn)
{
    // The base set-up comes first because the display, title and colours below work with base
    // members such as _gridRect, _tileSize and _popUpManager.
    if (!BaseGameScene::init(nlohmann::json::object()))
        return false;
    showPackSelect = showPackSelectIn;
    testPuzzle = testPuzzleIn;
    preferDownloaded = preferDownloadedIn;
    // The pack-selection form is only a backdrop, so it leaves the player's last puzzle in the
    // save slot as it was.
    if (!showPackSelect) {
        nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
        slot["lastPuzzleIndex"] = puzzleIndexIn;
        slot["lastPuzzlePack"] = packIn;
        // Starting the download sets the downloading flag, which keeps update from loading the
        // puzzle until the completion clears it.
        if (downloadTestPuzzle)
            doDownloadTestFile();
    }
    createHeadsUpDisplay();
    _tapToContinueText = LocManager::getInstance()->getText(TextKeys::game_tapToRetry, "");
    pack = packIn;
    puzzleIndex = puzzleIndexIn;
    applyPuzzleColours();
    if (showPackSelect) {
        // Marking the puzzle as loaded keeps update from ever calling loadPuzzle here, so the
        // board stays at its empty placeholders. The menu is pushed before the pack pager, which
        // therefore opens over it.
        puzzleLoaded = true;
        pushPuzzleMenu(true);
        nextReleased();
    }
    createPuzzleTitle(pack, puzzleIndex);
    return true;
}

void PuzzleGameScene::createHeadsUpDisplay()
{
    const engine::Size window = windowPixels();
    const float side = _gridRect.size.width;
    movesLabel = engine::Label::createWithTTF("0", "Ubuntu-Bold.ttf", movesFontSize, engine::Size::ZERO,
        engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (movesLabel == nullptr)
        return;
    // The text is fitted to the smaller of 40% of the top band and one tile. With a band of 300
    // and a tile of 100 that is min(120, 100) / 150, a scale of about 0.67.
    const float labelScale = std::min(0.4f * _topBandHeight, _tileSize) / movesFontSize;
    movesLabel->setScale(labelScale);
    movesLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // The label stands 60% of the way up the space that is left above a square of the grid's
    // width. A side of 720 in a window 1280 high gives 720 + 0.6 * 560 = 1056.
    movesLabel->setPosition(engine::Vec2(window.width / 2, side + 0.6f * (window.height - side)));
    movesLabel->setColor(engine::Color3B::WHITE);
    addChild(movesLabel, hudZ);

    const engine::Vec2 labelAt = movesLabel->getPosition();
    const float labelHeight = movesLabel->getContentSize().height;
    float starHeight = 0.0f;
    for (std::size_t i = 0; i < starFills.size(); ++i) {
        engine::Sprite* fill = engine::Sprite::createWithFile("puzzleStarFill.png");
        engine::Sprite* outline = engine::Sprite::createWithFile("puzzleStarOutline.png");
        if (fill == nullptr || outline == nullptr || fill->getContentSize().height <= 0.0f)
            return;
        const engine::Size image = fill->getContentSize();
        const float scale = 0.35f * _tileSize / image.height;
        starHeight = image.height * scale;
        // The index less one puts the middle star under the label and the others one star width to
        // each side. An image 80 wide at scale 0.5 gives offsets of -40, 0 and 40.
        const engine::Vec2 at(labelAt.x + (static_cast<float>(i) - 1.0f) * image.width * scale,
            labelAt.y - image.height * scale - 0.5f * labelScale * labelHeight);
        for (engine::Sprite* star : {fill, outline}) {
            star->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            star->setScale(scale);
            star->setPosition(at);
        }
        starFills[i] = fill;
        starOutlines[i] = outline;
    }
    for (engine::Sprite* fill : starFills)
        addChild(fill, hudZ);
    for (engine::Sprite* outline : starOutlines)
        addChild(outline, hudZ);

    // No puzzle file has been read yet, so this text starts from the initial limit of 0.
    // placePuzzle writes the real limit once the file is in.
    starLimitLabel = engine::Label::createWithTTF(std::to_string(threeStarMoves), "Ubuntu-BoldItalic.ttf",
        starHeight, engine::Size::ZERO, engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    if (starLimitLabel == nullptr)
        return;
    starLimitLabel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Vec2 firstStar = starFills[0]->getPosition();
    starLimitLabel->setPosition(
        engine::Vec2(firstStar.x - (starLimitLabel->getContentSize().width + 0.5f * starHeight), firstStar.y));
    starLimitLabel->setColor(engine::Color3B::BLACK);
    starLimitLabel->setOpacity(127);
    addChild(starLimitLabel, hudZ);
}

void PuzzleGameScene::createPuzzleTitle(int titlePack, int titleIndex)
{
    // Pack and index count from zero in the code and from one on screen, so pack 0 with index 4
    // reads "1-5".
    const std::string text = std::to_string(titlePack + 1) + "-" + std::to_string(titleIndex + 1);
    titleLabel = addCaption(text, 0.25f * _tileSize, _gridOrigin.y / 2);
}

// A faint line of text centred under the grid.
engine::Label* PuzzleGameScene::addCaption(const std::string& text, float size, float y)
{
    const engine::Size window = windowPixels();
    // The text is centred in a box 12 units narrower than the window, which leaves a margin of 6
    // units on each side.
    engine::Label* caption = engine::Label::createWithTTF(text, "Ubuntu-Bold.ttf", size,
        engine::Size(window.width - 12.0f * _unit, 0.0f), engine::TextHAlignment::CENTER,
        engine::TextVAlignment::CENTER);
    if (caption == nullptr)
        return nullptr;
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(engine::Vec2(window.width / 2, y));
    caption->setColor(engine::Color3B::BLACK);
    caption->setOpacity(63);
    addChild(caption, titleZ);
    return caption;
}

// The puzzle mode wears the skin's third tile colour behind everything, the pop-ups' dim
// included, so the menus over an empty board read as one screen.
void PuzzleGameScene::applyPuzzleColours()
{
    const engine::Color3B colour = getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::circle);
    setColor(colour);
    if (_topBand != nullptr)
        _topBand->setColor(colour);
    if (_screenFill != nullptr)
        _screenFill->setColor(colour);
    if (_popUpManager != nullptr) {
        _popUpManager->setDimColor(colour);
        // Equal minimum and maximum leave the dim no range to vary in, so it keeps one opacity
        // behind the pop-ups.
        _popUpManager->setDimMinOpacity(1.0f);
        _popUpManager->setDimMaxOpacity(1.0f);
    }
}

// The board is always four by four. Resetting the cells here gives the file readers their starting
// values, and a puzzle that cannot be read leaves the cells in this state.
void PuzzleGameScene::setGridSize()
{
    _rows = 4;
    _columns = 4;
    puzzleCells = BoardCellGrid{};
}

// Sixteen empty placeholders that take no moves; the puzzle's tiles replace them one by one.
void PuzzleGameScene::createInitialTiles()
{
    for (int row = 0; row < _rows; ++row) {
        // The row starts as null pointers, so a tile that could not be created leaves a null cell.
        // Code that walks the grid has to allow for that, as countPresentTiles does.
        _grid[row] = new ArtifactTile*[_columns]{};
        for (int column = 0; column < _columns; ++column) {
            ArtifactTile* tile = createPuzzleTile(TileType::empty, TileType::none, -1, 1, 3, MoveDirection::none);
            if (tile == nullptr)
                continue;
            tile->setPosition(engine::Vec2(cellX(column), cellY(row)));
            addChild(tile, zOrder::tile);
            _grid[row][column] = tile;
        }
    }
}

// The tile comes back without a position or a parent, and may be null, so the caller checks it and
// places it. Its anchor is the lower left corner, which makes the position it is given that corner
// of the cell.
ArtifactTile* PuzzleGameScene::createPuzzleTile(TileType type, TileType splitType, int splitLayout, int specialType,
    int number, MoveDirection blocked)
{
    ArtifactTile* tile = ArtifactTile::create(LayoutMetrics::getInstance()->getCurrentSkin(), type, splitType,
        splitLayout, specialType, engine::Size(_tileSize, _tileSize), number, blocked, _unit, zOrder::tile,
        tileCallbacks());
    if (tile != nullptr)
        tile->setAnchorPoint(engine::Vec2(0, 0));
    return tile;
}

void PuzzleGameScene::cornerPressed()
{
    // An open pop-up blocks the corner button, so a second menu is never stacked on the first from
    // here.
    if (!popUpOpen())
        pushPuzzleMenu(false);
}

void PuzzleGameScene::pushPuzzleMenu(bool modal)
{
    // These callbacks capture the scene directly, without the handle the downloads use, so they
    // may run only while the scene is alive.
    if (_popUpManager != nullptr)
        _popUpManager->pushPuzzleMenu([this] { retryReleased(); }, [this] { downloadPuzzleReleased(); },
            [this] { testPuzzleReleased(); }, modal);
}

void PuzzleGameScene::restart()
{
    retryReleased();
}

// A retry builds a fresh scene instead of resetting this one. The test flag is passed on but the
// download flag is not, so a test puzzle is read again from the file already saved.
void PuzzleGameScene::retryReleased()
{
    _restartStarted = true;
    engine::Director::getInstance()->replaceScene(
        createScene(pack, puzzleIndex, false, testPuzzle, false, false));
}

void PuzzleGameScene::testPuzzleReleased()
{
    // The new scene waits for the download to end, whether it succeeds or fails. After a failure
    // it plays a test file saved earlier if that can be read, and otherwise the first built-in
    // puzzle.
    engine::Director::getInstance()->replaceScene(createScene(0, 0, false, true, true, false));
}

// This opens the pack pager and does not start the next puzzle itself. After a solve,
// completePuzzle has already stored the next puzzle in the save slot.
void PuzzleGameScene::nextReleased()
{
    if (_popUpManager != nullptr)
        _popUpManager->pushPackSelect(true);
}
