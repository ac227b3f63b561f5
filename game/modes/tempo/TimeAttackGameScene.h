#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "game/app/TempoTrackType.h"
#include "game/board/BaseGameScene.h"
#include "game/modes/tempo/LevelEntry.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

class ClipSprite;
class GameOverOverlay;
class RectangleSprite;
class SpeedChangeEffect;
class TempoFile;

namespace engine {
class Label;
class Scene;
class Sprite;
} // namespace engine

// The board of a tempo run: one music track in one mode (infinite, finite, zen). The run is
// paced by a tempo timer whose fill creeps down the screen in the target type's colour, and by
// a queue of levels read from the track's tempo file. Set-up, the level queue and the heads-up
// display live here; the split by concern is over TimeAttackGameScene*.cpp.
class TimeAttackGameScene : public BaseGameScene {
public:
    // A scene without the layer when the board cannot be built.
    static engine::Scene* createScene(TempoMode mode, TempoTrackType track);
    // The sprite sheet of the run's hearts, without ".plist".
    static constexpr const char* heartSheet = "tempo-covers/tempo-hearts";

    TimeAttackGameScene();
    ~TimeAttackGameScene() override;

    void onEnter() override;
    void update(float dt) override;
    bool isFullClearCheckEnabled() override;
    bool isBusy() override;
    void restart() override;
    void applySkinSounds(SkinType skin) override;
    int getPowerUpChargeGoal() override;
    void setGridSize() override;
    void createInitialTiles() override;
    int getBackgroundMatrixKind(const engine::Rect& rect) override;
    using BaseGameScene::init;
    virtual bool init(TempoMode mode, TempoTrackType track);

    // Leaves the run for a new run of that mode and track (the track's skin and banks first).
    void switchTrack(TempoMode mode, TempoTrackType track);
    void loadBestScore();
    void saveBestScore();

    // The tempo file and the level queue (TimeAttackGameSceneLevels.cpp).
    void loadTempoFile();
    void buildLevelQueue();
    // Puts the front of the queue in force: goal, timer length and the level and speed texts.
    void applyCurrentLevel();
    float getSpeedZoneSeconds(int speed) const;
    // The share of the track done, counting the current level's progress: at most 99 until the
    // track completes, never above 100; 0 without levels.
    static int completionPercent(int levelIndex, float levelProgressPct, int levelCount, bool completing);
    std::string getCompletionText() const;

    // The heads-up display (TimeAttackGameSceneHud.cpp).
    void createScoreLabels();
    void setUpScoreReadout();
    void createLevelLabel();
    std::string getLevelText() const;
    void createTimerBar();
    void createSpeedLabel();
    void createGameModeLabel();
    void createHearts();
    void placePercentSign();
    void updateHudAnimations(float dt);

    // The target type: the type most tiles with moves left show (exclude never counts), or a
    // random other type when none does. The mood colour tints the backdrops and the pop-up dim.
    TileType pickTargetType(TileType exclude);
    engine::Color3B applyMoodColor();

    TempoMode getTempoMode() const { return _tempoMode; }
    TempoTrackType getTrack() const { return _track; }
    const std::deque<LevelEntry>& getLevelQueue() const { return _levelQueue; }
    int getLevelMatchGoal() const { return _levelMatchGoal; }
    const Timer& getTempoTimer() const { return _tempoTimer; }
    int getLevelCount() const { return _levelCount; }
    TileType getTargetType() const { return _targetType; }
    int getHeartChargeGoal(int heart) const;

    // Spends the last full heart, whose effect gives the tiles their moves back
    // (TimeAttackGameSceneHearts.cpp).
    void removeHeart();

