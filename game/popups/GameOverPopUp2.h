#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color3B.h"
#include "engine/base/Vec2.h"
#include "game/ui/BasicPopUp.h"
#include "game/visual/Timer.h"

namespace engine {
class ClippingNode;
class DrawNode;
class Label;
class Sprite;
namespace ui {
class ScrollView;
}
}
class AttentionLineEffect;
class FillToggle;
class RectangleSprite;
class RoundedButton;
class SimpleButton;
enum class GameMode : std::int32_t;
enum class Rank : std::int32_t;
enum class TempoMode : std::int32_t;
enum class TempoTrackType : std::int32_t;

// The results of a classic, casual or tempo run. A run that earned a headline (a new best) can
// first play a celebration inside the panel: rank progress, the headline with the score and the
// player's leaderboard place, each section popped in element by element and wiped away. Then,
// or at once, the summary: the score, the rank badge, a leaderboard button, the run's stat lines
// in a list that expands, and play again and home.
// Everything that moves runs on one clock, the pop-up's own update: the tween tasks, the delayed
// actions, a skip tap's half second and the jumps of the celebration all advance together, and
// nothing moves before the pop-up has arrived (onShown).
class GameOverPopUp2 : public BasicPopUp {
public:
    enum class LeaderboardScope : int { none = 0, allTime = 1, weekly = 2, daily = 3 };

    // Text keys; empty for none.
    struct Headline {
        std::string headline;
        std::string line;
        LeaderboardScope scope = LeaderboardScope::none;
    };

    struct LeaderboardRank {
        int rank = 0;
        std::string suffix;
        // The board does not hold this run yet: its value is below the run's score.
        bool stale = false;
    };

    GameOverPopUp2() = default;
    ~GameOverPopUp2() override;

    // The bests are the player's previous ones: rankBest and modeBest locally (a tempo run
    // passes the track's best for both), allTimeBest and weeklyBest on the leaderboards, which
    // count only while the player is signed in. A tempo finite score is a percentage.
    // extraInt and extraFloat are the callers' and not used. statLines are rich texts, top
    // first. False only when the panel cannot be built; nothing else is built then.
    bool init(SkinType skin, GameMode mode, TempoMode tempoMode, TempoTrackType track, std::function<void()> onHome,
              std::function<void()> onPlayAgain, int score, int rankBest, int modeBest, int allTimeBest,
              int weeklyBest, int extraInt, float rankProgress, float extraFloat, int levelsCleared,
              std::vector<std::string> statLines, bool celebrate);
    using BasicPopUp::init;

    void update(float dt) override;
    void setActive(bool active) override;
    void releaseButtons() override;
    void onShown() override;

    // Which headline a run earns. Signed-in classic runs are measured against the leaderboards
    // (the debug leaderboard always counts as an all-time best) and get a leaderboard line;
    // every other run against the local bests.
    static Headline chooseHeadline(bool signedIn, bool debugLeaderboard, GameMode mode, TempoMode tempoMode,
                                   int score, int rankBest, int modeBest, int allTimeBest, int weeklyBest);

    // Each appends one task that waits `delay`, then drives the node's scale (X: horizontal
    // scale) along its keyframes over `duration`. onStart runs when the delay ends (at once for
    // none), onEnd when the animation does; either may be empty. The task keeps the node alive
    // until it ends.
    void animateNode(engine::Node* node, float duration, float delay, float from, float peak, float dip, float final,
                     std::function<void()> onStart, std::function<void()> onEnd);
    void animateInNode(engine::Node* node, float duration, float delay, std::function<void()> onStart,
                       std::function<void()> onEnd);
    void animateNodeX(engine::Node* node, float duration, float target, float delay, std::function<void()> onStart,
                      std::function<void()> onEnd);
    void animateWipe(engine::Node* node, float duration, float delay, std::function<void()> onStart,
                     std::function<void()> onEnd);
    // Runs `action` once the clock has advanced by `delay`.
    void addDelayedAction(float delay, std::function<void()> action);

    // Opens the run's leaderboard (the track's in tempo) and stops ringing the button for good.
    void leaderboardButtonPressed(SimpleButton* button);
    LeaderboardRank getLeaderboardRank(LeaderboardScope scope, int score) const;
    // The rank on its plate: the plate in the skin's foreground colour, the emblem in `colour`.
    static engine::Node* createRankBadge(SkinType skin, Rank rank, const engine::Color3B& colour,
                                         const engine::Vec2& position, float size);

