#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/board/BaseGameScene.h"
#include "game/board/GameMode.h"
#include "game/data/Rank.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

class FillRect;
class FillToggle;
class GameOverOverlay;
class PathTraceEffect;
class RectangleSprite;
class SimpleButton;
struct ClassicPass;
struct TileSaveRecord;

namespace engine {
class DrawNode;
class Event;
class Label;
class Node;
class Scene;
class Sprite;
class Touch;
} // namespace engine

// The board of the two ranked runs: classic runs, which climb the rank ladder, and casual runs
// played at a rank the player picked. A level has two phases: clears fill the level line, then
// each clear lights a fill rect until a full row turns a new tile into a cross, whose match
// completes the level. Split over ClassicGameScene*.cpp by concern.
class ClassicGameScene : public BaseGameScene {
public:
    static engine::Scene* createScene(GameMode mode, const nlohmann::json& config);

    ClassicGameScene();
    ~ClassicGameScene() override;

    virtual bool init(GameMode mode, const nlohmann::json& config);
    using BaseGameScene::init;

    void onEnter() override;
    void update(float dt) override;
    void onMatchesResolved(bool force, bool afterFall, bool hadPendingTiles) override;
    void onMoveCounted() override;
    bool isBusy() override;
    void recolourPrompt() override;
    void restart() override;
    void applySkinToTiles(SkinType skin) override;
    void applySkinBackground() override;
    void sceneTouchBeganHook() override;
    void onTileBroken(int row, int column) override;
    void onOrientationChanged() override;
    bool laysOutForNewSize() const override { return true; }
    bool mayLayOutNow() override;
    void earnPowerUp(PowerUpType type) override;
    void rebuildPowerUpBag(const std::set<PowerUpType>& excluded) override;
    void onUndoApplied(MoveRecord& record) override;
    void onPowerUpUsed(PowerUpType type) override;
    void onPowerUpDragged(PowerUpType type) override;
    int getPowerUpChargeGoal() override;
    void setGridSize() override;
    void createInitialTiles() override;
    void onGridInitialDropFinish() override;
    ArtifactTile* createTileForCell(const ClearTile& cell) override;
    void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection) override;
    void flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
        std::vector<ClearTile> cells) override;
    void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int secondCounter, int afterFall,
        bool notForced, int diagonalUnsplits, int straightUnsplits) override;
    void onFillNewTilesComplete() override;
    void onTileUnsplit(ArtifactTile* tile) override;
    void createRectLineEffect(const RectLineInfo& info) override;
    bool checkAfterRunsCleared() override;
    bool canRefillCells() override;
    float getMiddlePopValue(TileType type) override;
    bool canSaveGame() override;
    void saveGameState() override;
    void beforeTileTouch(ArtifactTile* tile, engine::Touch* touch) override;
    void onTileDrag(ArtifactTile* tile, engine::Touch* touch) override;
    int getBackgroundMatrixKind(const engine::Rect& rect) override;

    virtual void applyClearTypeBackground();
    virtual int getLevel() const { return startingLevel + specialsCompleted; }
    virtual void setUpNewRunDefaults();

    // The rank every rank-dependent rule of the run uses: a casual run's chosen rank, the rank
    // of the ladder for the classic run, and the configured rank for a scene that does not own
    // the run record.
    Rank getRunRank() const;
    // Whether this scene's run is the slot's classic or casual run: only then may it erase or
    // write the run record and move the ladder's rank. A guided level built on this scene
    // answers false.
    virtual bool ownsRunRecord() const { return true; }

    // The level length of the first phase for the run's mode after `levels` levels.
    static int getBaseClearsToNextSpecial() { return 35; }
    bool needsMysteryTileTutorial() const;
    bool isMatchCounterActive() const { return specialReady; }
    void setFillRectsVisible(bool show);
    // The developer panel's requests (also reached through its custom events).
    void debugGetPowers(bool super);
    void debugFillUpMatches();

    // Read by tests and the run's displays.
    int getScore() const { return score; }
    int getSpecialsCompleted() const { return specialsCompleted; }
    int getClearCounter() const { return clearCounter; }
    int getClearsToNextSpecial() const { return clearsToNextSpecial; }
    int getClearRectCounter() const { return clearRectCounter; }
    int getRectsFillRequests() const { return rectsFillRequests; }
    GameMode getGameMode() const { return gameMode; }

