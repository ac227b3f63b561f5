#pragma once

#include "engine/base/Color3B.h"
#include "game/board/BaseGameScene.h"
#include "game/visual/LossReveal.h"
#include "game/visual/PhaseTimer.h"
#include "game/visual/Timer.h"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

class RectangleSprite;
class VentureGameComplete;

namespace engine {
class Label;
class Node;
class Scene;
} // namespace engine

// One explore level: an ordinary run played up to the level's target score. The level object
// of the episode table is the run's configuration; its rules deal split, mystery and bomb
// tiles as the score climbs, a fill in the level's second colour drains towards the goal, and
// the level ends in a celebration that opens the next level or in "good try!" on a locked
// board. Nothing of the run is saved: leaving abandons the level.
class ScoreLimitGameScene : public BaseGameScene {
public:
    static engine::Scene* createScene(int episode, int level, const nlohmann::json& levelConfig);

    ScoreLimitGameScene();
    ~ScoreLimitGameScene() override;

    using BaseGameScene::init;
    virtual bool init(int episode, int level, const nlohmann::json& levelConfig);

    void onEnter() override;
    void update(float dt) override;
    bool isBusy() override;
    void cornerPressed() override;
    void restart() override;
    void applySkinToTiles(SkinType skin) override;
    bool showGameOverOverlay() override;
    void hideGameOverOverlay() override;
    bool checkGameOver() override;
    void earnPowerUp(PowerUpType type) override;
    int getPowerUpChargeGoal() override;
    void pushGameOverPopUp() override;
    void setGridSize() override;
    void createInitialTiles() override;
    void onGridInitialDropFinish() override;
    ArtifactTile* createTileForCell(const ClearTile& cell) override;
    void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection) override;
    void onTileCleared(ArtifactTile* tile) override;
    void flashBackgroundForMatch(engine::Node* matrix, const engine::Color3B& colour,
        std::vector<ClearTile> cells) override;
    void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int secondCounter, int afterFall,
        bool notForced, int diagonalUnsplits, int straightUnsplits) override;
    void onFillNewTilesComplete() override;

    // The tile rules (ScoreLimitGameSceneTiles.cpp).
    void countSpecialTiles();
    int chooseTileNumber();
    // The probability of one of "splitChance", "unknownChance", "bombChance" with that many
    // tiles of its kind on the board; 0 when the level has no such key.
    float evaluateChance(const std::string& key, int count);
    float getConditionVariable(const std::string& name) const;

    // The level selection the level menu's level row opens.
    void openPackSelect();
    void onVentureCompletedClosed();
    void returnToVentureSelect();
    void returnToMenu();

    int getEpisode() const { return _episode; }
    int getLevel() const { return _level; }
    int getTargetScore() const { return _targetScore; }
    int getScore() const { return _score; }
    int getSplitCount() const { return _splitCount; }
    int getMysteryCount() const { return _mysteryCount; }
    int getBombCount() const { return _bombCount; }
    bool isLevelWon() const { return _levelWon; }
    bool isCompletionReady() const { return _completionReady; }
    int getCompletionShakes() const { return _completionShakes; }
    PowerUpSpinner* getSpinner() const { return powerUpSpinner; }
    engine::Label* getScoreLabel() const { return _scoreLabel; }
    engine::Label* getGoalLabel() const { return _goalLabel; }
    engine::Label* getPlusLabel() const { return _plusLabel; }
    engine::Label* getGoodTryLabel() const { return _goodTryLabel; }
    RectangleSprite* getProgressFill() const { return _progressFill; }
    RectangleSprite* getProgressLine() const { return _progressLine; }
    engine::Node* getOverlayNode() const { return _overlayNode; }

protected:
    // The name of the level's optional board file.
    std::string exploreBoardFileName() const;
    // (randomUInt mod 1000) / 1000.
    float rollThousandths();

    // Display (ScoreLimitGameSceneDisplay.cpp).
    void createScoreDisplay();
    void createScoreLabels();
    void createProgressFill();
    void updateProgressDisplay();
    void applyBackgroundSplit();
    void setLevelControlsShown(bool shown);
    void updateScoreDisplay(float dt);
    void startScorePop(int gained);

    // Play and endings (ScoreLimitGameSceneScoring.cpp, ScoreLimitGameSceneEnding.cpp).
    void clearWholeBoard(const std::vector<ClearTile>& run, int swipeDirection);
    void clearCrossedTiles();
    void checkCharge();
    void recordCompletion();
    // This completion was the first of the last level of the first episode.
    bool isFinale() const;
    void pushVentureCompletedPopUp(int finale);
    void addGoodTryLabel();
    void updateCompletion(float dt);
    void clearNextRow();
    void shakeForCompletion();
    RectangleSprite* createLabelHighlight(engine::Label* label);
    void storeCurrentEpisode();

    int _episode = 0;
    int _level = 0;
    int _targetScore = 0;
    int _score = 0;
    int _colourA = 0;
    int _colourB = 0;
    int _tilePoints = 0;
    int _crossesMatched = 0;
    engine::Color3B _matchColour;
    bool _superPowerCheckPending = false;
    int _splitCount = 0;
    int _mysteryCount = 0;
    int _bombCount = 0;
    // Tiles a cross run sent a sweep to; they clear once the sweeps have run.
    std::vector<ArtifactTile*> _crossedTiles;

    bool _levelWon = false;
    int _completionStep = 0;
    Timer _completionTimer;
    bool _completionReady = false;
    bool _completionRecorded = false;
    int _completionShakes = 0;
    // Runs the first steps of the completion: "success!", the two highlights and their shakes.
    VentureGameComplete* _completion = nullptr;
    int _rowClearIndex = 0;
    Timer _rowClearTimer;

    engine::Label* _scoreLabel = nullptr;
    engine::Label* _goalLabel = nullptr;
    engine::Label* _plusLabel = nullptr;
    float _labelScale = 0.0f;
    float _goalScale = 1.0f;
    RectangleSprite* _scoreBar = nullptr;
    RectangleSprite* _plusBar = nullptr;
    float _scoreBarBaseWidth = 0.0f;
    RectangleSprite* _progressFill = nullptr;
    RectangleSprite* _progressLine = nullptr;
    // What the background matrix was last coloured with: recolouring every light each frame
    // would repeat work that changes only with the score.
    struct BackgroundSplit {
        const engine::Node* matrix = nullptr;
        engine::Color3B below;
        engine::Color3B above;
        float height = 0.0f;
        bool operator==(const BackgroundSplit&) const = default;
    };
    BackgroundSplit _shownSplit;
    engine::Node* _overlayNode = nullptr;
    // Holds the failure overlay's highlights over its inverted clip; it is never stepped.
    VentureGameComplete* _labelClip = nullptr;
    RectangleSprite* _scoreHighlight = nullptr;
    RectangleSprite* _goalHighlight = nullptr;
    engine::Label* _goodTryLabel = nullptr;
    // The failure's staged reveal of the score, the goal and "good try!"; the completion pops
    // the goal through it too.
    LossReveal _failReveal;

    PhaseTimer _scorePopIn;
    PhaseTimer _scorePop;
    PhaseTimer _plusPop;
    PhaseTimer _totalPop;
    Timer _plusDelay;
    Timer _plusShrink;
    Timer _scoreShrink;
};
