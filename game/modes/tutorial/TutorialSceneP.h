#pragma once

#include "engine/base/Color3B.h"
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"
#include "game/board/BaseGameScene.h"
#include "game/board/BoardCell.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/visual/Timer.h"
#include "game/visual/Tweens.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ControllerPrompt;
class FillUpBarNode;
class Snake;

namespace engine {
class Action;
class DrawNode;
class Event;
class Label;
class RenderTexture;
class Scene;
class Sprite;
class SpriteFrame;
class Touch;
namespace ui {
class RichText;
}
} // namespace engine

// The first-run tutorial: a board scene that walks a new player through matching (step 1),
// tiles that cannot move (2), tiles locked along one direction (3) and tiles with a few moves
// left (4), each with a goal bar, the mascot's prompts and scripted tile changes, and then
// hands over to the classic game with the tutorial recorded as done. Step 0 is the sleeping
// mascot's intro: a tap wakes it, it greets the player beside the logo and drags the one row
// shown a full turn, and the player's first match sends it away into step 1.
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
    // Only marks the entrance as over: the frame loop waits for it.
    void onTransitionInFinished() override;
    void update(float dt) override;
    bool isBusy() override;
    void restart() override;
    bool showGameOverOverlay() override;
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
    void tileTouchBegan(ArtifactTile* tile, engine::Touch* touch) override;
    void tileTouchMoved(ArtifactTile* tile, engine::Touch* touch) override;
    void tileTouchEnded(ArtifactTile* tile, engine::Touch* touch) override;
    bool sceneTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void sceneTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void sceneTouchEnded(engine::Touch* touch, engine::Event* event) override;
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

    // Where the mascot hangs and its words go (TutorialScenePWords.cpp).
    // The entry height given, raised where the mascot would come down over the bar or the tiles,
    // or leave the words no room beneath it; never above the highest entry.
    float snakeEntryHeight(const engine::Vec2& entry, bool flipped, engine::ui::RichText* words) const;
    // Puts the words where the lesson shows them unless something hangs over them there (the
    // mascot, the closing logo): then under it. Words that would reach down over the bar or the
    // tiles shrink, their top kept.
    void placeWords(engine::ui::RichText* words);
    // The mascot says the words, placed clear of it first.
    void speak(engine::ui::RichText* words, bool slideOutAfter);
    // The closing logo where the finale shows it, moved down under the mascot when it would
    // hang over it.
    void placeLogo();

    // The guided steps (TutorialScenePGuided.cpp).
    void advanceTutorialVersionB(const std::vector<std::vector<ClearTile>>& runs);
    void advanceTutorialVersionB1();
    void advanceTutorialVersionB2();
    void advanceTutorialVersionB3();
    void advanceTutorialVersionB4();

    // The animated logo (TutorialScenePLogo.cpp).
    void createTilvanLogo();
    void playLogo();

    // The sleeping mascot's intro (TutorialScenePIntro.cpp, TutorialScenePIntroStates.cpp).
    void startIntro();
    void loadIntro();
    void holdIntroSheetsAhead();
    void showWelcomeText();
    // False ends the frame there: before the entrance is over, and while the intro drives the
    // board itself.
    bool updateIntro(float dt);
    // Wakes the sleeping snake; nothing once it is awake (TutorialScenePTouches.cpp).
    void doWakeUpSnake();

    // Controller prompts beside the board (TutorialScenePPrompts.cpp). Side "left" exactly
    // names the left prompt; anything else the right one.
    void showControllerPrompt(const std::string& text, const std::string& action, const std::string& side,
        float otherOpacity);
    void placeControllerPrompt(bool left);
    void promptStartDragging(const std::string& side, float otherOpacity);
    void promptSelectTile(const std::string& side, float otherOpacity);
    void promptFinishMove(const std::string& side, float otherOpacity);
    void promptHoldToDrag(const std::string& side, float otherOpacity);
    void promptSlideTiles(const std::string& side, float otherOpacity);
    void promptSiriSlideTiles(const std::string& side, float otherOpacity);
    void promptSiriSlideTilesJoystick(const std::string& side, float otherOpacity);

    // What the scene is doing, for its owners' and the tests' eyes.
    int getStepIndex() const { return stepIndex; }
    // The step the scene was created at; a language change makes the tutorial again from it.
    int getVariant() const { return variant; }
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
    // The intro's pieces.
    bool buildIntroAnimations();
    void runIntroAnimation(engine::Action* action);
    void releaseIntroAnimations();
    // Without the intro's art the intro is given up: step 0 ends and step 1 starts.
    void skipIntro(const std::string& missing);
    void finishIntroStep();
    void stepTapLabel(float dt);
    void makeTapLabel();
    void stepIntroState(float dt);
    void followIntroShadow();
    void stepWelcome(float dt);
    void startRollUp();
    void startIntroSpin();
    void stepIntroSpin(float dt);
    void fadeIntroDim();
    void onIntroDimGone();
    void stepIntroReveal(float dt);
    void setIntroPrompt(const std::string& key);
    void dropIntroTouch();
    void wakeUpAfterSquash();
    bool isInsideGrid(const engine::Vec2& location) const;

    // Rows, then the per-step branches of the clear hook.
    void growBoard();
    bool isQueued(const ArtifactTile* tile) const;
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
    // The band that wipes across the top, not yet added, at no width (false when it cannot be made).
    bool createTopBand();
    void buildWipe();
    void stepPraiseFade(float dt);
    void stepFinale();
    bool readyToHandOver() const;
    bool slotTutorialComplete() const;
    void readTutorialCompletedBefore();
    void replaceLightMatrix();
    float bandY(float fraction) const;
    float bandCentreX() const;
    // What the mascot and its words keep apart by, and the line they stay above: the bar's
    // track and twice that gap, or the grid's top and the gap before there is a bar.
    float wordsGap() const;
    float roomFloor() const;
    engine::Vec2 wordsHome(const engine::ui::RichText* words) const;
    engine::Vec2 logoHome() const;
    // The box the words' letters cover in the scene once all are shown.
    engine::Rect wordsBox(engine::ui::RichText* words) const;
    // Everything the mascot and its shadow may draw over when it enters at the point.
    engine::Rect snakeArea(const engine::Vec2& entry, bool flipped) const;
    // What words must stay clear of: the mascot while it is out (all it may draw and its
    // shadow) and, when asked, the closing logo; each grown by the gap.
    std::vector<engine::Rect> keepOuts(bool withLogo) const;
    // The sideways step that takes the box clear of the keep-outs within the window's margins.
    std::optional<float> stepAsideInWindow(const engine::Rect& box, const std::vector<engine::Rect>& keepOuts) const;

    BoardCellGrid stepBoardCells{};
    bool stepBoardApplied = false;
    // The sleeping mascot's intro, which holds the board and the step requests while it runs.
    bool introBusy = false;
    int introState = 0;
    engine::Sprite* introSnake = nullptr;
    Timer introTimer;
    bool transitionFinished = false;
    engine::Action* sleepAnimation = nullptr;
    engine::Action* wakeUpAnimation = nullptr;
    engine::Action* wakeUpShadowAnimation = nullptr;
    engine::Action* wakeUpTalkAnimation = nullptr;
    engine::Action* rollUpStartAnimation = nullptr;
    engine::Action* rollUpAnimation = nullptr;
    engine::Action* rollUpTalkAnimation = nullptr;
    engine::Action* rollUpTalkEndAnimation = nullptr;
    engine::Action* rollUpTalkEndSecondAnimation = nullptr;
    engine::Action* rollOutAnimation = nullptr;
    engine::Action* rollOutShadowAnimation = nullptr;
    engine::Action* currentIntroAction = nullptr;
    // Every intro animation but the sleep, released when step 0 ends.
    std::vector<engine::Action*> introActions;
    // The sleeping mascot's sheets, 20 MB, decoded on the texture cache's loader thread from
    // the moment the scene is made; the intro takes at once what is not in by its first move.
    SpriteSheetHold introSheets;
    FloatTween introRotationTween;
    Timer introRotationTimer;
    float introSnakeRotation = 0.0f;
    engine::Touch* introTouch = nullptr;
    ArtifactTile* introDragTile = nullptr;
    RectangleSprite* introDim = nullptr;
    Timer textDelayTimer;
    Timer bandDelayTimer;
    RectangleSprite* introBackdrop = nullptr;
    engine::ui::RichText* welcomeText = nullptr;
    engine::Label* tapLabel = nullptr;
    Timer tapDelayTimer;
    Timer tapFadeInTimer;
    Timer tapFadeOutTimer;
    int tapOpacity = 255;
    int introDrawOrder = 0;
    engine::Sprite* introShadow = nullptr;
    float introSnakeScale = 1.0f;
    // The sleeping pose's resting point and the coil's turning centre, in the art's pixels.
    engine::Vec2 introArtOffset;
    engine::Vec2 introTurnOffset;
    engine::Vec2 introCentre;
    ControllerPrompt* controllerPromptA = nullptr;
    ControllerPrompt* controllerPromptB = nullptr;
    float stepTime = 0.0f;

    engine::Action* logoAnimation = nullptr;
    engine::Sprite* logoSprite = nullptr;
    engine::Action* logoDotAnimation = nullptr;
    engine::Sprite* logoDotSprite = nullptr;
    // What the logo's frames cover around its place.
    engine::Rect logoArea;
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
    int variant = 0;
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
