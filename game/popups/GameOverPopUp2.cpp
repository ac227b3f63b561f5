/*
 * Runs the screen shown when a game ends, from choosing a headline to playing its timed
 * animations. init() stores the results, picks the headline and either shows the summary at once
 * or plays a celebration with the buttons hidden and leaves the summary in continuation. The
 * animate helpers turn each movement into a task on the pop-up, which update() advances together
 * with the delayed actions. When no task is left, update() runs continuation, so the summary
 * follows the celebration without a fixed time between them. Nothing here schedules update()
 * before onShown().
 */
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/PopUpShared.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/ui/FillToggle.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/ui/UISound.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/Tweens.h"

namespace {

// Accompanies the summary, whether it appears directly or after a celebration; the sound below
// starts with the celebration instead.
constexpr int kSoundSummary = 25;
constexpr int kSoundAnimated = 26;

// One helper animation: a wait, then a value driven along a tween by the animation's progress.
// The node is held until the task ends, so a callback that removes it from the pop-up in the
// meantime leaves the task a live node to finish on.
// onEnd runs after the final value is applied, so an end callback that resets the node (the
// wipes fold back to nothing) is not undone by its own animation.
struct TweenTask {
    Timer delay;
    Timer animation;
    FloatTween tween;
    engine::Node* node = nullptr;
    std::function<void(float)> apply;
    std::function<void()> onEnd;

    // Returns true once the animation has ended. During the wait the tween is not applied, so the
    // node keeps whatever scale or fill it had; a caller that wants it unseen until then must see
    // to that itself.
    bool step(float dt)
    {
        const float before = delay.elapsed;
        delay.update(dt);
        if (!delay.isDone())
            return false;
        // The frame that ends the wait passes only its remainder on. With a delay of 0.2 s, 0.15 s
        // already elapsed and a dt of 0.1 s, the animation starts with 0.05 s, so long frames do
        // not push a sequence late.
        animation.update(std::max(0.0f, dt - (delay.duration - before)));
        apply(seekTween(tween, animation.getProgress()));
        if (!animation.isDone())
            return false;
        if (onEnd)
            onEnd();
        return true;
    }
};

void appendTweenTask(PopUp& owner, engine::Node* node, float duration, float delay, FloatTween tween,
                     std::function<void(float)> apply, std::function<void()> onStart, std::function<void()> onEnd)
{
    // Without a node no task is made, and neither onStart nor onEnd runs; a sequence must not
    // depend on the callbacks of an optional node.
    if (node == nullptr)
        return;
    node->retain();
    auto task = std::make_shared<TweenTask>();
    task->node = node;
    task->apply = std::move(apply);
    task->tween = std::move(tween);
    task->animation.restart(duration);
    task->onEnd = std::move(onEnd);
    // Last: a delay of 0 runs onStart here, and onStart may append tasks of its own.
    task->delay = Timer(delay, std::move(onStart));
    // The lambda shares the task by pointer, so copies of the callable work on the same timers and
    // the same hold on the node. A task told to finish skips step(): the final value is not
    // applied and onEnd does not run, only the node is released.
    owner.addTask([task](float dt, bool finish) {
        const bool done = finish || task->step(dt);
        // Clearing the pointer pairs the retain above with exactly one release, even if the task
        // is called again after it has ended.
        if (done && task->node != nullptr) {
            task->node->release();
            task->node = nullptr;
        }
        return done;
    });
}

}  // namespace

GameOverPopUp2::~GameOverPopUp2()
{
    UISound::stop(kSoundRankFillLoop);
    LeaderboardManager::instance()->removeAccessPointRequest(this);
}

