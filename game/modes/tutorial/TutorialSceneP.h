#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardCell.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class FillUpBarNode;
class Snake;

namespace engine {
class Action;
class DrawNode;
class RenderTexture;
class Scene;
class Sprite;
namespace ui {
class RichText;
}
} // namespace engine

// The first-run tutorial: a board scene that walks a new player through matching (step 1),
// tiles that cannot move (2), tiles locked along one direction (3) and tiles with a few moves
// left (4), each with a goal bar, the mascot's prompts and scripted tile changes, and then
// hands over to the classic game with the tutorial recorded as done. Step 0 is the sleeping
// mascot's intro; a scene made at step 0 starts at step 1 until that intro is part of the game.
class TutorialSceneP : public BaseGameScene {
public:
    // One row of the step table.
    struct TutorialStep {
        std::string text;
        std::string boardFile;
        std::string praise;
        engine::Color3B colour;
    };

    static constexpr int kStepCount = 5;
    static constexpr int kLastStep = 4;
    // A goal a match can never reach: the tutorial charges no power-ups.
    static constexpr int kNoPowerUpCharge = 2147483647;

    // The scene holding a new tutorial at the step; without the layer when the board cannot
    // be built.
    static engine::Scene* createScene(int startStep, bool classicScript);

    TutorialSceneP();
    ~TutorialSceneP() override;

    virtual bool init(int startStep, bool classicScript);
    using BaseGameScene::init;

    void onEnter() override;
    void update(float dt) override;
    bool isBusy() override;
    void restart() override;
    bool checkGameOver() override;
    void earnPowerUp(PowerUpType type) override;
    void createSnake() override;
    engine::Node* createClippingRect(const engine::Rect& rect, const engine::Vec2& origin) override;
    void createWrapShadow(int direction, int line, int far, int near) override;
    int getPowerUpChargeGoal() override;
    void pushCornerMenu() override;
    void showLineGuides() override;
    void hideLineGuides() override;
    void setGridSize() override;
    void createInitialTiles() override;
    void onGridInitialDropFinish() override;
    ArtifactTile* createTileForCell(const ClearTile& cell) override;
    void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection) override;
    void onClearRuns(const std::vector<std::vector<ClearTile>>& runs, int secondCounter, int afterFall,
        bool notForced, int diagonalUnsplits, int straightUnsplits) override;
    void onFillNewTilesComplete() override;
    void resetControllerFocus() override;
    // Writes the "tutorialRun" object into the slot document only; the file itself is written
    // by the base and by the scenes that follow.
    void saveGameState() override;

    // Steps (TutorialScenePSteps.cpp).
    void startStep(int step);
    void endStep(int step);
    void beginStep(int step);
    void queueBoardDifferences(const BoardCellGrid& cells);
    void lowerCentreTileMoves();
    engine::Node* createSwipeHint();

    // The frame loop's steps (TutorialScenePFrame.cpp).
    void completeTutorialStep();
    void showSnake();
    void showPraise(const std::string& text);
    void showEnjoyPrompt();
    void finishTutorial();

    // Kind-0, kind-1 and kind -1 locks on that many distinct random tiles, 0.125 s apart. The
    // draws never touch the board's generator, so they leave its sequence as it was.
    void lockRandomTiles(int kind0Count, int kind1Count, int kindMinus1Count, bool highlight);

    // The guided steps (TutorialScenePGuided.cpp).
    void advanceTutorialVersionB(const std::vector<std::vector<ClearTile>>& runs);
    void advanceTutorialVersionB1();
    void advanceTutorialVersionB2();
    void advanceTutorialVersionB3();
    void advanceTutorialVersionB4();

    // The animated logo (TutorialScenePLogo.cpp).
    void createTilvanLogo();
    void playLogo();

    // What the scene is doing, for its owners' and the tests' eyes.
    int getStepIndex() const { return stepIndex; }
    const std::vector<TutorialStep>& getSteps() const { return steps; }
    bool isLogoFirst() const { return logoFirst; }
    int getPromptCounter() const { return promptCounter; }
    int getClearCounter() const { return clearCounter; }
    FillUpBarNode* getProgressBar() const { return progressBar; }
    Snake* getSnake() const { return snake; }
    engine::ui::RichText* getPraiseNode() const { return praiseNode; }
    engine::RenderTexture* getSnakeShadow() const { return snakeShadow; }
    bool isFinished() const { return finished; }
    bool isFinaleStarted() const { return finaleStarted; }
    const nlohmann::json& getShownPrompts() const { return shownPrompts; }
    const BoardCellGrid& getStepBoardCells() const { return stepBoardCells; }

