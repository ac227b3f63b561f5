#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "game/app/KeepClearAreas.h"
#include "engine/base/Vec2.h"
#include "engine/scene/LayerColor.h"
#include "game/board/ArtifactTile.h"
#include "game/board/ClearTile.h"
#include "game/board/MatchScan.h"
#include "game/board/MoveDirection.h"
#include "game/board/MoveRecord.h"
#include "game/board/PowerUpSlots.h"
#include "game/board/PowerUpType.h"
#include "game/board/RectLineInfo.h"
#include "game/board/SceneAnimation.h"
#include "game/board/TileFall.h"
#include "game/board/TileRewrite.h"
#include "game/board/TileSweep.h"
#include "game/board/TileType.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/visual/SkinType.h"
#include "game/visual/Timer.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

class AttentionLineEffect;
enum class Rank : std::int32_t;
class CursorManager;
class GridOverlay;
class GCGridTouchManager;
class GCTouchManager;
class PopUpManager;
class RectangleSprite;
class RowColLock;
class ScreenWipe;
class Snake;
class SimpleButton;
class TileEffectNode;
struct MiddlePopRecord;
struct TileSaveRecord;

class PowerUp;
class PowerUpProgress;
class PowerUpSpinner;
class PowerUpSwapAll;

namespace engine {
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class DrawNode;
class Label;
class Scene;
class Sprite;
class Touch;
class Event;
namespace ui {
class RichText;
}
} // namespace engine

// The content layer of every board screen: the 4 x 4 grid of tiles and everything that moves,
// clears and refills them, driven by one frame loop. Every mode derives from it and steers it
// through the virtual hooks below, kept in a fixed order that the modes rely on.
class BaseGameScene : public engine::LayerColor, public KeepClearAreas {
public:
    // The undo history, shared by the board scenes of the process so a mode can rebuild its
    // scene in the middle of a run and keep it.
    static std::vector<nlohmann::json> _gridSnapshots;
    static int _snapshotIndex;
    static bool _clearSnapshots;

    static engine::Scene* createScene(const nlohmann::json& config);

    BaseGameScene();
    ~BaseGameScene() override;