// Ties count as a best, so the result is the same whether or not the stored best already includes
// this score. Signed-in classic games look only at the leaderboard bests: a score of 500 against
// 800 all-time and 500 weekly gives the weekly headline. Elsewhere the mode best is tried before
// the rank best, except that finite tempo tries the mode best alone. An empty headline means there
// is nothing to celebrate.
GameOverPopUp2::Headline GameOverPopUp2::chooseHeadline(bool signedIn, bool debugLeaderboard, GameMode mode,
                                                        TempoMode tempoModeIn, int score, int rankBest, int modeBest,
                                                        int allTimeBest, int weeklyBest)
{
    if (signedIn && mode == GameMode::classic) {
        if (score >= allTimeBest || debugLeaderboard)
            return {TextKeys::prompt_newHighScore, TextKeys::prompt_allTimeLeaderboard, LeaderboardScope::allTime};
        if (score >= weeklyBest)
            return {TextKeys::prompt_weeklyHighScore, TextKeys::prompt_weeklyLeaderboard, LeaderboardScope::weekly};
        return {};
    }
    if (mode == GameMode::tempo && tempoModeIn == TempoMode::finite)
        return score >= modeBest ? Headline{TextKeys::gameOver_bestTrackProgress, "", LeaderboardScope::none} : Headline{};
    if (score >= modeBest)
        return {TextKeys::prompt_newHighScore, "", LeaderboardScope::none};
    if (score >= rankBest)
        return {TextKeys::prompt_newRankHighScore, "", LeaderboardScope::none};
    return {};
}

bool GameOverPopUp2::init(SkinType skinIn, GameMode modeIn, TempoMode tempoModeIn, TempoTrackType trackIn,
                          std::function<void()> onHome, std::function<void()> onPlayAgain, int scoreIn, int rankBest,
                          int modeBest, int allTimeBest, int weeklyBest, int /*extraInt*/, float rankProgressIn,
                          float /*extraFloat*/, int levelsClearedIn, std::vector<std::string> statLinesIn,
                          bool celebrate)
{
    if (!BasicPopUp::init(skinIn))
        return false;
    mode = modeIn;
    tempoMode = tempoModeIn;
    track = trackIn;
    score = scoreIn;
    rankProgress = rankProgressIn;
    levelsCleared = levelsClearedIn;
    statLines = std::move(statLinesIn);
    const LayoutMetrics* layout = LayoutMetrics::getInstance();
    unit = layout->gridUnit;
    tile = layout->getTileSize(4);
    accentA = mostContrastingTileColor(skinType, foregroundColor);
    accentB = secondMostContrastingTileColor(skinType, foregroundColor);

    const LocManager* loc = LocManager::getInstance();
    playAgainButton = addButton(loc->getText(TextKeys::button_playAgain), tileColor3, std::move(onPlayAgain), "ui_icon_retry");
    homeButton = addButton(loc->getText(TextKeys::menu_home), tileColor2, std::move(onHome), "ui_icon_home");
    playAgainRest = playAgainButton->getPosition();
    homeRest = homeButton->getPosition();
    // Adds three and a half button heights to the content's height and leaves its width alone;
    // buttons 80 high add 280.
    setBackground(getContentSize() + engine::Size(0.0f, 3.5f * buttonSize.height), backgroundColor);

    const GameDataManager* data = GameDataManager::getInstance();
    headline = chooseHeadline(LeaderboardManager::instance()->isAuthenticated(), data->isDebugLeaderboard(), mode, tempoMode, score,
                              rankBest, modeBest, allTimeBest, weeklyBest);
    // The headline stays stored even when celebrate is false; only the celebration is left out.
    if (!headline.headline.empty() && celebrate) {
        for (RoundedButton* button : {playAgainButton, homeButton}) {
            button->setEnabled(false);
            button->setVisible(false);
        }
        playCelebration(loc->getText(headline.headline),
                        headline.line.empty() ? std::string() : loc->getText(headline.line), headline.scope);
        // Waits in a member until update() finds the task list empty. If the celebration added no
        // tasks, the first update would already run it.
        continuation = [this] {
            showSummary(true);
            UISound::play(kSoundSummary);
        };
        UISound::play(kSoundAnimated);
    } else {
        showSummary(false);
        UISound::play(kSoundSummary);
    }
    setTitle(loc->getText(TextKeys::menu_gameOver));
    return true;
}

void GameOverPopUp2::onShown()
{
    BasicPopUp::onShown();
    // The pop-up can be shown more than once, but its update is scheduled only the first time.
    if (updateStarted)
        return;
    updateStarted = true;
    scheduleUpdate();
}