    // --- what the screens hold, for their owners and tests ---
    const Headline& getHeadline() const { return headline; }
    bool isCelebrating() const { return celebrating; }
    bool hasSummary() const { return summaryBuilt; }
    bool isCollapsed() const { return collapsed; }
    bool isSkipRequested() const { return skipRequested; }
    float getExtraTime() const { return extraTime; }
    std::size_t getDelayedActionCount() const { return delayedActions.size(); }
    RoundedButton* getPlayAgainButton() const { return playAgainButton; }
    RoundedButton* getHomeButton() const { return homeButton; }
    SimpleButton* getSkipArea() const { return skipArea; }
    SimpleButton* getRankingButton() const { return rankingButton; }
    SimpleButton* getListToggle() const { return listToggle; }
    AttentionLineEffect* getAttentionEffect() const { return attentionEffect; }
    engine::Label* getScoreLabel() const { return scoreLabel; }
    engine::Label* getSummaryHeading() const { return summaryHeading; }
    engine::Sprite* getChevron() const { return chevron; }
    engine::Node* getBadgeHolder() const { return badgeHolder; }
    engine::Node* getBottomFade() const { return bottomFade; }
    RectangleSprite* getDivider() const { return divider; }
    engine::ClippingNode* getListClip() const { return listClip; }
    engine::DrawNode* getListStencil() const { return listStencil; }
    engine::ui::ScrollView* getList() const { return list; }
    const std::vector<engine::Node*>& getListRows() const { return listRows; }
    float getListContentHeight() const { return listContentHeight; }
    // The row step of the stat list.
    float getRowStep() const { return rowStep; }
    RectangleSprite* getWipePanel() const { return wipePanel; }

private:
    void runDelayedActions(float dt);
    // A level circle's ring from empty to `fill` over 0.3 s, on the same clock as the helpers.
    void animateFill(FillToggle* circle, float fill, float delay, std::function<void()> onStart,
                     std::function<void()> onEnd);

    // Summary.
    void showSummary(bool animated);
    void addScoreLabel();
    void addRankingButton();
    void addAttentionRing();
    // The ranking button's centre across the panel, and how far out from it its ring draws.
    float rankingButtonX() const;
    float rankingRingReach() const;
    void addHeadingRow();
    void addBottomFade();
    void addStatList();
    void addListToggle();
    void revealSummary();
    void toggleList();
    // The stat list's stencil and place, from the bottom fade up to the heading.
    void placeList();
    void drawListWindow(const engine::Vec2& fade);
    float listWindowBottom(float fadeY) const;

    // Celebration.
    void playCelebration(const std::string& headlineText, const std::string& lineText, LeaderboardScope scope);
    void addSkipArea();
    float playRankProgress(float t);
    float playHeadline(float t, const std::string& headlineText);
    float playLeaderboardRank(float t, const std::string& lineText, LeaderboardScope scope);
    // A pop-in with the element sound as it starts.
    void popInWithSound(engine::Node* node, float delay, float duration);
    void wipeWithSound(engine::Node* node, float delay, std::function<void()> onEnd);
    std::string scoreText() const;

    GameMode mode{};
    TempoMode tempoMode{};
    TempoTrackType track{};
    RoundedButton* playAgainButton = nullptr;
    RoundedButton* homeButton = nullptr;
    engine::Vec2 playAgainRest;
    engine::Vec2 homeRest;
    bool collapsed = true;
    engine::Label* summaryHeading = nullptr;
    engine::DrawNode* listStencil = nullptr;
    engine::Sprite* chevron = nullptr;
    engine::Node* bottomFade = nullptr;
    std::vector<SimpleButton*> extraButtons;
    std::function<void()> pendingAction;
    bool updateStarted = false;
    AttentionLineEffect* attentionEffect = nullptr;
    std::vector<Timer> delayedActions;
    bool skipRequested = false;
    std::function<void()> continuation;
    float extraTime = 0.0f;
    SimpleButton* skipArea = nullptr;

    // Fixed by init.
    int score = 0;
    float rankProgress = 0.0f;
    int levelsCleared = 0;
    std::vector<std::string> statLines;
    Headline headline;
    bool celebrating = false;
    bool summaryBuilt = false;
    float unit = 0.0f;
    float tile = 0.0f;
    engine::Color3B accentA;
    engine::Color3B accentB;

    // Summary nodes.
    engine::Label* scoreLabel = nullptr;
    SimpleButton* rankingButton = nullptr;
    SimpleButton* listToggle = nullptr;
    engine::Node* badgeHolder = nullptr;
    engine::Node* chevronHolder = nullptr;
    RectangleSprite* divider = nullptr;
    engine::ClippingNode* listClip = nullptr;
    engine::ui::ScrollView* list = nullptr;
    std::vector<engine::Node*> listRows;
    float listContentHeight = 0.0f;
    float rowStep = 0.0f;
    float headingTop = 0.0f;
    float headingBottom = 0.0f;

    // Celebration nodes.
    RectangleSprite* wipePanel = nullptr;
};