    void onEnter() override;
    void onExit() override;
    using engine::LayerColor::init;
    void update(float dt) override;
    // The scene's own colour is drawn only where the grid's backing and the screen's fill leave
    // it showing.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // The hooks, in the order the modes override them.
    virtual void countMove(bool counted, bool undo);
    virtual void resolveMatches(bool force, int afterFall);
    // After every resolution: whether it was forced, followed falling tiles, and began with
    // placed or moved tiles.
    virtual void onMatchesResolved(bool force, bool afterFall, bool hadPendingTiles);
    virtual void onMoveCounted();
    virtual void resolveMatchesNow(int afterFall);
    // Plays one scan of the board (0 along rows, 1 along columns) on the tiles: the hooks, the
    // clears and refills, the effects, in the order the scan found them.
    virtual void finishMoveAndCheckForMatch(int swipeDirection, const std::vector<ScanEvent>& found);
    virtual bool isFullClearCheckEnabled();
    virtual bool isBusy();
    virtual void recolourPrompt();
    virtual void cornerPressed();
    virtual void undoLastMove();
    virtual void restart();
    virtual void applySkinToTiles(SkinType skin);
    virtual bool showGameOverOverlay();
    virtual void hideGameOverOverlay();
    virtual bool checkGameOver();
    virtual void applySkinBackground();
    virtual void updateMovedTileNumber(ArtifactTile* tile);
    virtual void liftSelectedTile(ArtifactTile* tile, bool controller);
    virtual void sceneTouchBeganHook();
    virtual void onTileBroken(int row, int column);
    virtual void playMoveSound();
    virtual void onOrientationChanged();
    // Whether the board can be laid out again for a new screen size (it then hears of every
    // change). One that cannot keeps its picture whole, scaled into the window, until a scene
    // that can comes (RootViewController).
    virtual bool laysOutForNewSize() const { return false; }
    // Whether a board that lays out again may do so at this moment; until it may, its picture
    // is kept as one that never can.
    virtual bool mayLayOutNow() { return true; }
    virtual engine::Vec2 getTopBannerPosition();
    virtual nlohmann::json createSnapshot();
    virtual void restoreSnapshot(int index);
    virtual void applyBoardConfig(const nlohmann::json& config);
    virtual void earnPowerUp(PowerUpType type);
    virtual void rebuildPowerUpBag(const std::set<PowerUpType>& excluded);
    virtual void onUndoApplied(MoveRecord& record);
    virtual void onPowerUpUsed(PowerUpType type);
    virtual void onPowerUpDragged(PowerUpType type);
    virtual void createSnake();
    virtual void removeSnake();
    // Where the mode's goal bar over the grid reaches at its longest; empty when it has none.
    virtual engine::Rect getGoalBarArea() const { return engine::Rect(); }
    // Where the HUD's parts over the grid rest while the mascot and its words are up (labels at
    // their resting scale, also one hidden for a moment), for both to keep clear of; none by
    // default.
    virtual std::vector<engine::Rect> getHudAreas() const { return {}; }
    virtual engine::Node* createClippingRect(const engine::Rect& rect, const engine::Vec2& origin);
    // The two shadows at the ends of a wrapping line: direction 1 for a column, else a row; far
    // and near count the cells left dark at either end.
    virtual void createWrapShadow(int direction, int line, int far, int near);
    virtual void applySkinSounds(SkinType skin);
    virtual void createPowerUps(PowerUpType left, PowerUpType middle, PowerUpType right, int chargingIndex, bool animate);
    virtual void useSuperPower();
    virtual int getPowerUpChargeGoal();
    virtual void setPowerUpsVisible(bool visible);
    virtual void pushGameOverPopUp();
    virtual void pushCornerMenu();
    virtual void showLineGuides();
    virtual void hideLineGuides();
    virtual void setGridSize();
    virtual void createInitialTiles();
    virtual void onGridInitialDropFinish();
    virtual bool sceneTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void sceneTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void sceneTouchEnded(engine::Touch* touch, engine::Event* event);
    virtual void sceneTouchCancelled(engine::Touch* touch, engine::Event* event);
    virtual ArtifactTile* createTileForCell(const ClearTile& cell);
    // The types that would complete a run of that length through the cell; each out value is
    // written only when such a run is found.
    virtual void chooseNewTileTypes(int row, int column, int runLength, TileType& rowType, TileType& columnType);
    // Placed at its cell but left for the caller to add to the scene and the grid.
    virtual ArtifactTile* createTileAt(int row, int column, TileType type, TileType splitType, int splitLayout,
        int specialType, bool animate);
    virtual void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection);
    virtual void onTileCleared(ArtifactTile* tile);
    virtual void flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
        std::vector<ClearTile> cells);
    // Once per resolution with its runs; the unsplit counts are the removed halves of diagonal
    // (layouts 0, 1) and straight (2, 3) splits.
    virtual void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int secondCounter, int afterFall,
        bool notForced, int diagonalUnsplits, int straightUnsplits);
    virtual void onFillNewTilesComplete();
    virtual void onTileUnsplit(ArtifactTile* tile);
    virtual void createPopUpManager();
    virtual void resetControllerFocus();
    virtual void createRectLineEffect(const RectLineInfo& info);
    virtual bool checkAfterRunsCleared();
    virtual bool canRefillCells();
    virtual float getMiddlePopValue(TileType type);
    virtual bool canSaveGame();
    virtual void onPopUpStateChanged(bool opened);
    virtual void saveGameState();
    virtual bool init(const nlohmann::json& config);
    virtual void tileTouchBegan(ArtifactTile* tile, engine::Touch* touch);
    virtual void tileTouchMoved(ArtifactTile* tile, engine::Touch* touch);
    virtual void tileTouchEnded(ArtifactTile* tile, engine::Touch* touch);
    virtual void tileTouchCancelled(ArtifactTile* tile, engine::Touch* touch);
    virtual void beforeTileTouch(ArtifactTile* tile, engine::Touch* touch);
    virtual void onTileDrag(ArtifactTile* tile, engine::Touch* touch);
    virtual int getBackgroundMatrixKind(const engine::Rect& rect);

    // Randomness: one generator per scene, seeded from the kernel (or the fixed seed) in init.
    void reseedRandom();
    float randomFloat(float min, float max);
    int randomInt(int min, int max);
    std::uint32_t randomUInt();
    std::mt19937& getRandom() { return _random; }

    // Feedback.
    void shakeScreen(int level);
    void animateTileIn(ArtifactTile* tile);
    void spawnMiddlePop(const MiddlePopRecord& record);
    engine::Vec2 middlePopPosition(const MiddlePopRecord& record) const;
    static float getDefaultMiddlePopValue() { return 0.375f; }
    void breakTile(int row, int column, const engine::Color3B& colour);
    void showTileBlockedEffect(ArtifactTile* tile, int direction);
    RectangleSprite* createGridShade(int z);

    // Named node animations on the scene's own frame.
    void animateInNode(engine::Node* node, float delay, float scale, std::function<void()> onStart,
        std::function<void()> onEnd, const std::string& name);
    void animateNode(engine::Node* node, float duration, float delay, float a, float b, float c, float d,
        std::function<void()> onStart, std::function<void()> onEnd, const std::string& name);
    void animateOutNode(engine::Node* node, float duration, float delay, float scale, std::function<void()> onEnd,
        const std::string& name);
    void animateWipe(engine::Node* node, float start, float end, float duration, float delay,
        std::function<void()> onEnd, const std::string& name);
    void finishAnimationsNamed(const std::string& name);

    // Filling.
    void placeTile(ArtifactTile* tile, int row, int column, bool drop);
    void animateTileAppearance(ArtifactTile* tile, bool drop);
    void addPendingTile(ArtifactTile* tile);
    void pushSnapshot();
    ArtifactTile::TouchCallbacks tileCallbacks();

    // Queued calls stepped by the frame loop: after a time, or after a number of frames.
    void addTimedCall(float seconds, std::function<void()> call);
    void addFrameCall(int frames, std::function<void()> call);
    void addEffectNode(TileEffectNode* node, int z);

    // The soft strip along one long side of a lifted band of lines: side false below a row band
    // or left of a column band, true above or right.
    void createOrUpdateControllerRowColShadow(MoveDirection direction, int line, bool side);
    // The controller's back and pause buttons.
    void onControllerBack();

    // Decorations.
    engine::DrawNode* createRectNode(const engine::Size& size, float x, float y);
    engine::Vec2 getTopLeftCornerPosition(const engine::Size& size) const;
    // The board and whatever is shown over the backdrops (read-outs, buttons, the mascot); while
    // pop-ups are up, the pop-ups instead.
    std::vector<engine::Rect> getKeepClearAreas() const override;
    // From a move or the board's coming in until its check for the run's end has its answer;
    // never under pop-ups, which are then the screen.
    bool isAboutToChange() const override;
    engine::Node* createRankBadge(Rank rank, const engine::Color3B& colour, std::uint8_t opacity,
        std::uint8_t rankOpacity, bool withFills, const engine::Color3B& fill1, const engine::Color3B& fill2,
        float size);
    static BaseGameScene* getRunningGameScene();
    PopUpManager* getPopUpManager() const { return _popUpManager; }

    // The corner menu's skin action: the change itself waits for the menu to go.
    void chooseSkin(SkinType skin);
    // The sound-bank panel's actions; the panel that offers them opens through the pop-up
    // manager's developer-panel callback.
    void pushFMODPanel();
    void downloadCurrentBank();
    void downloadCurrentStringsBank();
    void downloadAllBanks();
    void reloadSkinSounds();

    // The prompt over the grid.
    float getPromptScale() const;
    engine::ui::RichText* createPromptRichText(const std::string& text, const engine::Color3B& colour, int zOrder);
    void setPromptText(const std::string& text);
    static std::string wrapInFontColor(const std::string& text, const engine::Color3B& highlight);
    void showColouredPrompt(const std::string& text, const engine::Color3B& highlight);
    engine::Color3B getPromptColour() const;
    // What the prompt's words cover with every letter shown, wherever they are placed, in the
    // scene's coordinates; empty without a prompt or words.
    engine::Rect getPromptWordsBox() const;

    void addCustomEventListener(const std::string& name, std::function<void(engine::EventCustom*)> handler);
    void updateUndoButton();
    void finishAttentionEffectsNamed(const std::string& name);

    // Line moves, cell queries and board-building helpers (BaseGameSceneMoves.cpp).
    struct TileCell {
        bool found = false;
        int row = -1;
        int column = -1;
    };
    std::vector<int> getLinkedLines(MoveDirection direction, int index) const;
    std::vector<int> collectLinkedLines(MoveDirection direction, int index, bool forward) const;
    bool canMoveLine(MoveDirection direction, int index) const;
    // False once no row and no column can move: the board is locked.
    bool canMoveAnyLine() const;
    void highlightRow(int row, int excludedColumn);
    void highlightColumn(int column, int excludedRow);
    void hideLineHighlights();
    ArtifactTile* createWrapCopy(ArtifactTile* tile);
    void resetTilePositions();
    TileCell getTileCell(const ArtifactTile* tile) const;
    bool findTile(const ArtifactTile* tile, int& row, int& column) const;
    static void connectNeighbour(int row, int column, int direction, ArtifactTile*** grid, int columns, int rows);
    TileType pickWeightedTileType(int row, int column);
    bool isUndoAvailable() const;
    // The undo members of a saved run: the newest undoable move and whether it may be undone.
    void writeUndoRecord(nlohmann::json& run) const;
    int countShownRowIndicators() const;
    int countShownColumnIndicators() const;
    std::vector<ArtifactTile*> getSplitTiles() const;
    std::vector<ArtifactTile*> getType7Tiles() const;
    std::vector<ArtifactTile*> getConnectedTiles() const;
    void outlineTiles(const std::vector<ArtifactTile*>& tiles);
    GridOverlay* getGridOverlay();
    // Cell edits the matching, refill and power-ups make.
    void queueCellRefill(const ClearTile& cell);
    TileEffectNode* spawnLineClearEffect(int row, int column, bool vertical, int length, const engine::Color3B& colour,
        int startLayout, int endLayout, bool delayed, std::function<void()> onFinished);
    // A finished level sweeps its rows: each clears under a band in the colour of the tile type
    // of the row's index.
    void clearRowWithBand(int row, float seconds);
    ArtifactTile* recreateTile(TileType type, int row, int column, int side, bool drop, bool resolve, bool fresh);
    bool unsplitTile(int row, int column, int side);
    // The undo history: the slide back of the newest move, and the hint around its button.
    void undoBySlide();
    void playUndoButtonEffect(int loops);

    ArtifactTile* getTile(int row, int column) const;
    // The cell's tile as snapshots and saved runs store it; a default record for an empty cell.
    TileSaveRecord tileSaveRecord(int row, int column) const;
    int getRows() const { return _rows; }
    int getColumns() const { return _columns; }
    const nlohmann::json& getConfig() const { return *_config; }