protected:
    // Rows, then the per-step branches of the clear hook.
    void growBoard();
    void setPrompt(const std::string& key);
    void setAccentPrompt(const std::string& key);
    void talk(bool slideOutAfter);
    void hidePrompt();
    void startSectionBanner(int section);
    void onSectionFinished(int section);
    void startCompletionBanner();
    void onCompletionFinished();
    void addBanner(const std::string& text, float hold, std::function<void()> onFinished);
    void queueTileChange(int row, int column, int kind, float delay, bool highlight, bool clearFirst);
    void setBarTarget(float fraction);
    // Every tile not clearing shows the empty type; the excluded tiles (a run going) count as
    // gone too.
    bool isBoardEmptyExcept(const std::vector<ClearTile>& going) const;
    bool isBoardEmpty() const;
    void drawSnakeShadow(float dt);
    void buildWipe();
    void stepPraiseFade(float dt);
    void stepFinale();
    bool readyToHandOver() const;
    bool slotTutorialComplete() const;
    void readTutorialCompletedBefore();
    float bandY(float fraction) const;
    float bandCentreX() const;

    BoardCellGrid stepBoardCells{};
    bool stepBoardApplied = false;
    bool introBusy = false;
    int introState = 0;
    engine::Sprite* introSnake = nullptr;

    engine::Action* logoAnimation = nullptr;
    engine::Sprite* logoSprite = nullptr;
    engine::Action* logoDotAnimation = nullptr;
    engine::Sprite* logoDotSprite = nullptr;
    bool logoRevealed = false;
    Timer wipeTimer;
    bool wipeDone = false;
    bool logoFirst = false;
    bool enjoyShown = false;
    RectangleSprite* topBand = nullptr;

    int lastBegunStep = -1;
    bool stepRequest = true;
    bool controllerCursorPlaced = false;
    bool tutorialCompletedBefore = false;
    nlohmann::json shownPrompts = nlohmann::json::object();
    int promptCounter = 0;
    int lastSpokenPromptCounter = -1;
    bool lineGuidesShown = false;
    bool controllerHints = false;
    bool snakeSideToggle = false;
    Snake* snake = nullptr;
    engine::RenderTexture* snakeShadow = nullptr;
    engine::Color3B stepColour = engine::Color3B::WHITE;
    engine::ui::RichText* praiseNode = nullptr;
    Timer praiseFadeTimer;
    FloatTween praiseFadeTween;
    FillUpBarNode* progressBar = nullptr;
    engine::DrawNode* progressBarDrawNode = nullptr;
    Timer stepDelayTimer;
    int stepIndex = 0;
    std::vector<TutorialStep> steps;
    bool applyStepBoard = false;
    bool boardReady = false;
    int backdropTileType = 2;
    int accentTileTypeA = 0;
    int accentTileTypeB = 1;
    engine::Color3B accentColourA = engine::Color3B::BLACK;
    engine::Color3B accentColourB = engine::Color3B::BLACK;
    engine::Color3B accentColourC = engine::Color3B::BLACK;
    engine::Color3B accentColourD = engine::Color3B::BLACK;
    bool stepGoalReached = false;
    float stepTime = 0.0f;
    bool finished = false;
    bool finaleStarted = false;
    bool snakeMayLeave = false;
    engine::Vec2 arrowBasePosition;
    engine::Node* hintArrowRow = nullptr;

    int lastClearType = 15;
    // Runs matched in the running step (steps 1 and 4 count towards their goals with it).
    int clearCounter = 0;
    // Whether the snake was past its idle state when this frame began.
    bool snakeBusy = false;
};