void GameOverPopUp2::setActive(bool activeIn)
{
    BasicPopUp::setActive(activeIn);
    // Access point requests are keyed by this pop-up and follow its active state; the destructor
    // withdraws the last one.
    LeaderboardManager::instance()->requestAccessPoint(activeIn, this);
}

void GameOverPopUp2::releaseButtons()
{
    BasicPopUp::releaseButtons();
    for (SimpleButton* button : extraButtons)
        button->cancel();
}

void GameOverPopUp2::update(float dt)
{
    // Moved out and cleared before the call, so the action may set a new pendingAction, which then
    // waits for the next frame.
    if (pendingAction) {
        std::function<void()> action = std::move(pendingAction);
        pendingAction = nullptr;
        action();
    }
    if (attentionEffect != nullptr)
        attentionEffect->update(dt);
    // Skips and jumps move every task and delayed action together.
    float t = extraTime;
    // Cleared before the tasks run, so time added by one of them is kept for the next frame. A
    // skip adds half a second: with a dt of 0.016 and no other extra time, everything advances by
    // 0.516. The attention effect above gets the plain dt.
    extraTime = 0.0f;
    if (skipRequested) {
        t += 0.5f;
        skipRequested = false;
    }
    t += dt;
    BasicPopUp::update(t);
    // Delayed actions do not hold this back, since only tasks are counted. It runs before
    // runDelayedActions(), so delayed actions added by the continuation already advance by this
    // frame's t.
    if (continuation && getTaskCount() == 0) {
        std::function<void()> next = std::move(continuation);
        continuation = nullptr;
        next();
    }
    runDelayedActions(t);
}

void GameOverPopUp2::addDelayedAction(float delay, std::function<void()> action)
{
    Timer timer(delay, action);
    // A delay of 0 has run its action already.
    if (delay > 0.0f)
        delayedActions.push_back(std::move(timer));
}