protected:
    bool popUpOpen() const;
    // The background's flash for a run, in the given shade, from the run's middle.
    void flashRunOnMatrix(engine::Node* matrix, const engine::Color3B& shade, const std::vector<ClearTile>& cells);
    float cellX(int column) const { return _gridRect.origin.x + column * _tileSize; }
    float cellY(int row) const { return _gridRect.origin.y + row * _tileSize; }
    float dropHeightFor(const ArtifactTile* tile) const;

    // An opening tile at its cell, hidden until the opening drop shows it; the row's array exists.
    void placeOpeningTile(ArtifactTile* tile, int row, int column);
    void liftTileWithMoves(ArtifactTile* tile, int moves);
    // Lets go of every lift of the tile, or of every lift when it is null.
    void releaseLifts(const ArtifactTile* tile);
    // Set-up steps of init.
    void createBackgroundLayers();
    void placeScreenFill();
    void createButtons();
    void createCancelStrip();
    void createLineIndicators();
    void createGridBorder(const engine::Size& size, float x, float y);
    void startSkinChange();
    void applyPendingSkin();
    void createControllerManagers();
    void addListeners();

    // Frame steps.
    void stepShake(float dt);
    void stepUndoSlide(float dt);
    bool undoRecordCellCentre(engine::Vec2& centre) const;
    void stepOpeningDrop(float dt);
    void stepTiles(float dt);
    void onTileLanded(int row, int column);
    void stepSnap(float dt);
    void stepRectLineRecords(float dt);
    void stepEffectNodes(float dt);
    void stepClearEffects(float dt);
    void stepFalls(float dt);
    void landFall(TileFall& fall);
    void playLandingSound(int row);
    void stepRefill(float dt);
    void stepLiftedTiles(float dt);
    void stepIdleTasks();
    void stepNamedAnimations(float dt);
    void stepFrameCalls();
    void stepTimedCalls(float dt);
    void stepAttentionEffects(float dt);
    void stepSnake(float dt);
    // The mascot and the render texture its shadow is drawn into each frame, both added to the
    // scene and remembered as the board's; null when the mascot cannot be made.
    Snake* addSnakeWithShadow();
    // The height the mascot rests at instead of the place's, so it and its shadow stay off the
    // goal bar and the tiles.
    float clearOfTheBoard(const Snake* snake, const engine::Vec2& place, bool flipped) const;
    // What the mascot and its shadow cover at that place.
    static engine::Rect snakeCover(const Snake* snake, const engine::Vec2& place, bool flipped);
    // The prompt, placed by all its letters, keeps clear of what shares the band over the grid
    // with it: the mascot's column beside it, the HUD and the goal bar above or below it.
    void keepPromptClear();
    // A prompt that would lie under the resting mascot's column is wrapped to the room beside it.
    void keepPromptBesideSnake();
    // Words that crowd the HUD or the bar move up or down to the nearest gap between them that
    // holds them, or shrink into the tallest one.
    void keepPromptOffHud();
    void wrapPromptBetween(float left, float right);
    // Letters that still reach the column after wrapping move away from it.
    void keepWordsOutOfColumn(float left, float right, float columnLeft, float columnRight);
    // Where the mascot's shadow falls: the mascot drawn again this far right and down.
    static constexpr engine::Vec2 kSnakeShadowOffset{25.0f, -50.0f};
    void revealMysteryTile(int row, int column);
    void updateLineIndicators();
    void pressFocusedPointWhenIdle();
    bool screenWipeHoldsBoard() const;
    void dimGameOverShadeUnderPopUp();
    void stepScreenWipe(float dt);
    void onClearEffectStepped(TileEffectNode* effect);
    void onClearEffectFinished(TileEffectNode* effect);
    bool lineCanMove(ArtifactTile* tile, MoveDirection direction) const;
    bool findCell(const ArtifactTile* tile, int& row, int& column) const;

    std::unique_ptr<nlohmann::json> _config;
    std::mt19937 _random{5489u};
    int _startingMoveNumber = 2;
    int _numberOfTypes = 4;
    bool _fourInARowEnabled = true;
    bool _powerUpsEnabled = true;
    int _newTileSpecialType = 0;
    std::set<PowerUpType> _excludedPowerUps;

    int _rows = 0;
    int _columns = 0;
    ArtifactTile*** _grid = nullptr;
    float _tileSize = 0.0f;
    float _unit = 0.0f;
    engine::Vec2 _gridOrigin;
    engine::Rect _gridRect;
    float _topBandHeight = 0.0f;
    float _topBandInset = 0.0f;
    float _gridTop = 0.0f;
    engine::Vec2 _promptPosition;
    engine::ui::RichText* _prompt = nullptr;
    engine::Color3B _promptColour{255, 255, 255};
    int _promptZOrder = 0;
    float _promptAge = 0.0f;
    float _promptHeightFactor = 5.5f;
    float _playTime = 0.0f;

    std::deque<ArtifactTile*> _openingDropQueue;
    std::vector<ArtifactTile*> _pendingTiles;
    std::list<ClearTile> _refillQueue;
    std::list<ClearTile> _resolvedRefillQueue;
    std::list<TileFall> _tileFalls;
    std::list<ArtifactTile*> _deferredBlockedChecks;
    std::list<TileEffectNode*> _clearEffects;
    std::list<TileEffectNode*> _effectNodes;
    struct LiftedTile {
        ArtifactTile* tile = nullptr;
        engine::Node* backing = nullptr;
    };
    std::list<LiftedTile> _liftedTiles;
    Timer _liftReleaseTimer;
    std::vector<SceneAnimation> _namedAnimations;
    std::list<Timer> _timedCalls;
    std::list<Timer> _secondTimedCalls;
    struct FrameCall {
        int frames = 0;
        std::function<void()> call;
    };
    std::list<FrameCall> _frameCalls;
    std::list<AttentionLineEffect*> _attentionEffects;
    // The mode's queued lines to its level display, released in order as their timers run out.
    std::list<RectLineRecord> _rectLineRecords;

    ArtifactTile* _selectedTile = nullptr;
    int _selectedRow = -1;
    int _selectedColumn = -1;
    std::vector<int> _linkedRows;
    std::vector<int> _linkedColumns;
    bool _canMoveRow = false;
    bool _canMoveColumn = false;
    int _dragAxis = -1;
    bool _dragAxisChosen = false;
    engine::Vec2 _dragDelta;
    int _dragCellShift = 0;
    float _dragThreshold = 0.0f;
    engine::Node* _movingLineLayer = nullptr;
    engine::Node* _wrapShadowLayer = nullptr;
    std::list<ArtifactTile*> _blockedTiles;
    bool _bouncing = false;
    engine::Vec2 _snapStart;
    engine::Vec2 _snapDelta;
    Timer _snapTimer;
    bool _matchesResolved = true;
    int _moveCount = 0;
    int _netMoveCount = 0;
    int _chainRuns = 0;
    int _chainPasses = 0;

    Timer _openingDropTimer;
    Timer _openingDoneTimer;
    Timer _refillTimer;
    Timer _clearDelayTimer;
    Timer _refillDoneTimer;
    Timer _tilePulseClock;
    Timer _undoSlideTimer;
    Timer _shakeTimer;
    Timer _shakeStepTimer;
    float _shakeAmplitude = 0.0f;
    bool _shakeOutward = false;
    float _shakeStepsLeft = 0.0f;
    float _shakeSteps = 0.0f;
    engine::Vec2 _shakeOffset;
    int _shakeLevel = 0;
    int _dropNewTiles = 1;
    int _droppingTileCount = 0;
    float _lastAppearDuration = 0.0f;
    bool _firstLandingOfFill = true;
    // Set while a board shows only its row 1: the landings hidden outside it stay silent.
    bool _landingSoundsRowOneOnly = false;

    bool _undoAvailable = false;
    bool _undoSuppressed = false;
    bool _undoHintEnabled = true;
    bool _undoSliding = false;
    engine::Touch* _undoTouch = nullptr;
    ArtifactTile* _undoTile = nullptr;

    RectangleSprite* _topBand = nullptr;
    RectangleSprite* _screenFill = nullptr;
    RectangleSprite* _gridBackground = nullptr;
    engine::Node* _gridClip = nullptr;
    // The clip is this class's own: the screen's fill is cut by exactly the grid's rectangle.
    bool _gridClipHolesGrid = false;
    engine::Node* _gridBorder = nullptr;
    SimpleButton* _cornerButton = nullptr;
    SimpleButton* _undoButton = nullptr;
    SimpleButton* _debugUndoButton = nullptr;
    engine::Rect _cancelRect;
    RectangleSprite* _cancelBackdrop = nullptr;
    engine::Label* _cancelLabel = nullptr;
    std::vector<std::vector<RectangleSprite*>> _rowTicks;
    std::vector<std::vector<RectangleSprite*>> _columnTicks;
    std::vector<RowColLock*> _rowLocks;
    std::vector<RowColLock*> _columnLocks;
    GCGridTouchManager* _gridTouchManager = nullptr;
    GCTouchManager* _touchManager = nullptr;
    CursorManager* _cursorManager = nullptr;
    PopUpManager* _popUpManager = nullptr;
    engine::Node* _backgroundMatrix = nullptr;
    std::string _tapToContinueText;

    engine::EventListenerTouchOneByOne* _touchListener = nullptr;
    engine::EventListenerCustom* _enterFocusListener = nullptr;
    engine::EventListenerCustom* _resignFocusListener = nullptr;
    std::vector<engine::EventListenerCustom*> _customEventListeners;

    bool _controllerActive = false;
    bool _lineGuidesShown = false;
    bool _controllerTouchPending = false;
    bool _controllerTouchArgument = true;

    // 10 is the one skin value no skin uses.
    static constexpr SkinType kNoPendingSkin = static_cast<SkinType>(10);
    SkinType _pendingSkin = kNoPendingSkin;
    ScreenWipe* _screenWipe = nullptr;
    // The sheets the board and its mode show, kept loaded while the scene lives.
    SpriteSheetHold _sheets;
    RectangleSprite* _audioPanelVeil = nullptr;
    engine::Sprite* _rowBandShadowBelow = nullptr;
    engine::Sprite* _rowBandShadowAbove = nullptr;
    engine::Sprite* _columnBandShadowLeft = nullptr;
    engine::Sprite* _columnBandShadowRight = nullptr;
    Timer _powerUpPulseTimer;
    bool _powerUpPulseCycling = true;

    bool _savePending = false;
    bool _saveSlotCurrent = true;
    bool _saveSlotExists = true;
    bool _gameOverCheckRequested = false;
    bool _runEnded = false;
    RectangleSprite* _gameOverShade = nullptr;
    engine::Label* _tapToContinueLabel = nullptr;
    bool _restartStarted = false;
    int _unsplitCount = 0;
    int _blockedAttempts = 0;
    engine::Node* _snake = nullptr;
    engine::Node* _snakeBackdrop = nullptr;
    // What the board's mascot and its shadow cover where it rests; empty without one.
    engine::Rect _snakeRestArea;
    bool _snakeOnRight = true;
    bool _snakeAtTop = true;
    bool _removeSnakeWhenIdle = false;

    // Line moves and the undo history (BaseGameSceneMoves.cpp).
    bool isControllerTouch(const engine::Touch* touch) const;
    void chooseDragAxis(float dx, float dy);
    void undoDragAxis();
    void updateCancelStrip(const engine::Touch* touch);
    void noteCellShift(int shift, const engine::Touch* touch);
    void bounceBlockedLine(ArtifactTile* tile, engine::Touch* touch);
    void releaseLine(int line, int shift);
    bool isLineMovable() const;
    void slideUndoTouch(float progress);
    void finishUndoSlide();
    void keepMoveForUndo();
    bool isMoveRecordOnBoard(const MoveRecord& record) const;
    void replaceTileInLists(ArtifactTile* old, ArtifactTile* replacement);
    std::vector<MoveRecord> _undoRecords;
    std::vector<MoveRecord> _undoSlides;
    GridOverlay* _gridOverlay = nullptr;
    // The statistics of this game's runs: runs of four, and every run.
    int _fourCount = 0;
    int _matchCount = 0;

    // -----------------------------------------------------------------------------------------
    // Matching, falls and refills (BaseGameSceneMatching.cpp, BaseGameSceneRefill.cpp), sweeps
    // and queued rewrites (BaseGameSceneSweeps.cpp).