protected:
    // -- set-up (ClassicGameScene.cpp) --
    void readConfiguration(const nlohmann::json& config);
    void startNewRunRecord();
    void registerEventListeners();
    void onStatusBarUpdated();
    void rebuildForOrientationWhenSaved();
    void onRankButtonReleased();
    // The slot types of step "power-ups" of init and the middle slot's starting power.
    void createRunPowerUps();
    void createRankDisplay();
    void refreshLevelCircles(bool all);
    float levelProgress() const;
    float levelLabelSize() const { return _tileSize * 0.2f; }
    // Under the rank badge standing at the given point, clear of it.
    engine::Vec2 levelLabelPosition(const engine::Vec2& rank, float badgeHeight) const;
    std::string getLevelText() const;

    // -- the HUD (ClassicGameSceneHud.cpp) --
    // The score display and the background pattern; the level line and the mode label follow
    // once the fill rects and the rank display stand (createLevelLine, createGameModeLabel).
    virtual void createHud();
    void updateScoreVisuals(float dt);
    void updateFillRectCascade(float dt);
    void updateLevelLine(float dt);
    void refreshLevelDisplay();
    void refreshFillRects();

    // -- the score's return when the mascot leaves (ClassicGameSceneHud.cpp) --
    void removeSnake() override;

    // -- the classic tutorial's prompts (ClassicGameSceneTutorialPrompts.cpp) --
    // Shows the step's prompt and arranges what follows it.
    virtual void showTutorialStep(int step);
    // Starts a pending feature tutorial once the board is idle.
    void applyTutorialStartRules();
    // Counts down to a step shown after a delay.
    void updatePendingTutorialStep(float dt);

    // -- score display, level line, HUD labels and tutorial prompts (ClassicGameSceneHud*.cpp,
    //    ClassicGameSceneTutorialPrompts.cpp) --