    // ----- Hearts and the run's end: TimeAttackGameSceneHearts.cpp, TimeAttackGameSceneEnd.cpp;
    // the track's completion: TimeAttackGameSceneCompletion.cpp; the board hooks:
    // TimeAttackGameSceneHooks.cpp.
    // The heart's effect: every tile but a cross gets its moves back, the tempo time restarts.
    void applyHeartEffect();
    bool checkGameOver() override;
    bool showGameOverOverlay() override;
    void hideGameOverOverlay() override;
    void pushGameOverPopUp() override;
    void recordFiniteProgress(int percentage);
    void recordInfiniteHighScore(int score);
    void recordRunResult(float value);
    // The tempo menu's row once the run is worth keeping: the run ends as a locked board ends it.
    void endRunFromMenu();
    // Loads the track's own leaderboard, so the results never show another board's values.
    void fetchTrackLeaderboard();
    // Frame step: the "track-complete" marker (or the developer's skip) starts the completion,
    // once, in finite and zen.
    void checkTrackComplete();
    // Frame step: once the completed run's overlay has asked for it and the board has settled,
    // the grid goes cell by cell.
    void stepGridDestruction();
    void startTrackComplete();
    void trackCompleteDestroyGrid();
    void showCompletionPopUps();
    struct TileChoice {
        TileType type;
        TileType splitType;
        int layout;
    };
    // The new tile's types for an emptied cell; draws from the run's generator.
    TileChoice chooseTempoTile(const ClearTile& cell);
    ArtifactTile* createTileForCell(const ClearTile& cell) override;
    void chooseTempoTileTypes();
    void onTileBroken(int row, int column) override;
    void cornerPressed() override;
    void onPopUpStateChanged(bool opened) override;
    void playMoveSound() override;
    bool sceneTouchBegan(engine::Touch* touch, engine::Event* event) override;
    const std::vector<int>& getSpecialTileQueue() const { return _specialTileQueue; }

protected:
    // The restore step at the end of a spent heart's fade: the carried charge, then the big heart.
    void restoreHeart(int heart);
    void showBigHeart();
    // The music's filter sweeps from where it is to the target over a second.
    void sweepMusicFilter(float target);
    bool isCompletedRun() const;
    std::vector<std::string> makeStatLines(int result, int best) const;
    void clearCellForCompletion(int row, int column);
    void pushToTrackSelection();
    // Developer: a tap on a full heart spends it.
    bool spendTappedHeart(const engine::Vec2& at);

    int _heartCarryCharge = 0;
    float _heartCarryFraction = 1.0f;
    int _heartsUsed = 0;
    bool _endRequested = false;
    int _bestShown = 0;
    int _boardAllTime = 0;
    int _boardWeekly = 0;
    int _boardDaily = 0;
    int _resultsScore = 0;
    std::vector<int> _specialTileQueue;
    // ----- end of the hearts, end, completion and hooks block.

protected:
    // The tempo file's path for this run; the fallback file when the track's own is missing.
    std::string chooseTempoFilePath() const;
    engine::Label* createBottomLabel(const std::string& text);
    void swapModeAndSpeedLabels();

    TempoMode _tempoMode = TempoMode::infinite;
    TempoTrackType _track = TempoTrackType::vesk1;

    // The score readout.
    float _scoreLabelScale = 1.0f;
    engine::Label* _scoreLabel = nullptr;
    engine::Label* _trackCompleteLabel = nullptr;
    engine::Label* _plusSign = nullptr;
    engine::Label* _percentSign = nullptr;
    float _scoreLabelBaseSize[2] = {0.0f, 0.0f};
    bool _scoreLabelMoved = false;
    PhaseTimer _readoutPopIn;
    Timer _readoutGrow;
    Timer _readoutShrink;
    Timer _readoutSettle;
    Timer _plusShrink;
    PhaseTimer _readoutBounceA;
    PhaseTimer _readoutPopBack;
    PhaseTimer _readoutBounceB;
    Timer _plusDelay;

    LevelEntry _currentLevel;
    int _score = 0;
    int _bestScore = 0;
    bool _trackCompleting = false;
    bool _completedRunEnding = false;

    // The timer bar and the target.
    RectangleSprite* _timerFill = nullptr;
    RectangleSprite* _timerEdge = nullptr;
    Timer _tempoTimer;
    Timer _targetPause;
    RectangleSprite* _flashOverlay = nullptr;
    Timer _flashTimer;
    TileType _previousTargetType = TileType::none;
    TileType _targetType = TileType::none;
    engine::Color3B _targetColor{0, 0, 0};

    // Labels and levels.
    engine::Label* _speedLabel = nullptr;
    engine::Label* _modeLabel = nullptr;
    engine::Label* _levelLabel = nullptr;
    float _levelLabelFontSize = 100.0f;
    int _levelMatches = 0;
    int _levelMatchGoal = 0;
    float _progression = 0.0f;
    float _levelProgressPct = 0.0f;
    int _audioLevel = 1;
    int _audioLevel1 = 1;
    int _levelIndex = 0;
    int _levelCount = 0;
    std::deque<LevelEntry> _levelQueue;
    Timer _levelChangeTimer;
    Timer _slowStartTimer;
    Timer _moveSlowTimer;
    Timer _beatPulseTimer;
    Timer _filterTimer;

    // The hearts.
    float _heartScale = 1.0f;
    std::vector<ClipSprite*> _heartFills;
    std::vector<engine::Sprite*> _heartOutlines;
    std::vector<int> _heartCharge;
    std::vector<int> _heartChargeGoal;
    int _heartIndex = 0;
    // From a heart's spend until its effect has given the tiles their moves back.
    bool _heartBusy = false;
    Timer _heartPulseTimer;