public:
    // False for fixed tiles (12, 13) and tiles already clearing.
    bool isTileClearable(const ArtifactTile* tile) const;
    // Queues a sweep: the run's reward carried to the tile, after the sweeps already queued.
    void addClearedTileEffect(ArtifactTile* tile, bool alongRows, int row, int column, int runRow, int runColumn,
        int runLength, bool noTrail);
    void queueTileRewrite(const TileRewrite& rewrite);
    // Each rebuilds the tile in its cell and answers the new tile; null for a tile off the grid.
    ArtifactTile* rebuildTileFrozen(ArtifactTile* tile);
    ArtifactTile* rebuildTileWithNumber(ArtifactTile* tile, int number);
    ArtifactTile* rebuildTileBlocked(ArtifactTile* tile, int blockKind);
    void outlineTile(ArtifactTile* tile, bool clearFirst);
    // The neighbour before the cell along its direction and the first candidate it shows
    // towards the cell; true when that neighbour's cell also waits for a refill, it still shows
    // the type and it has no partner.
    bool findNeighbourSideType(const ClearTile& cell, TileType& type, const std::vector<TileType>& candidates,
        ArtifactTile*& neighbour);
    // The board's tiles as the rules see them, with the refill queue.
    ScanGrid makeScanGrid() const;
    const MatchCounters& getMatchCounters() const { return _matchCounters; }
    const std::vector<TileSweep>& getTileSweeps() const { return _tileSweeps; }

    // The refill's weighted choice (BaseGameSceneRefill.cpp): the bag for an emptied cell, which
    // leaves out the types chooseNewTileTypes names (written to rowType and columnType).
    std::vector<int> refillPoolForCell(int row, int column, TileType& rowType, TileType& columnType);