public:
    // A scoring pass's points: they pop in over the score, then give way to the new total.
    void showScoreGain(int points);
    // The line runs from what it shows to the level's fraction (after a refill, and when the
    // split lesson's last tile is unsplit).
    void startLevelLineFill();
    // The power-up tutorial's request one second after the opening drop.
    void checkPowerTutorialRequest();
    bool sceneTouchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    void setUpScoreDisplay();
    void buildScoreDisplay();
    void createPatternSprite();
    void createLevelLine();
    engine::Rect getGoalBarArea() const override;
    // -- where the HUD rests, for the lesson's words (ClassicGameSceneHudAreas.cpp) --
    std::vector<engine::Rect> getHudAreas() const override;
    void addRankDisplayAreas(std::vector<engine::Rect>& areas) const;
    void addSecondPhaseAreas(std::vector<engine::Rect>& areas) const;
    void createGameModeLabel();
    void fitScoreLabel();
    void stepScorePop(float dt);
    void placeScorePlus();
    void stepScoreFlashRects(float dt);
    void stepPlusSign(float dt);
    void stepScoreLabel(float dt);
    void restartFillRectCascade();
    bool isRectFillLevel() const;
    // The second phase's goal comes in: the cascade of rects, or from level 11 the two markers.
    // True when the rects cascade.
    bool bringInSpecialGoal(float secondMarkerDelay);
    void resetLevelLineFill();
    void onLevelLineFillDone();
    void showLevelUpBanner();
    void drawLevelLine(float drawn);
    bool levelTextAllowed() const;
    // The run shows the level text over its line whenever the line is the level's goal.
    bool levelTextBelongs() const;
    // Where the counter's sounds go; tests listen here.
    virtual void playMatchCounterSound(int id, float percent);
    virtual void playHudSound(int id);

    // -- the lessons' answers to what the player does (ClassicGameSceneTutorialHooks.cpp) --
    // A resolution moves the locked-board, connected-tile and undo lessons on.
    void advanceTutorialOnResolution(bool hadPendingTiles);
    // A used power-up moves the locked-board and power-up lessons on.
    void advanceTutorialOnPowerUse(PowerUpType type);
    // The waiting step comes on the next frame.
    void skipTutorialWait();

    void prepareForTutorial(int step);
    void applyTutorialStepTable(int step, const engine::Color3B& highlight, bool& ended);
    void waitForTutorialStep(int step, float seconds);
    void endTutorial();
    void moveHudAsideForTutorial(int step);
    void startPathTrace(const engine::Color3B& colour);
    void removePathTrace();
    // The mascot's word when a guided stretch or the run ends; it then leaves once idle.
    void showTutorialPraise(bool greatRun);
    void ringUndoButton();
    void ringRankButton();
    void switchPowerUpPulse(bool on);
    void queueFrozenTileRewrites();
    void queueMoveNumberResets();
    void queueEveryTileRewrite(int mode, int number);
    void grantTutorialPowerUp();
    static void deletePathTrace(PathTraceEffect* trace);

    // The score: the label with its plus sign and the two panels behind them.
    float scoreLabelScale = 0.6666667f;
    float scoreFontSize = 0.0f;
    engine::Label* scorePlusLabel = nullptr;
    RectangleSprite* scoreFlashRect = nullptr;
    RectangleSprite* scoreFlashRect2 = nullptr;
    float scoreLabelWidth = 0.0f;
    PhaseTimer scorePopIn;
    PhaseTimer scoreBump;
    PhaseTimer gainBump;
    PhaseTimer plusBump;
    Timer scoreTimerB;
    Timer scoreGainTimer;
    Timer scoreTimerD;
    RectangleSprite* patternSprite = nullptr;
    engine::Label* modeLabel = nullptr;

    // The fill-rect cascade and the level line.
    PhaseTimer levelLinePopIn;
    int fillRectsPopIndex = 0;
    engine::DrawNode* levelLineNode = nullptr;
    engine::Vec2 levelLineCentre;
    engine::Label* levelText = nullptr;
    Timer levelLineDrawInTimer;
    Timer levelLineEraseTimer;
    Timer levelLineFillTimer;
    // The fill's run from one fraction to another, eased out; a flat one holds its end.
    struct LevelLineFill {
        float from = 0.0f;
        float to = 0.0f;
        bool eased = false;
        float at(float progress) const;
    };
    LevelLineFill levelLineFillTween;
    float levelLineShownFraction = 0.0f;
    // What the line was last drawn from, which a board at rest asks for again every frame.
    std::array<float, 7> levelLineDrawnFrom{};

    // The tutorial's prompts: the shown and the waiting step, and the flags the start rules read.
    int shownTutorialStep = 0;
    int pendingTutorialStep = 0;
    Timer pendingTutorialStepTimer;
    bool tutorialIntroPending = false;
    bool splitTutorialPending = false;
    bool type7TutorialPending = false;
    bool connectedTutorialPending = false;
    bool step17Pending = false;
    std::vector<PowerUpType> tutorialPowerUpTypes;
    // A plain object the scene owns; the deleter lets this header do without its definition.
    std::unique_ptr<PathTraceEffect, void (*)(PathTraceEffect*)> pathTrace{nullptr, &deletePathTrace};
    engine::DrawNode* pathTraceNode = nullptr;

    // -- the run record (ClassicGameSceneRecord.cpp) --
    // Restores the saved run into the members; false when the slot holds no saved run, which
    // makes init start a new one. Reads the members the rules need.
    virtual bool loadRun();
    void loadPowerUpState(const nlohmann::json& run);
    // The rank's best score (read once at the start of the run).
    void loadRankHighScore();

    // -- opening board (ClassicGameSceneOpening.cpp) --
    ArtifactTile* makeOpeningTile(int row, int column, const TileSaveRecord& record);
    void addFeatureTile();
    ArtifactTile* replaceTileAt(int row, int column, TileType type, TileType splitType, int splitLayout);

    // -- scoring (ClassicGameSceneScoring.cpp) --
    void completeLevel(const std::vector<ClearTile>& run, int swipeDirection);
    float levelClearedBannerDelay();
    void sweepBoardFromRun(const std::vector<ClearTile>& run, int swipeDirection);
    void advanceTutorialOnMatch(TileType type);
    void countTutorialMatch();
    void animateInRankButton();
    ClassicPass makePass(const std::vector<std::vector<ClearTile>>& runs, int diagonalUnsplits,
        int straightUnsplits) const;
    void reportTutorialAchievements();

    // -- fill rects and the rect-line special (ClassicGameSceneFillRects.cpp) --
    void placeRectLineFill();
    void buildFillRects(int level, SkinType skin, float y);
    void clearInSecondPhase(const std::vector<ClearTile>& run, int swipeDirection);
    void queueRectLine(const std::vector<ClearTile>& run, int swipeDirection, const engine::Vec2& goal,
        const engine::Size& size, int index, bool toRankLevel, const engine::Color3B& colour);
    void refreshRectsLeftLabel();
    void popInFillRects();
    void placeSpecialOnTile(ArtifactTile* tile);
    void onRectLineSpecialReachedGoal(int index);
    void onLevelLineReachedGoal(int index);
    void onRankLevelLineReachedGoal(int index);
    void hideFillRects();
    void markSpecialCell();
    void pickSpecialCell(const std::vector<ClearTile>& cells);
    void liftSpecialTile(ArtifactTile* tile);
    void startRectsFillEffect();
    float fillRectsY() const;
    // A point of a node below this scene, in the scene's space.
    engine::Vec2 toSceneSpace(const engine::Node* parent, const engine::Vec2& point) const;

    // -- callbacks the level display installs (ClassicGameSceneLevelProgress.cpp) --
    void onFillRectExitStarted(int index);
    void onLevelClearedBannerShown();
    void onLevelClearedBannerFinished();
    void onLevelCircleRing(FillToggle* circle, const engine::Vec2& at);
    void onLevelCircleFillDone(engine::Node* fill);
    // -- the level-up banner's callbacks (ClassicGameSceneLevelProgress.cpp) --
    void onLevelUpBannerShown();
    void onLevelUpFlash();
    void onLevelUpFlashDone(RectangleSprite* flash);

    // -- tile creation (ClassicGameSceneTiles.cpp) --
    int refillTileBags();
    void refreshBoardCensus();
    bool splitsAllowed(Rank rank, bool special) const;
    int takeTileKind(bool splitAllowed, bool connectionAllowed, Rank rank);

    // -- the frame (ClassicGameSceneFrame.cpp) --
    bool boardSettled() const;
    void stepRectsFill();
    void stepLevelUp();
    void stepPowerUpGrants();
    void stepPeriodicSave();
    // The rank's last level is done; the rank-up celebration replaces this.
    virtual void startRankUp();
    float percentFor(int index) const;
    void playSoundWithPercent(int id, int index);

    // Reports the run's score to the mode's leaderboard when it beats the last one reported.
    void submitScore(float value);

    // -- the run's record, frame steps, snapshots, opening and refill hooks and the rank-up
    //    celebration (ClassicGameSceneRecord.cpp, ClassicGameSceneFrame.cpp,
    //    ClassicGameSceneSnapshots.cpp, ClassicGameSceneHooks.cpp, ClassicGameSceneRankUp.cpp) --
    void readRunRecord(const nlohmann::json& run);
    // The one move a continued run may undo, when the record could have come from this board.
    void readUndoRecord(const nlohmann::json& run);
    void applySavedSkin(const nlohmann::json& run);
    // The classic tutorial's progress from the player's statistics.
    void readTutorialProgress();
    // The tutorial's board, score and boxes carried into the first classic run.
    void loadTutorialRun();
    void writeRunRecord(nlohmann::json& run) const;
    void writeTutorialProgress() const;
    // The tutorial's board is on screen already: its run goes on here and the opening ends
    // without a drop.
    void takeOverTutorialBoard();
    void hideHudWhileDebugUiHidden();
    // Dims the screen and spins the reel of the board's power-up bag onto the type.
    void startPowerUpSpinner(PowerUpType type);
    void stepBackgroundPattern(float dt);
    void stepLeaderboardFlags();
    void stepPathTrace(float dt);
    void stepGridOverlayRelease(float dt);
    void stepScoreRecheck(float dt);
    // The rank-up celebration's schedule and the callbacks it installs.
    float scheduleRankCircles(engine::Node* holder, const std::vector<FillToggle*>& circles);
    int scheduleRankCellClears(float start);
    void onRankButtonExited();
    void onRankBadgeArrived();
    void onRankCircleRing(engine::Node* holder, FillToggle* circle);
    void onRankCellClear(int row, int column);
    void handOverToRankUpPages();
    void onRankProgressComplete();
    void onRankUpSkinApplied(SkinType skin);
    void onRankUpPagesFinished();
    // The opening and refill hooks' tutorial checks.
    void resumeTutorialAfterRestore();
    void ringRankButtonAfterRankUp();
    void countNewRunInRankRecord();
    void checkCrossTutorial();
    bool wantsPowerTutorial() const;
    bool wantsSplitTutorial() const;
    bool wantsConnectedTutorial() const;
    bool wantsGoldRankTutorial() const;
    bool wantsUndoTutorial() const;
    bool mayBringALesson() const;
    void restoreSnapshotPowerUps(const nlohmann::json& snapshot);

    // The boxes are built again in the current skin, as they stood.
    void rebuildPowerUpsForSkin();

    // -- the run's members a saved run and an undo snapshot both keep (ClassicGameSceneRecord.cpp) --
    // One list of the counters, with the most each may hold, for writing and reading alike.
    template <typename Scene, typename Visit>
    static void forEachRunCounter(Scene& scene, Visit&& visit);
    void writeRunProgress(nlohmann::json& run) const;
    // A member that is absent or unreadable leaves the scene's value; the rest are held in range.
    void readRunProgress(const nlohmann::json& run);