    std::unique_ptr<TempoFile> _tempoData;

    // ---------------------------------------------------------------------------------------------
    // The frame loop, timeouts, locking, level changes and the time charge
    // (TimeAttackGameSceneFrame.cpp); what a match does and the score
    // (TimeAttackGameSceneMatching.cpp).
public:
    void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection) override;
    void onTileCleared(ArtifactTile* tile) override;
    void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int secondCounter, int afterFall,
        bool notForced, int diagonalUnsplits, int straightUnsplits) override;

    void updateSpeedChangeEffect(float dt);
    void updateTempo(float dt);
    // After a timeout: the old target tints the backdrop and a new one is chosen.
    void advanceTargetType();
    bool isDarkPhase() const;
    // No row and no column can move.
    bool isBoardLocked() const;
    void spawnHeartBurst(const engine::Color3B& colour);
    // The ring around the heart that has just filled.
    void spawnHeartAttention(const engine::Color3B& colour, float angle);

    // The points of a resolution's runs: the chain, the level's speed and the number of runs
    // raise them.
    static int scoreGain(const std::vector<int>& runLengths, int chain, int speed);
    // The board's tile types and starting move number once the level after oldIndex starts.
    struct LevelParameters {
        int numberOfTypes;
        int startingMoveNumber;
    };
    static LevelParameters levelParameters(TempoMode mode, TempoTrackType track, int oldIndex, int numberOfTypes,
        int startingMoveNumber);

    int getScore() const { return _score; }
    int getLevelIndex() const { return _levelIndex; }
    int getFullHearts() const { return _fullHearts; }
    int getLockBudget() const { return _lockBudget; }
    float getChargeTime() const { return _chargeTime; }
    SpeedChangeEffect* getSpeedChangeEffect() const { return _speedChangeEffect; }

protected:
    // Tile removals still running hold tempo time and the ramps.
    bool removalsPending() const { return !_tileSweeps.empty(); }
    void stepFilterSweep(float dt);
    void stepFrameCountdowns();
    void stepFlash(float dt);
    void stepLevelChangeTrigger();
    void stepHeartReshow();
    void stepHeartBurst();
    void stepRunEndOverlay(float dt);
    void changeLevel();
    void stepLevelChangeWobble(float dt);
    // Advances the tempo timer; answers the tempo time of the frame.
    float stepTempoTimer(float dt);
    // The timer fill at s of its height, with its edge.
    void placeTimerFill(float s);
    void splitMatrixAt(float fillProgress);
    // The light matrix's shades below and above the split: the backdrop's and the fill's colours
    // darkened, the tile colour of a type for both, or the tile colours that stand out most.
    enum class MatrixShade { darkened, tileColour, contrasting };
    void shadeMatrix(MatrixShade shade, TileType type, float splitY);
    void timeOut();
    void lockTargetTiles();
    void stepTimeCharge(float seconds);
    void showFlash();
    // The banner of a level change or of the track's completion: the wobble's timer restarts
    // under the flash, a fresh shade and a new banner.
    void startBanner(bool completion);
    void replaceSpeedChangeEffect(bool completion);
    void recolourZenMatrix(TileType type);
    void chargeHeart(int runLength);
    void startFilterDip();

    // Shared with the run's end, the hearts' spend and the track's completion.
    GameOverOverlay* _gameOverOverlay = nullptr;
    bool _completionEffectPending = false;
    bool _completionEffectDone = false;
    bool _destroyGridRequested = false;
    int _fullHearts = 0;
    int _heartsGained = 0;
    bool _heartRestorePending = false;
    bool _heartBurstPending = false;
    int _lockBudget = 2;
    RectangleSprite* _gridShade = nullptr;
    SpeedChangeEffect* _speedChangeEffect = nullptr;
    bool _speedIncreased = false;

    int _chainCount = 0;
    int _lastRunCount = 0;
    TileType _lastMatchedType = static_cast<TileType>(0);
    bool _levelChangeNow = false;
    bool _levelChangePending = false;
    int _pendingMatches = 0;
    LevelEntry _previousLevel;
    float _chargeTime = 0.0f;
    float _filterValue = 0.0f;
    int _speedChangeResetFrames = 0;
    int _speedChangeEndResetFrames = 0;
    // The "GameFilterPct" sweep's tween; shared so the header need not see the tween library.
    struct FilterSweep;
    std::shared_ptr<FilterSweep> _filterSweep;
};