protected:
    // The sounds of matching, sweeps and rewrites, through one place a test can listen at.
    virtual void playBoardSound(int id);
    std::vector<std::vector<ClearTile>> scanAndClear(bool force, int afterFall);
    ClearTile clearTileAt(int row, int column, int direction) const;
    void showReveal(int row, int column, TileType newType);
    void startFalls();
    void playMatchSounds(const std::vector<std::vector<ClearTile>>& runs, bool cross, int afterFall);
    void showBlockedPendingTiles();
    bool isFalling(const ArtifactTile* tile) const;
    // Drops every record that names a tile leaving the board for good.
    void forgetTile(ArtifactTile* tile);
    void computeSweepGeometry(TileSweep& sweep);
    void startSweepBand(TileSweep& sweep);
    void startSweepTrail(const SweepGeometry& geometry);
    void finishSweepAddMove(ArtifactTile* tile);
    void stepSweeps(float dt);
    void stepTileRewrites(float dt);
    ArtifactTile* rebuildTile(ArtifactTile* tile, int specialType, int number, MoveDirection blocked);

    std::vector<TileSweep> _tileSweeps;
    std::vector<std::unique_ptr<TileRewrite>> _tileRewrites;
    MatchCounters _matchCounters;

private:
    // The cells of the blocked clear effects in flight.
    struct BlockedEffectCell {
        TileEffectNode* effect;
        int row, column;
    };
    std::list<BlockedEffectCell> _blockedEffectCells;
    // The walk over the animation list: the entry being stepped, and whether it was finished
    // by name from inside its own step.
    std::size_t _steppingAnimation = 0;
    bool _finishSteppingAnimation = false;
    bool _animationWalkActive = false;
    // The opening tiles that landed this frame; kept to avoid allocating per frame.
    std::vector<std::pair<int, int>> _landedCells;

    // The power-up boxes above the grid: charging, dragging and the edits they make
    // (BaseGameScenePowerUps.cpp, BaseGameScenePowerUpTouches.cpp, BaseGameScenePowerUpEdits.cpp).
