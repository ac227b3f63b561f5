#pragma once

#include "game/modes/classic/ClassicGameScene.h"
#include "game/visual/LossReveal.h"
#include "game/visual/Timer.h"

class VentureGameComplete;
namespace engine {
class Label;
class Node;
class Scene;
} // namespace engine

// The guided explore level: a classic board with shorter levels (15 matches) and quicker
// power-ups (8), its colour pinned to the special tile's, won by the first run of special
// tiles. A win plays the success banner, clears the rows one by one, records the level and
// goes home through the level's completed card; a loss shows "good try!" with a hint, and the
// level menu stands in for the results. It plays at the first rank inside the scene only: the
// player's classic run, rank and records stay as they were. Split over
// ClassicGameSceneTutorial*.cpp: set-up and rules here, the win in ...Completion.cpp, the loss
// in ...Loss.cpp.
class ClassicGameSceneTutorial : public ClassicGameScene {
public:
    static constexpr int kMatchesPerLevel = 15;
    static constexpr int kPowerUpChargeGoal = 8;
    // The level whose completion unlocks the skin of the same number.
    static constexpr int kSkinLevel = 5;
    // The success and good-try message's scale before its own factor, the score's unfitted one.
    static constexpr float kMessageBaseScale = 0.6666667f;

    // A scene holding the level, or an empty scene when the level cannot be built.
    static engine::Scene* createScene(int pack, int level);

    ClassicGameSceneTutorial() = default;
    ~ClassicGameSceneTutorial() override;

    // The explore pack (an episode of the table) and the level index within it.
    virtual bool init(int pack, int level);
    using ClassicGameScene::init;

    void update(float dt) override;
    void cornerPressed() override;
    void restart() override;
    bool showGameOverOverlay() override;
    int getPowerUpChargeGoal() override;
    void pushGameOverPopUp() override;
    void onMatched(TileType type, const std::vector<ClearTile>& run, int swipeDirection) override;
    void applyClearTypeBackground() override;
    void setUpNewRunDefaults() override;
    // The level keeps no run it could be rebuilt from: a new size keeps its picture whole, so
    // the player goes on where they were.
    bool laysOutForNewSize() const override { return false; }
    // Once won, the board takes no more moves.
    bool isBusy() override;
    bool ownsRunRecord() const override { return false; }

    // The level row of the level menu: the explore pack pager.
    void showPackSelect();
    // The completed card's button.
    void onVentureCompleted();
    // The unlocked skin's card reports when it is popped and again when it has slid out; only
    // the first report goes on.
    void onSkinUnlockedClosed(SkinType skin);

    int getPack() const { return pack; }
    int getLevelIndex() const { return level; }
    bool isComplete() const { return complete; }
    int getSweepRow() const { return sweepRowIndex; }
    engine::Label* getSuccessLabel() const { return successLabel; }
    engine::Label* getHintLabel() const { return hintLabel; }
    engine::Label* getScoreLabel() const { return scoreLabel; }
    RectangleSprite* getScoreBand() const { return scoreBand; }
    RectangleSprite* getSuccessBand() const { return successBand; }
    VentureGameComplete* getCompletionEffect() const { return completionEffect; }

protected:
    // -- the win (ClassicGameSceneTutorialCompletion.cpp) --
    void updateCompletion(float dt);
    bool completionWaits() const;
    void startCompletionEffect();
    void recordCompletion();
    // After the completed card: the skin's card when this level unlocks it, else home.
    void leaveAfterWin();

    // -- the loss (ClassicGameSceneTutorialLoss.cpp) --
    RectangleSprite* createLabelBand(engine::Label* label);
    void addHintLabel();
    void hideLevelControls();

    void createSuccessLabel();

    int pack = 0;
    int level = 0;
    bool complete = false;
    int sweepRowIndex = 0;
    Timer sweepTimer;
    engine::Label* successLabel = nullptr;
    float successScale = 0.75f;
    VentureGameComplete* completionEffect = nullptr;
    bool completionRecorded = false;
    bool skinCardAnswered = false;

    // The loss presentation: its container (which also cuts the bands' gaps), the hint and the
    // staged reveal of the score, "good try!" and the hint.
    engine::Node* overlayContainer = nullptr;
    VentureGameComplete* bandClip = nullptr;
    engine::Label* hintLabel = nullptr;
    RectangleSprite* scoreBand = nullptr;
    RectangleSprite* successBand = nullptr;
    LossReveal retryReveal;
};