void GameOverPopUp2::runDelayedActions(float dt)
{
    // Walks by index because an action may append and reallocate the vector. Size is read again on
    // each pass, so entries added meanwhile are also advanced by dt.
    std::size_t index = 0;
    while (index < delayedActions.size()) {
        // Moved out while its action runs, which may add actions and move the others.
        Timer timer = std::move(delayedActions[index]);
        if (timer.updateAndCheck(dt)) {
            // The index stays put because the next entry slides into this slot. With delays of 0.1
            // and 0.3 and a dt of 0.2, the first fires and is erased, then the second is advanced
            // at the same index.
            delayedActions.erase(delayedActions.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            delayedActions[index] = std::move(timer);
            ++index;
        }
    }
}

void GameOverPopUp2::animateNode(engine::Node* node, float duration, float delay, float from, float peak, float dip,
                                 float final, std::function<void()> onStart, std::function<void()> onEnd)
{
    // The segment lengths add up to 1000 and act as shares of duration, since the tween is driven
    // by progress. Over 0.8 s the peak falls at 0.2 s, the dip at 0.52 s and the final scale at
    // 0.8 s.
    FloatTween tween = tweeny::from(from)
                           .to(peak)
                           .during(250)
                           .via(tweeny::easing::quadraticOut)
                           .to(dip)
                           .during(400)
                           .via(tweeny::easing::quadraticIn)
                           .to(final)
                           .during(350)
                           .via(tweeny::easing::quarticOut);
    appendTweenTask(*this, node, duration, delay, std::move(tween), [node](float v) { node->setScale(v); },
                    std::move(onStart), std::move(onEnd));
}

void GameOverPopUp2::animateInNode(engine::Node* node, float duration, float delay, std::function<void()> onStart,
                                   std::function<void()> onEnd)
{
    // Pops in from nothing, overshoots to 1.25, dips to 0.85 and settles at full size. Over 0.5 s
    // the peak comes at 0.15 s and the dip at 0.35 s.
    FloatTween tween = tweeny::from(0.0f)
                           .to(1.25f)
                           .during(300)
                           .via(tweeny::easing::quadraticOut)
                           .to(0.85f)
                           .during(400)
                           .via(tweeny::easing::quadraticIn)
                           .to(1.0f)
                           .during(300)
                           .via(tweeny::easing::quarticOut);
    appendTweenTask(*this, node, duration, delay, std::move(tween), [node](float v) { node->setScale(v); },
                    std::move(onStart), std::move(onEnd));
}

void GameOverPopUp2::animateNodeX(engine::Node* node, float duration, float target, float delay,
                                  std::function<void()> onStart, std::function<void()> onEnd)
{
    // Starts from zero width whatever the node's current scale, and leaves the vertical scale
    // alone.
    FloatTween tween = tweeny::from(0.0f).to(target).during(1000).via(tweeny::easing::quadraticOut);
    appendTweenTask(*this, node, duration, delay, std::move(tween), [node](float v) { node->setScaleX(v); },
                    std::move(onStart), std::move(onEnd));
}

void GameOverPopUp2::animateWipe(engine::Node* node, float duration, float delay, std::function<void()> onStart,
                                 std::function<void()> onEnd)
{
    animateNodeX(node, duration, 1.0f, delay, std::move(onStart), std::move(onEnd));
}

void GameOverPopUp2::animateFill(FillToggle* circle, float fill, float delay, std::function<void()> onStart,
                                 std::function<void()> onEnd)
{
    // Takes a fixed 0.3 s after the delay and starts from empty, whatever the circle showed
    // before.
    FloatTween tween = tweeny::from(0.0f).to(fill).during(1000).via(tweeny::easing::quadraticOut);
    appendTweenTask(*this, circle, 0.3f, delay, std::move(tween), [circle](float v) { circle->setFill(v); },
                    std::move(onStart), std::move(onEnd));
}

void GameOverPopUp2::leaderboardButtonPressed(SimpleButton* /*button*/)
{
    // Tempo boards are chosen by track; the other modes are chosen by mode number and pass track
    // 0.
    if (mode == GameMode::tempo)
        LeaderboardManager::instance()->showLeaderboardForTrack(track);
    else
        LeaderboardManager::instance()->showLeaderboardForMode(static_cast<int>(mode), static_cast<TempoTrackType>(0));
    // Kept in the slot document; the next save writes it.
    if (nlohmann::json* stats = GameDataManager::getInstance()->getPlayerStats())
        (*stats)["tappedLeaderboardButton"] = true;
    // The pointer must be cleared along with the removal because update() uses it every frame; a
    // second press then finds nothing to remove.
    if (attentionEffect != nullptr) {
        attentionEffect->removeFromParent(true);
        attentionEffect = nullptr;
    }
}

// A rank is stale when the board's own value is below this run's score, so the rank does not yet
// reflect it: a board value of 300 against a score of 450 is stale. The all-time case leaves the
// flag at its default, and no scope returns a default result.
GameOverPopUp2::LeaderboardRank GameOverPopUp2::getLeaderboardRank(LeaderboardScope scope, int scoreIn) const
{
    const LeaderboardManager* boards = LeaderboardManager::instance();
    const int modeNumber = static_cast<int>(mode);
    LeaderboardRank result;
    switch (scope) {
    case LeaderboardScope::allTime:
        result.rank = boards->getGlobalRanking(modeNumber, track);
        break;
    case LeaderboardScope::weekly:
        result.rank = boards->getWeeklyRanking(modeNumber, track);
        result.stale = boards->getWeeklyValue(modeNumber, track) < scoreIn;
        break;
    case LeaderboardScope::daily:
        result.rank = boards->getDailyRanking(modeNumber, track);
        result.stale = boards->getDailyValue(modeNumber, track) < scoreIn;
        break;
    case LeaderboardScope::none:
        break;
    }
    return result;
}

// Finite tempo scores are shown as a percentage, so 87 becomes "87%"; other scores stay plain
// numbers.
std::string GameOverPopUp2::scoreText() const
{
    std::string text = std::to_string(score);
    if (mode == GameMode::tempo && tempoMode == TempoMode::finite)
        text += "%";
    return text;
}