public:
    void grantPowerUp(PowerUpType type);
    void resetPowerUpScales();
    // Adds to the progress towards the next box; the caller settles with useSuperPower.
    void addPowerUpProgress(int amount) { _powerUpSlots.progress += amount; }
    // A restored progress and goal; a goal of 0 or less takes the scene's own.
    void setPowerUpCharge(int progress, int goal);
    // The slots' keys of a saved run, written only for slots that exist.
    void writePowerUpState(nlohmann::json& run) const;
    const PowerUpSlots& getPowerUpSlots() const { return _powerUpSlots; }
    // 0 left, 1 middle, 2 right; null before the boxes are built.
    PowerUp* getPowerUpSlot(int index) const;
    int getPowerUpSlotIndex(const PowerUp* slot) const;
    PowerUp* getChargingPowerUp() const;
    bool isAnyPowerUpCharged() const;
    engine::Sprite* getChargingFill() const;
    PowerUp* getSelectedPowerUp() const { return _selectedPowerUp; }
    PowerUpSwapAll* getSwapAllPick() const { return _swapAllPick; }

    void applyShapePowerUp(ArtifactTile* tile, TileType previous, TileType type, int side, int row, int column);
    void applyAddPowerUp(ArtifactTile* tile);
    void applyDestroyPowerUp(ArtifactTile* tile, int row, int column);
    void finishPowerUpUse();
    // Exchanges two cells' tiles; connectors stay with the cells.
    void swapCells(int row, int column, int otherRow, int otherColumn);
    void selectNextPowerUpToCharge();
    void releasePowerUpSelection();