public:
    nlohmann::json createSnapshot() override;
    void restoreSnapshot(int index) override;

protected:
    float patternPhase = 0.0f;
    // The mode's leaderboard values read when a score is reported, shown by the results.
    int allTimeScore = 0;
    int weeklyScore = 0;
    int dailyScore = 0;
    Timer leaderboardRecheckTimer;
    // Holds the cross tiles' outline after the cross lesson points at them.
    Timer gridOverlayTimer;
    // The snake's sheets, decoded while a board that may bring a lesson opens; the snake holds
    // them itself once it comes, and takes them along when its lesson is over.
    SpriteSheetHold lessonSheetsAhead;

    // -- the end of the run (ClassicGameSceneEndOfRun.cpp) --
    void recordRankBests();
    void updateGameOverOverlay(float dt);
    // The corner menu's end-run row: a confirmation whose yes ends the run at the next check.
    void endRunReleased();
    // Gives the slot its identity once, then saves the run.
    void ensureUuidAndSave();
    void setLevelLineVisible(bool show);
    // The rank's progress with the level under way counted as at most nine tenths of a level.
    float runRankProgress(float levelFraction) const;
    void armGameOverTutorial(int lockedLines, bool charged);
    // A run saved as ended comes back ended: the first check after the opening shows the end again.
    void resumeEndedRun();

    // -- the results and what they announce (ClassicGameSceneResults.cpp) --
    std::vector<std::string> buildStatLines() const;
    int resultsBestScore() const;
    // At most one announcement over the results: tempo, casual mode, or a skin the rank's levels earned.
    void pushResultsAnnouncement();
    bool pushLevelSkinAnnouncement();

    // -- the corner menu (ClassicGameSceneCornerMenu.cpp) --
    // Saves the run, writes the slot and pushes the slot document to the cloud copy.
    void saveAndPushToCloud();

    // -- the answers to the end-of-run and menu pop-ups (ClassicGameSceneActions.cpp) --
    void onEndRunConfirmed();
    void onPlayAgain();
    void onSkinChosenAfterPlayAgain(SkinType skin);
    void onRankChosenAfterPlayAgain(Rank rank);
    // Either answer to the tempo or casual announcement counts it as seen; play now opens the
    // menu asking it to show that mode.
    void onModeAnnouncementAnswered(GameMode offered, bool playNow);
    void onLevelSkinApplied(SkinType skin);
    // The skin is the player's, and the menu's skins page opens on it next time ("showSkin").
    static void unlockSkinToShow(SkinType skin);
    void onCornerRankChosen(Rank rank);
    void onCornerRankConfirmed(Rank rank);

    // -- a newer copy in the cloud (ClassicGameSceneCloudSave.cpp) --
    void offerNewerCloudSave();
    void openCloudSaveChooser();
    void onCloudSaveChosen(bool useCloud);