protected:
    struct PowerUpTarget {
        int row;
        int column;
        int side;
    };
    void stepPowerUpCharge(float dt);
    void stepPowerUpPulse(float dt);
    void removePowerUps();
    void buildPowerUpBox(int index, PowerUpType type);
    void syncPowerUpSlot(int index);
    void showSuperChargeIndicatorBelowCharging();
    void refreshPowerUpFocusPoints();
    bool superPowersEnabled() const;
    PowerUp* pickPowerUpAt(const engine::Vec2& at) const;
    void aimPowerUp(const engine::Vec2& touch);
    int aimedSideFor(const ArtifactTile* tile, const engine::Vec2& touch, const engine::Vec2& centre) const;
    void showPowerUpPreviews(PowerUpType previewKind, TileType type, int row, int column);
    void clearPowerUpPreviews();
    void turnSwapAllArrows(const engine::Vec2& centre);
    // Applies the selected slot to the aimed cell; marksUndo tells whether the kind empties the
    // undo history. False when nothing changed.
    bool applySelectedPowerUp(bool& marksUndo);
    void afterPowerUpApplied(PowerUpType type, bool marksUndo);
    void dropSwapAllPick();
    void emptySelectedPowerUp();
    void undoShapeChange(const MoveRecord& record);
    // The back button while a box is held: a box still above the grid goes back to the tiles'
    // focus row, and the held touch starts again there.
    void onControllerBackWithPowerUp();

    PowerUpSlots _powerUpSlots;
    PowerUp* _powerUps[PowerUpSlots::kCount] = {nullptr, nullptr, nullptr};
    engine::Sprite* _powerUpFrames[PowerUpSlots::kCount] = {nullptr, nullptr, nullptr};
    engine::Sprite* _powerUpBackgrounds[PowerUpSlots::kCount] = {nullptr, nullptr, nullptr};
    engine::Vec2 _powerUpCentres[PowerUpSlots::kCount];
    // Set when a run is restored, read when the boxes are built.
    bool _rememberedSuper[PowerUpSlots::kCount] = {false, false, false};
    // The kinds the empty boxes showed when the run was saved, set when it is restored: the next
    // boxes built show them instead of fresh draws. none (the default, and a record written
    // before empty boxes kept their kind) draws.
    PowerUpType _rememberedKinds[PowerUpSlots::kCount] = {PowerUpType::none, PowerUpType::none, PowerUpType::none};
    float _powerUpRestScale = 0.0f;
    float _powerUpBoxSize = 0.0f;
    engine::Node* _powerUpFrameContainer = nullptr;
    PowerUpProgress* _superChargeIndicator = nullptr;
    Timer _powerUpChargeTimer;
    float _powerUpChargeGrowth = 0.0f;
    PowerUp* _selectedPowerUp = nullptr;
    int _aimedRow = -1;
    int _aimedColumn = -1;
    int _aimedSide = 0;
    std::vector<PowerUp*> _powerUpPreviews;
    std::vector<PowerUpTarget> _powerUpTargets;
    PowerUpSwapAll* _swapAllPick = nullptr;
    int _powerUpsAnimatingIn = 0;
    int _powerUpPulseIndex = 0;

    // -----------------------------------------------------------------------------------------
    // The reel that reveals an earned power-up over a dimmed screen and holds the board while
    // it turns (BaseGameScenePowerUpSpinner.cpp).
protected:
    // Dims the screen in `dim` and starts a reel over the power-up bag that lands on `type`;
    // nothing while a reel or its dim is up.
    void startPowerUpReveal(PowerUpType type, const engine::Color3B& dim);
    // False while the reel turns: the audio is stepped and the caller ends its frame. On the
    // landing frame the reel's power-up is granted and the reel and its dim go.
    bool stepPowerUpReveal(float dt);
    void removePowerUpReveal();

    PowerUpSpinner* powerUpSpinner = nullptr;
    RectangleSprite* spinnerDim = nullptr;
    PowerUpType spinnerPowerUpType = PowerUpType::none;
};