public:
    bool checkGameOver() override;
    bool showGameOverOverlay() override;
    void hideGameOverOverlay() override;
    void pushGameOverPopUp() override;
    void cornerPressed() override;

protected:
    // The end of the run, its results and the cloud offer.
    bool endRunRequested = false;
    GameOverOverlay* gameOverOverlay = nullptr;
    int lastResultsScore = 0;
    bool skinUnlockShown = false;
    bool cloudSavePromptShown = false;
    bool cloudSaveDeclined = false;
    bool endedRunChecked = false;

    // Run and save state.
    GameMode gameMode = GameMode::classic;
    bool newGame = true;
    bool fromTutorial = false;
    bool forceSave = false;
    int saveCooldown = 0;
    int newTileMode = 1;
    int changeToSkin = 10;
    bool orientationRebuildPending = false;

    // Score and progress.
    int score = 0;
    int submittedScore = 0;
    int rankHighScore = 0;
    int specialsCompleted = 0;
    int clearCounter = 0;
    int clearsToNextSpecial = 35;
    int clearRectCounter = 0;
    int totalMatches = 0;
    int startingLevel = 2;
    bool specialReady = false;
    bool specialBackground = false;
    bool levelUpPending = false;
    bool levelClearBonusPending = false;
    bool superPowerPending = false;
    bool autoChecksEnabled = true;
    float levelClearedDelay = 1.0f;
    std::vector<int> bag;
    std::vector<int> breatherBag;
    int crossCount = 0;
    engine::Color3B lastClearColour{0, 0, 0};
    TileType lastClearType = TileType::none;
    TileType tutorialBackgroundType = TileType::none;

    // Rank.
    Rank casualRank = Rank::BronzeIII;
    Rank nextCasualRank = static_cast<Rank>(7);
    bool rankUpInProgress = false;
    bool rankedUp = false;
    bool playRankUpEffects = false;
    SimpleButton* rankButton = nullptr;
    engine::Vec2 rankPosition;
    engine::Node* levelCirclesNode = nullptr;
    std::vector<FillToggle*> levelCircles;
    engine::Label* levelLabel = nullptr;
    engine::Label* scoreLabel = nullptr;

    // Tutorial state the rules read; the prompts themselves come with the tutorial.
    int classicTutorialStep = 0;
    bool advancedTutorialForMatch = false;
    int tutorialStepMatches = 0;
    int tutorialUnsplitCount = 0;
    int tutorialMoveCount = 0;
    bool tutorialAchievementPending = false;
    bool step31Pending = false;
    std::vector<int> levelUpTutorialsCompleted;
    // What a lesson put aside to make room for the mascot's words, until the mascot leaves.
    bool scoreAsideForLesson = false;
    bool rankHudAsideForLesson = false;

    // Fill rects and the level line.
    std::vector<FillRect*> fillRects;
    int nextFillRect = 0;
    bool fillRectsTwoRows = false;
    engine::Vec2 fillRectsAnchor;
    engine::Label* specialMarkers[2] = {nullptr, nullptr};
    bool fillRectsShown = false;
    int rectsFillRequests = 0;
    std::vector<ClearTile> specialCells;
    int specialCellPicks = 0;
    ArtifactTile* rectSpecialTile = nullptr;

    // Power-ups.
    PowerUpType powerUpLeftType = PowerUpType::none;
    PowerUpType powerUpMiddleType = PowerUpType::none;
    PowerUpType powerUpRightType = PowerUpType::none;
    bool powerUpLeftEnabled = false;
    bool powerUpMiddleEnabled = false;
    bool powerUpRightEnabled = false;
    int powerUpSelected = 0;
    bool powerUpsRestored = false;
    int restoredPowerUpProgress = 0;
    int restoredPowerUpGoal = 0;
    std::vector<PowerUpType> pendingPowerUpGrants;
};
