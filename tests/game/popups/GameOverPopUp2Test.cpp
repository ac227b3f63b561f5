/*
 * Tests the results pop-up shown at the end of a run: the headline and leaderboard scope it picks,
 * the clock that drives its tweens and tasks, the layout of its summary and the timing of its
 * celebration. A fixture puts a stub Game Center behind a leaderboard manager, builds the pop-up
 * directly with make or through the manager with pushed, and then steps its update by hand. Sounds
 * come back as text lines from take(), which empties what has gathered, so tests drain it before
 * the step they measure. The last test compares rendered pixels of a skipped celebration with a
 * plain summary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/ClippingNode.h"
#include "engine/content/Label.h"
#include "engine/content/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "game/app/GameCenterObject.h"
#include "game/app/GameCenterService.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LeaderboardManager.h"
#include "game/app/LocManager.h"
#include "game/app/TempoTrackType.h"
#include "game/board/GameMode.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/modes/tempo/TempoMode.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/AttentionLineEffect.h"
#include "game/visual/RoundedRectangleShadowSprite.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/PopUpFixture.h"

namespace tilvan::test {
namespace {

using Lines = std::vector<std::string>;
using Scope = GameOverPopUp2::LeaderboardScope;

// Game Center with the player signed in or out and the local player's standing per scope,
// answered at once.
class StubGameCenter : public GameCenterService {
public:
    // The handler runs before authenticate returns and reads signedIn at that moment, so a test
    // can change the flag between cases without building a new service.
    void authenticate(AuthenticateHandler handler) override { handler(signedIn); }
    bool isAuthenticated() const override { return signedIn; }
    // Both branches call the completion before returning, so a fetch needs no waiting. A scope
    // missing from the map answers with an empty list, while a stored one answers with a list of
    // exactly one entry, the local player's.
    void loadPlayerScores(const std::string&, TimeScope scope, ScoresCompletion completion) override
    {
        const auto found = scores.find(scope);
        if (found == scores.end())
            completion({}, "");
        else
            completion({found->second}, "");
    }
    void reportScore(const std::string&, int, Completion completion) override { completion(""); }
    void reportAchievement(const std::string&, double, AchievementCompletion completion) override
    {
        completion("", false, "");
    }
    void resetAchievements(Completion completion) override { completion(""); }
    void loadOverview(OverviewCompletion completion) override
    {
        ++overviews;
        completion({}, {});
    }

    bool signedIn = true;
    // Filled by the fixture's standing(). It starts empty, so a test that skips standing() has no
    // place on either board.
    std::map<TimeScope, PlayerScore> scores;
    int overviews = 0;
};

// A run's figures as the scenes pass them.
struct Figures {
    GameMode mode = GameMode::classic;
    TempoMode tempoMode = TempoMode::infinite;
    // The defaults describe a run that beats nothing: 100 points against bests of 1000. Such a
    // pop-up has no headline and builds its summary inside init, so tests that need a celebration
    // must lower a best or raise the score.
    int score = 100;
    int rankBest = 1000;
    int modeBest = 1000;
    int allTimeBest = 1000;
    int weeklyBest = 1000;
    // Zero leaves the rank section out of the celebration, which then opens with the headline at
    // time 0.
    float rankProgress = 0.0f;
    int levelsCleared = 0;
    Lines statLines;
    // The caller's consent to celebrate. It is not enough alone, as a run without a headline goes
    // straight to the summary even when this is true.
    bool celebrate = true;
};

// Each test gets its own stub service and leaderboard manager, installed as the global instance
// for the length of the test, together with a fresh RankData. The pop-ups reach these through the
// singletons, so setting up and tearing down in the right order matters more than in a plain
// fixture.
class GameOverPopUp2Test : public PopUpFixture {
protected:
    void SetUp() override
    {
        PopUpFixture::SetUp();
        // The base SetUp may skip the test. Returning here leaves boards null, which TearDown uses
        // as its sign that nothing was installed and nothing has to be put back.
        if (::testing::Test::IsSkipped())
            return;
        // Dropping the old instance first keeps rank data from an earlier test out of this one.
        // Bronze II with three levels to clear is the setting in which the full celebration shows
        // its rank section.
        RankData::destroyInstance();
        RankData::getInstance()->rank = Rank::BronzeII;
        RankData::getInstance()->levelsToClear = 3;
        // A stored tap on the leaderboard button suppresses the attention ring for later pop-ups,
        // so the entry is removed to let each test begin with the ring present.
        GameDataManager::getInstance()->getPlayerStats()->erase("tappedLeaderboardButton");
        service = std::make_shared<StubGameCenter>();
        boards = std::make_unique<LeaderboardManager>(service);
        // The earlier instance is kept so TearDown can hand it back. The global holds a raw
        // pointer, while the fixture stays the owner through its unique_ptr.
        previousBoards = LeaderboardManager::setInstance(boards.get());
    }
    void TearDown() override
    {
        // The order inside this block matters: first the manager lets go of its pop-ups, then the
        // pool drops the autoreleased ones, and last the global instance is switched back. Pop-ups
        // therefore die while the test's boards are still installed.
        if (boards != nullptr) {
            if (manager != nullptr) {
                manager->release();
                // Cleared after the release so the base TearDown does not meet a pointer this
                // fixture has already given up.
                manager = nullptr;
            }
            // Pop-ups from make are held by the autorelease pool alone, so clearing it is what
            // destroys them.
            engine::PoolManager::getInstance()->getCurrentPool()->clear();
            // Must happen before the fixture object is destroyed, because boards dies with it and
            // the global would otherwise point at freed memory.
            LeaderboardManager::setInstance(previousBoards);
        }
        // Tests write this entry into the shared player stats, so it is removed again to keep it
        // from leaking into the next test.
        GameDataManager::getInstance()->getPlayerStats()->erase("tappedLeaderboardButton");
        RankData::destroyInstance();
        PopUpFixture::TearDown();
    }

    static float unit() { return LayoutMetrics::getInstance()->gridUnit; }
    static float tile() { return LayoutMetrics::getInstance()->getTileSize(4); }

    // The leaderboards as the last load left them: all-time and weekly values and places.
    void standing(int allTimeValue, int allTimeRank, int weeklyValue, int weeklyRank)
    {
        // Each entry holds the value first and the place second. A place of 0 stands for a player
        // who is not ranked, as the test for a section without a place relies on.
        service->scores[GameCenterService::TimeScope::allTime] = {"me", allTimeValue, allTimeRank};
        service->scores[GameCenterService::TimeScope::week] = {"me", weeklyValue, weeklyRank};
        // The scores must be stored before this call, since the stub answers from the map at once.
        // Changing the map later has no effect on the manager until another fetch.
        boards->fetchLeaderboard(0, TempoTrackType::vesk1);
    }

    // Builds a pop-up without the manager, so no push transition runs and onShown is not called
    // here; tests that depend on it call it themselves. The sounds played by init are still
    // waiting in the log when this returns.
    GameOverPopUp2* make(const Figures& figures)
    {
        auto* popUp = new GameOverPopUp2();
        // The track is fixed to vesk2, while standing() loads the boards for vesk1. The button
        // test uses that difference to show which modes take the track into account.
        EXPECT_TRUE(popUp->init(SkinType::tilvan1, figures.mode, figures.tempoMode, TempoTrackType::vesk2,
                                [this] { log.push_back("home"); }, [this] { log.push_back("play again"); }, figures.score,
                                figures.rankBest, figures.modeBest, figures.allTimeBest, figures.weeklyBest, 0, figures.rankProgress, 0.0f,
                                figures.levelsCleared, figures.statLines, figures.celebrate));
        // Hands ownership to the pool. The returned pointer stays usable until the pool is
        // cleared, and callers must not release it.
        popUp->autorelease();
        return popUp;
    }

    // Pushed through the manager and settled; the pop-up's own clock has not moved yet.
    GameOverPopUp2* pushed(const Figures& figures)
    {
        // Arguments are positional and many share a type, so the order is easy to break: score,
        // rank best, mode best, all-time best, weekly best. No home callback is passed, because
        // the manager supplies its own.
        manager->pushGameOver(figures.mode, figures.tempoMode, TempoTrackType::vesk2, figures.score, figures.rankBest, figures.modeBest,
                              figures.allTimeBest, figures.weeklyBest, 0, figures.rankProgress, 0.0f,
                              [this] { log.push_back("play again"); }, figures.levelsCleared, figures.statLines,
                              figures.celebrate);
        auto* popUp = dynamic_cast<GameOverPopUp2*>(manager->getTopPopUp());
        // This check does not stop the helper, so with a wrong type on top the caller receives
        // null and fails at its first use.
        EXPECT_NE(popUp, nullptr);
        // Lets the manager's push transition finish. The pop-up's celebration is driven by
        // explicit update calls, so this second does not count towards the timeline.
        seconds(1.0f);
        return popUp;
    }

    // The pop-up's frames from its arrival: each event with the clock time of its frame.
    struct Event {
        float time;
        std::string what;
    };
    std::vector<Event> play(GameOverPopUp2* popUp, float duration, const std::function<void(int)>& eachFrame = {})
    {
        std::vector<Event> events;
        // Adding a half before the cut rounds to the nearest frame. For example, 2.3 seconds gives
        // 138 frames even if the float product lands just under 138.
        const int count = static_cast<int>(duration * 60.0f + 0.5f);
        for (int frame = 1; frame <= count; ++frame) {
            popUp->update(kFrame);
            // Runs after the update and before the log is drained, so it sees the nodes as that
            // frame left them, and anything it triggers is stamped with the same frame.
            if (eachFrame)
                eachFrame(frame);
            for (const std::string& line : take())
                events.push_back({static_cast<float>(frame) / 60.0f, line});
        }
        return events;
    }

    // Searching backwards from position 0 makes this a prefix test. It keeps sounds numbered 20 to
    // 28 and drops others such as "sound 114" or "stop 112", which do not begin with "sound 2".
    static Lines soundsOf(const Lines& lines)
    {
        Lines sounds;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(sounds),
                     [](const std::string& line) { return line.rfind("sound 2", 0) == 0; });
        return sounds;
    }

    // Depth first, with the node itself tested before its children, so the first match in child
    // order wins when names repeat. Null tells a test that the node is gone.
    static engine::Node* findNamed(engine::Node* node, const std::string& name)
    {
        if (node->getName() == name)
            return node;
        for (engine::Node* child : node->getChildren())
            if (engine::Node* found = findNamed(child, name))
                return found;
        return nullptr;
    }

    // The text must match in full, and a node that is not a label still has its children searched.
    static bool hasLabelText(engine::Node* node, const std::string& text)
    {
        if (auto* label = dynamic_cast<engine::Label*>(node); label != nullptr && label->getString() == text)
            return true;
        for (engine::Node* child : node->getChildren())
            if (hasLabelText(child, text))
                return true;
        return false;
    }

    std::shared_ptr<StubGameCenter> service;
    std::unique_ptr<LeaderboardManager> boards;
    // Not owned. It is null when no instance was installed before, and restoring null is then the
    // right result.
    LeaderboardManager* previousBoards = nullptr;
};

// --- headline and leaderboard scope --------------------------------------------------------------

TEST_F(GameOverPopUp2Test, HeadlineLineAndScopeFollowTheRunAndTheBests)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool debug;
        GameMode mode;
        TempoMode tempoMode;
        int score, rankBest, modeBest, allTime, weekly;
        GameOverPopUp2::Headline expected;
    };
    // The bests are inclusive: equalling one counts, as in 80 against 80, while 79 stays without a
    // headline. When signed in, classic looks at the all-time best first and then the weekly one,
    // so 500 against 500 and 100 takes the all-time scope. The debug row takes that scope with a
    // score of only 5.
    const std::vector<Case> cases{
        {"classic all-time best", true, false, GameMode::classic, TempoMode::infinite, 500, 9, 9, 500, 100,
         {"prompt_newHighScore", "prompt_allTimeLeaderboard", Scope::allTime}},
        {"debug leaderboard", true, true, GameMode::classic, TempoMode::infinite, 5, 9, 9, 500, 100,
         {"prompt_newHighScore", "prompt_allTimeLeaderboard", Scope::allTime}},
        {"classic weekly best only", true, false, GameMode::classic, TempoMode::infinite, 300, 9, 9, 500, 300,
         {"prompt_weeklyHighScore", "prompt_weeklyLeaderboard", Scope::weekly}},
        {"classic below both", true, false, GameMode::classic, TempoMode::infinite, 200, 9, 9, 500, 300, {}},
        {"signed in, local bests do not count", true, false, GameMode::classic, TempoMode::infinite, 200, 9, 9, 500,
         300, {}},
        {"casual mode best", true, false, GameMode::casual, TempoMode::infinite, 50, 60, 50, 0, 0,
         {"prompt_newHighScore", "", Scope::none}},
        {"signed out, rank best only", false, false, GameMode::classic, TempoMode::infinite, 60, 60, 70, 0, 0,
         {"prompt_newRankHighScore", "", Scope::none}},
        {"signed out, below both", false, false, GameMode::classic, TempoMode::infinite, 59, 60, 70, 0, 0, {}},
        {"tempo finite equal", true, false, GameMode::tempo, TempoMode::finite, 80, 80, 80, 0, 0,
         {"gameOver_bestTrackProgress", "", Scope::none}},
        {"tempo finite below", true, false, GameMode::tempo, TempoMode::finite, 79, 0, 80, 0, 0, {}},
        {"tempo infinite best", true, false, GameMode::tempo, TempoMode::infinite, 80, 80, 80, 0, 0,
         {"prompt_newHighScore", "", Scope::none}},
    };
    // The static chooser is called directly with plain values, so the table needs no pop-up and no
    // stored scores. The case name is attached to the messages because all rows share these three
    // checks.
    for (const Case& c : cases) {
        const GameOverPopUp2::Headline got = GameOverPopUp2::chooseHeadline(
            c.signedIn, c.debug, c.mode, c.tempoMode, c.score, c.rankBest, c.modeBest, c.allTime, c.weekly);
        EXPECT_EQ(got.headline, c.expected.headline) << c.name;
        EXPECT_EQ(got.line, c.expected.line) << c.name;
        EXPECT_EQ(got.scope, c.expected.scope) << c.name;
    }
}

TEST_F(GameOverPopUp2Test, PushedRunsCelebrateOnlyWithAHeadlineAndTheCallersConsent)
{
    struct Case {
        const char* name;
        bool signedIn;
        Figures run;
        std::string headline;
        bool celebrates;
        Lines initSounds;
    };
    Figures classicBelow;
    classicBelow.score = 200;
    classicBelow.allTimeBest = 500;
    classicBelow.weeklyBest = 300;
    // Raising the score from 200 to 300 reaches the weekly best of 300 but not the all-time best
    // of 500, so this variant gets the weekly headline.
    Figures weekly = classicBelow;
    weekly.score = 300;
    Figures casual;
    casual.mode = GameMode::casual;
    casual.score = 50;
    casual.modeBest = 50;
    Figures signedOut;
    signedOut.score = 60;
    signedOut.rankBest = 60;
    signedOut.modeBest = 70;
    Figures tempoEqual;
    tempoEqual.mode = GameMode::tempo;
    tempoEqual.tempoMode = TempoMode::finite;
    tempoEqual.score = 80;
    tempoEqual.modeBest = 80;
    Figures tempoBelow = tempoEqual;
    tempoBelow.score = 79;
    // The same figures as the weekly run with consent withdrawn. The headline is still chosen and
    // can be read back, but it is not put on screen.
    Figures notAsked = weekly;
    notAsked.celebrate = false;
    const std::vector<Case> cases{
        {"classic below both", true, classicBelow, "", false, {"sound 25"}},
        // Without rank progress the headline opens the celebration: its sound plays at once.
        {"classic weekly best", true, weekly, "prompt_weeklyHighScore", true, {"sound 27", "sound 26"}},
        {"casual mode best", true, casual, "prompt_newHighScore", true, {"sound 27", "sound 26"}},
        {"signed out rank best", false, signedOut, "prompt_newRankHighScore", true, {"sound 27", "sound 26"}},
        {"tempo finite equal", true, tempoEqual, "gameOver_bestTrackProgress", true, {"sound 27", "sound 26"}},
        {"tempo finite below", true, tempoBelow, "", false, {"sound 25"}},
        {"celebrate false", true, notAsked, "prompt_weeklyHighScore", false, {"sound 25"}},
    };
    for (const Case& c : cases) {
        service->signedIn = c.signedIn;
        // Empties the log so that the sounds read after make are those of init alone.
        take();
        GameOverPopUp2* popUp = make(c.run);
        EXPECT_EQ(popUp->getHeadline().headline, c.headline) << c.name;
        EXPECT_EQ(soundsOf(take()), c.initSounds) << c.name;
        // Summary and celebration exclude each other after init. Either the summary is ready with
        // its buttons usable, or the skip area is there and the buttons wait until the celebration
        // has ended.
        EXPECT_EQ(popUp->hasSummary(), !c.celebrates) << c.name;
        EXPECT_EQ(popUp->getSkipArea() != nullptr, c.celebrates) << c.name;
        EXPECT_EQ(popUp->getPlayAgainButton()->isEnabled(), !c.celebrates) << c.name;
        EXPECT_EQ(popUp->getHomeButton()->isVisible(), !c.celebrates) << c.name;
        // Covers the run that earned a headline without permission to celebrate. Both the
        // translated text and the named node are looked for, so a headline added under another
        // name would still be caught.
        if (!c.headline.empty() && !c.celebrates) {
            EXPECT_FALSE(hasLabelText(popUp, LocManager::getInstance()->getText(c.headline)))
                << c.name << ": the headline is shown nowhere";
            EXPECT_EQ(findNamed(popUp, "headline"), nullptr) << c.name;
        }
        EXPECT_EQ(popUp->getTitleLabel()->getString(), LocManager::getInstance()->getText("menu_gameOver"));
    }
}

// --- the clock and its helpers ---------------------------------------------------------------------

TEST_F(GameOverPopUp2Test, TweenHelpersFollowTheirKeyframesOnThePopUpsClock)
{
    // A default run goes straight to the summary, so no celebration tasks share the clock with the
    // tweens under test.
    GameOverPopUp2* popUp = make(Figures{});
    engine::Node* node = engine::Node::create();
    popUp->addChild(node);

    struct Step {
        float dt;
        float value;
    };
    struct Case {
        const char* name;
        std::function<void(Lines*)> start;
        std::vector<Step> steps;
        bool horizontal;
    };
    // Step values are cumulative readings. The pop-in of 1 second peaks at 1.25 after 0.3, dips to
    // 0.85 at 0.7 and ends on 1. The bounce of 2 seconds reaches its inner keyframes at 0.5 and
    // 1.3, which are 25 and 65 percent of its length.
    const std::vector<Case> cases{
        {"pop-in overshoots and settles",
         [&](Lines* calls) {
             popUp->animateInNode(node, 1.0f, 0.0f, [calls] { calls->push_back("start"); },
                                  [calls] { calls->push_back("end"); });
         },
         {{0.3f, 1.25f}, {0.4f, 0.85f}, {0.3f, 1.0f}},
         false},
        {"bounce 0, 1.1, 0.9, 1",
         [&](Lines* calls) {
             popUp->animateNode(node, 2.0f, 0.0f, 0.0f, 1.1f, 0.9f, 1.0f, [calls] { calls->push_back("start"); },
                                [calls] { calls->push_back("end"); });
         },
         {{0.5f, 1.1f}, {0.8f, 0.9f}, {0.7f, 1.0f}},
         false},
        // Half a second of delay, then 0.25 s of a 1 s wipe in the same step: quadratic out at 1/4.
        {"leftover after the delay counts",
         [&](Lines* calls) {
             popUp->animateWipe(node, 1.0f, 0.5f, [calls] { calls->push_back("start"); },
                                [calls] { calls->push_back("end"); });
         },
         {{0.25f, 0.0f}, {0.5f, 0.4375f}, {0.75f, 1.0f}},
         true},
        {"one step over delay and duration",
         [&](Lines* calls) {
             popUp->animateNodeX(node, 0.5f, 0.6f, 1.0f, [calls] { calls->push_back("start"); },
                                 [calls] { calls->push_back("end"); });
         },
         {{3.0f, 0.6f}},
         true},
    };
    for (const Case& c : cases) {
        // Puts the shared node back to nothing before each case, since the previous one left it at
        // its final scale.
        node->setScale(0.0f);
        Lines calls;
        c.start(&calls);
        // Tells the delayed cases from the others by their steps: the wipe begins with 0.25 and
        // the last case has a single step. A new row has to fit this test or its expected start
        // callback will be wrong.
        const bool delayed = c.steps.front().dt < 0.3f || c.steps.size() == 1;
        EXPECT_EQ(calls, delayed ? Lines{} : Lines{"start"}) << c.name << ": a zero delay starts inside the call";
        for (const Step& step : c.steps) {
            popUp->update(step.dt);
            EXPECT_NEAR(c.horizontal ? node->getScaleX() : node->getScale(), step.value, 1e-4) << c.name;
        }
        // Both callbacks must have run once and in this order, even when one step of 3 seconds
        // passes delay and duration together.
        EXPECT_EQ(calls, (Lines{"start", "end"})) << c.name;
        // A finished tween removes its task, so nothing is left that could write to the node
        // during the next case.
        EXPECT_EQ(popUp->getTaskCount(), 0u) << c.name;
    }

    // The end callback comes after the final value, so it sees it, and a reset it makes (the
    // wipes fold back so) is not undone by its own animation.
    node->setScaleX(0.0f);
    // An impossible scale, so a callback that never runs shows up as -1 instead of passing for a
    // real value.
    float seenAtEnd = -1.0f;
    popUp->animateWipe(node, 0.5f, 0.0f, nullptr, [&] {
        seenAtEnd = node->getScaleX();
        node->setScaleX(0.0f);
    });
    // One second is twice the wipe's length, so the final value, the end callback and its reset
    // all happen within this one update.
    popUp->update(1.0f);
    EXPECT_FLOAT_EQ(seenAtEnd, 1.0f);
    EXPECT_EQ(node->getScaleX(), 0.0f);
}

TEST_F(GameOverPopUp2Test, TasksAppendedInAPassRunInItAndSkipTapsAddHalfASecondOncePerFrame)
{
    // The weekly best gives this run a headline, which is what provides the skip area needed
    // further down.
    Figures weekly;
    weekly.score = 300;
    weekly.allTimeBest = 500;
    weekly.weeklyBest = 300;
    GameOverPopUp2* popUp = make(weekly);
    std::vector<float> seen;
    popUp->addTask([popUp, &seen](float dt, bool) {
        seen.push_back(dt);
        // The appended task records its time negated, so the list shows which task ran and in what
        // order. Returning true ends a task, which is why neither shows up again in the second
        // half.
        popUp->addTask([&seen](float appended, bool) {
            seen.push_back(-appended);
            return true;
        });
        return true;
    });
    popUp->update(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, -0.25f})) << "the appended task ran in the same pass";

    ASSERT_NE(popUp->getSkipArea(), nullptr);
    SimpleButton* skip = popUp->getSkipArea();
    take();
    // Three complete taps before the next update. They set a request instead of moving the clock,
    // so they do not add up: the next frame is 0.5 + 1/60 long, not 1.5 + 1/60.
    for (int i = 0; i < 3; ++i) {
        skip->press(false);
        skip->release(false);
    }
    EXPECT_EQ(take(), (Lines{"stop 112", "stop 112", "stop 112"})) << "each tap stops the fill loop";
    seen.clear();
    popUp->addTask([&seen](float dt, bool) {
        seen.push_back(dt);
        return true;
    });
    popUp->update(kFrame);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0], 0.5f + kFrame, 1e-6) << "three taps in one frame add half a second once";
    // The update uses up the request, so the following frame returns to its normal length.
    EXPECT_FALSE(popUp->isSkipRequested());
}

TEST_F(GameOverPopUp2Test, DelayedActionsAndThePendingActionRunOnTheSameClock)
{
    GameOverPopUp2* popUp = make(Figures{});
    Lines calls;
    // A delay of zero runs inside the call and is not queued, while 0.1 waits until two updates of
    // 0.05 have passed.
    popUp->addDelayedAction(0.0f, [&calls] { calls.push_back("now"); });
    EXPECT_EQ(calls, Lines{"now"});
    popUp->addDelayedAction(0.1f, [&calls] { calls.push_back("later"); });
    popUp->update(0.05f);
    EXPECT_EQ(popUp->getDelayedActionCount(), 1u);
    popUp->update(0.05f);
    EXPECT_EQ(calls, (Lines{"now", "later"}));
    EXPECT_EQ(popUp->getDelayedActionCount(), 0u);

    // The list toggle resizes the list at the start of the next frame, not in the tap.
    engine::ui::ScrollView* list = popUp->getList();
    const float collapsedHeight = list->getContentSize().height;
    // The tap stores a pending action, so the height is unchanged here. The growth of 0.3 times
    // the pop-up's height appears with the next update.
    popUp->getListToggle()->press(false);
    EXPECT_FLOAT_EQ(list->getContentSize().height, collapsedHeight);
    popUp->update(kFrame);
    EXPECT_NEAR(list->getContentSize().height, collapsedHeight + 0.3f * popUp->getContentSize().height, 1e-3);
}

TEST_F(GameOverPopUp2Test, PushPassesTheFiguresThroughAndHomeGoesToTheManagersHome)
{
    Lines homes;
    // The manager forwards the home button to this callback, so it is set before the pop-up is
    // pushed.
    manager->homeCallback = [&homes] { homes.push_back("home"); };
    // Weekly best only: the headline proves the all-time and weekly bests arrived in their places.
    manager->pushGameOver(GameMode::classic, TempoMode::infinite, TempoTrackType::vesk1, 300, 0, 0, 500, 300, 7,
                          0.0f, 9.5f, nullptr, 0, {"only line"}, false);
    auto* popUp = dynamic_cast<GameOverPopUp2*>(manager->getTopPopUp());
    ASSERT_NE(popUp, nullptr) << "an empty play-again callback still pushes the results";
    EXPECT_EQ(popUp->getHeadline().headline, "prompt_weeklyHighScore");
    EXPECT_EQ(popUp->getScoreLabel()->getString(), "300");
    // One line of statistics plus the spacer row.
    EXPECT_EQ(popUp->getListRows().size(), 2u);
    seconds(1.0f);
    RoundedButton* home = popUp->getHomeButton();
    // A position is relative to the parent, while touches arrive in world coordinates, so it has
    // to be converted before the finger goes down.
    const engine::Vec2 centre = home->getParent()->localToWorld(home->getPosition());
    finger(Code::BEGAN, centre.x, centre.y);
    finger(Code::ENDED, centre.x, centre.y);
    EXPECT_EQ(homes, Lines{"home"});
    RoundedButton* again = popUp->getPlayAgainButton();
    const engine::Vec2 lower = again->getParent()->localToWorld(again->getPosition());
    finger(Code::BEGAN, lower.x, lower.y);
    finger(Code::ENDED, lower.x, lower.y);
    EXPECT_EQ(homes, Lines{"home"}) << "play again without a callback does nothing";
}

// --- summary ---------------------------------------------------------------------------------------

TEST_F(GameOverPopUp2Test, SummaryPlacesScoreBadgeAndRowsByModeAndLanguage)
{
    struct Case {
        const char* name;
        GameMode mode;
        TempoMode tempoMode;
        const char* language;
        Lines lines;
        std::string scoreText;
        bool badge;
    };
    const std::vector<Case> cases{
        {"classic", GameMode::classic, TempoMode::infinite, "en", {"first", "<b>second</b>", "third"}, "100", true},
        {"casual", GameMode::casual, TempoMode::infinite, "en", {}, "100", false},
        {"tempo finite", GameMode::tempo, TempoMode::finite, "en", {"one"}, "100%", false},
        {"arabic", GameMode::classic, TempoMode::infinite, "ar", {"a", "b"}, "100", true},
    };
    for (const Case& c : cases) {
        LocManager::getInstance()->setLanguage(c.language);
        Figures below;
        below.mode = c.mode;
        below.tempoMode = c.tempoMode;
        below.statLines = c.lines;
        GameOverPopUp2* popUp = make(below);
        // The texts and the layout direction are fixed while the pop-up is built, so English can
        // return at once. Doing it before the first ASSERT keeps a failing case from leaving
        // Arabic on for later tests.
        LocManager::getInstance()->setLanguage("en");
        ASSERT_TRUE(popUp->hasSummary()) << c.name;
        const engine::Size panel = popUp->getContentSize();
        const float u = unit();
        const float ys = panel.height - 15.0f * u - 0.2f * popUp->getButtonSize().height;

        engine::Label* score = popUp->getScoreLabel();
        ASSERT_NE(score, nullptr) << c.name;
        EXPECT_EQ(score->getString(), c.scoreText) << c.name;
        const bool classic = c.mode == GameMode::classic;
        // Classic anchors the score on its right edge, so more digits grow to the left, away from
        // the ranking button. The other modes anchor it on the left.
        EXPECT_EQ(score->getAnchorPoint(), engine::Vec2(classic ? 1.0f : 0.0f, 0.5f)) << c.name;
        if (classic) {
            // The last digit ends close beside the ring round the ranking button, whose strokes
            // reach 1.25 times the button's side out, with round ends a unit across.
            const SimpleButton* ranking = popUp->getRankingButton();
            // The extra unit covers the round ends of the strokes. The two checks below then hold
            // the score within a gap of more than 0 and less than 3 units from the ring.
            const float ringLeft =
                ranking->getPositionX() - 1.25f * ranking->getContentSize().height - u;
            EXPECT_LT(score->getPositionX(), ringLeft) << c.name;
            EXPECT_GT(score->getPositionX(), ringLeft - 3.0f * u) << c.name;
        } else {
            EXPECT_NEAR(score->getPositionX(), 8.0f * u, 1e-3) << c.name;
        }
        EXPECT_NEAR(score->getPositionY(), ys, 1e-3) << c.name;
        EXPECT_EQ(popUp->getBadgeHolder() != nullptr, c.badge) << c.name;

        // The spacer first, then the lines from the last to the first: the first line on top.
        const std::vector<engine::Node*>& rows = popUp->getListRows();
        // Stops the test on a wrong count, since the loop below indexes the rows.
        ASSERT_EQ(rows.size(), c.lines.size() + 1) << c.name;
        const float step = popUp->getRowStep();
        for (std::size_t k = 0; k < rows.size(); ++k) {
            // Rows are stacked from the bottom up. With three lines the spacer is at 10 units, the
            // third line one step higher and the first line three steps higher, and the content
            // height comes to 7 units plus 4 steps.
            EXPECT_NEAR(rows[k]->getPositionY(), 10.0f * u + static_cast<float>(k) * step, 1e-3) << c.name << k;
            const bool arabic = std::string(c.language) == "ar";
            // Arabic mirrors the list: rows are anchored on their right edge and measured from the
            // right side of the panel.
            EXPECT_NEAR(rows[k]->getPositionX(), arabic ? panel.width - 19.5f * u : 1.5f * u, 1e-3) << c.name << k;
            EXPECT_EQ(rows[k]->getAnchorPoint().x, arabic ? 1.0f : 0.0f) << c.name << k;
        }
        EXPECT_NEAR(popUp->getListContentHeight(), 7.0f * u + static_cast<float>(rows.size()) * step, 1e-3) << c.name;
        // The inner container may be taller than its content but not shorter, or the top line
        // could not be scrolled into view.
        EXPECT_GE(popUp->getList()->getInnerContainerSize().height, popUp->getListContentHeight() - 1e-3) << c.name;
        EXPECT_TRUE(popUp->getPlayAgainButton()->isEnabled() && popUp->getHomeButton()->isEnabled()) << c.name;
        EXPECT_TRUE(popUp->getAttentionEffect() != nullptr && popUp->getAttentionEffect()->isVisible()) << c.name;
    }
}

TEST_F(GameOverPopUp2Test, TwoListTogglesRestoreThePanelAndOnlyAnExpandedListDrags)
{
    Figures below;
    below.statLines = {"one", "two", "three"};
    GameOverPopUp2* popUp = make(below);
    // Called by hand because make bypasses the manager.
    popUp->onShown();
    // Taken before the first toggle, so every shift below is measured against the collapsed
    // layout.
    const float height = popUp->getContentSize().height;
    const engine::Vec2 playAgain = popUp->getPlayAgainButton()->getPosition();
    const engine::Vec2 home = popUp->getHomeButton()->getPosition();
    // The panel's outline: its lower-left corner (the top edge stays put).
    auto panelBottom = [popUp] { return popUp->getPanel()->getCorner(0)->getPositionY(); };
    const float collapsedBottom = panelBottom();
    const engine::Vec2 fade = popUp->getBottomFade()->getPosition();
    EXPECT_FALSE(popUp->getList()->isTouchEnabled());

    popUp->getListToggle()->press(false);
    // The toggle is applied at the start of a frame, so each press needs an update before its
    // effect can be checked.
    popUp->update(kFrame);
    EXPECT_FALSE(popUp->isCollapsed());
    EXPECT_TRUE(popUp->getList()->isTouchEnabled()) << "an expanded list drags";
    EXPECT_FLOAT_EQ(popUp->getChevron()->getRotation(), 90.0f);
    EXPECT_NEAR(panelBottom(), collapsedBottom - 0.3f * height, 1e-3);
    EXPECT_NEAR(popUp->getHomeButton()->getPositionY(), home.y - 0.3f * height, 1e-3);
    EXPECT_NEAR(popUp->getBottomFade()->getPositionY(), fade.y - 0.3f * height, 1e-3);
    // The list's lower edge travels with the fade, so both are compared with the fade's collapsed
    // position.
    EXPECT_NEAR(popUp->getList()->getPositionY(), fade.y - 0.3f * height, 1e-3);

    popUp->getListToggle()->press(false);
    popUp->update(kFrame);
    EXPECT_TRUE(popUp->isCollapsed());
    EXPECT_FALSE(popUp->getList()->isTouchEnabled());
    EXPECT_FLOAT_EQ(popUp->getChevron()->getRotation(), 0.0f);
    EXPECT_NEAR(panelBottom(), collapsedBottom, 1e-3);
    // Buttons and fade are compared exactly, so a pair of toggles may leave no rounding drift
    // behind that would build up over repeated use.
    EXPECT_EQ(popUp->getPlayAgainButton()->getPosition(), playAgain);
    EXPECT_EQ(popUp->getHomeButton()->getPosition(), home);
    EXPECT_EQ(popUp->getBottomFade()->getPosition(), fade);
}

TEST_F(GameOverPopUp2Test, LeaderboardButtonOpensTheRunsBoardAndSilencesItsRingForGood)
{
    struct Case {
        GameMode mode;
        TempoMode tempoMode;
        std::string board;
    };
    // make passes vesk2 in both cases, yet classic expects the id built from vesk1 and tempo the
    // one built from vesk2. The classic board thus does not follow the track of the run.
    const std::vector<Case> cases{
        {GameMode::classic, TempoMode::infinite, LeaderboardManager::getLeaderboardId(0, TempoTrackType::vesk1)},
        {GameMode::tempo, TempoMode::infinite, LeaderboardManager::getTempoLeaderboardId(TempoTrackType::vesk2)},
    };
    for (const Case& c : cases) {
        // The tap in the previous case stored the flag, which would leave this case without a
        // ring.
        GameDataManager::getInstance()->getPlayerStats()->erase("tappedLeaderboardButton");
        Figures below;
        below.mode = c.mode;
        below.tempoMode = c.tempoMode;
        GameOverPopUp2* popUp = make(below);
        AttentionLineEffect* ring = popUp->getAttentionEffect();
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->getParent(), popUp);
        popUp->getRankingButton()->press(false);
        EXPECT_EQ(popUp->getAttentionEffect(), nullptr);
        EXPECT_EQ(findNamed(popUp, "rankingButton"), popUp->getRankingButton());
        // The ring may already be destroyed here, so its pointer is compared with the children but
        // not followed.
        EXPECT_EQ(popUp->getChildren().contains(ring), false) << "the ring left the pop-up";
        const nlohmann::json* stats = GameDataManager::getInstance()->getPlayerStats();
        EXPECT_EQ(stats->value("tappedLeaderboardButton", false), true);
        EXPECT_EQ(boards->getGameCenter()->getRequestedLeaderboard(), c.board);
        // A second pop-up with the same figures finds the stored flag and creates no ring at all.
        EXPECT_EQ(make(below)->getAttentionEffect(), nullptr) << "later results ring no more";
    }
}

TEST_F(GameOverPopUp2Test, AccessPointFollowsTheActivePopUpAndGoesWithIt)
{
    take();
    GameOverPopUp2* popUp = pushed(Figures{});
    EXPECT_TRUE(popUp->isActive());
    EXPECT_TRUE(boards->isAccessPointRequested());
    // Covering the pop-up withdraws the request at once, without waiting for the transition.
    push("cover");
    EXPECT_FALSE(boards->isAccessPointRequested()) << "covered";
    seconds(1.0f);
    manager->popPopUp();
    EXPECT_TRUE(boards->isAccessPointRequested()) << "on top again, with one request";
    seconds(1.0f);
    take();
    manager->popPopUp();
    seconds(1.0f);
    EXPECT_FALSE(manager->hasPopUps());
    EXPECT_FALSE(boards->isAccessPointRequested());
    // Drains the log so that the stop line found below can come only from clearing the pool, which
    // destroys the pop-up.
    take();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    const Lines lines = take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "stop 112"), lines.end()) << "the fill loop stops with it";
}

// --- reveal and celebration ------------------------------------------------------------------------

TEST_F(GameOverPopUp2Test, AnimatedSummaryPopsInStaggeredAndEnablesTheButtonsLast)
{
    Figures weekly;
    weekly.score = 300;
    weekly.allTimeBest = 500;
    weekly.weeklyBest = 300;
    // Both boards hold this run's 300 points, so the leaderboard section has a place to show and
    // plays in full before the summary.
    standing(300, 4, 300, 2);
    GameOverPopUp2* popUp = pushed(weekly);
    int built = 0;
    // Runs the whole celebration with a cap of ten seconds. The frame numbers below restart from
    // the frame in which the summary appeared.
    for (int frame = 1; frame < 60 * 10 && built == 0; ++frame) {
        popUp->update(kFrame);
        if (popUp->hasSummary())
            built = frame;
    }
    ASSERT_GT(built, 0);
    EXPECT_EQ(popUp->getSkipArea(), nullptr);
    EXPECT_FALSE(popUp->getPlayAgainButton()->isEnabled());

    // Start delays counted from the creation of the summary. The chevron is animated through its
    // parent, so the parent's scale is what gets sampled.
    const std::vector<std::pair<engine::Node*, float>> popIns{
        {popUp->getBadgeHolder(), 0.0f},         {popUp->getScoreLabel(), 0.1f},
        {popUp->getRankingButton(), 0.125f},     {popUp->getChevron()->getParent(), 0.15f},
        {popUp->getSummaryHeading(), 0.175f},    {popUp->getDivider(), 0.2f},
        {popUp->getHomeButton(), 0.225f},        {popUp->getPlayAgainButton(), 0.25f},
    };
    // Zero means not seen yet. An item that never appears keeps it and fails the strict comparison
    // below, even the badge with its delay of 0.
    std::vector<int> firstShown(popIns.size(), 0);
    int enabledAt = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        popUp->update(kFrame);
        for (std::size_t i = 0; i < popIns.size(); ++i)
            if (firstShown[i] == 0 && popIns[i].first->getScale() > 1e-4f)
                firstShown[i] = frame;
        if (enabledAt == 0 && popUp->getPlayAgainButton()->isEnabled()) {
            enabledAt = frame;
            EXPECT_TRUE(popUp->getHomeButton()->isEnabled());
            EXPECT_TRUE(popUp->getAttentionEffect()->isVisible());
        }
    }
    for (std::size_t i = 0; i < popIns.size(); ++i) {
        const float shown = static_cast<float>(firstShown[i]) / 60.0f;
        // A pop-in has scale 0 at its start, so it shows after its delay and within two frames.
        // For the ranking button, 0.125 is 7.5 frames, which allows frame 8 or 9.
        EXPECT_GT(shown, popIns[i].second) << i;
        EXPECT_LE(shown, popIns[i].second + 2.0f / 60.0f + 1e-4f) << i;
    }
    // The play-again button starts at 0.25 and takes 0.3 seconds, ending at frame 33. The buttons
    // may be enabled in that frame or the one after.
    EXPECT_GE(static_cast<float>(enabledAt) / 60.0f, 0.55f - 1e-4f) << "not before the play-again pop-in ends";
    EXPECT_LE(static_cast<float>(enabledAt) / 60.0f, 0.55f + 1.0f / 60.0f + 1e-4f);
    EXPECT_EQ(popUp->getPlayAgainButton()->getScale(), 1.0f);
    EXPECT_TRUE(popUp->getListClip()->isVisible());
}

TEST_F(GameOverPopUp2Test, FullCelebrationKeepsItsTimeline)
{
    // Signed in, all-time best, one of three levels cleared: two active circles.
    Figures best;
    best.score = 900;
    best.allTimeBest = 500;
    best.rankProgress = 0.5f;
    best.levelsCleared = 1;
    // The two places differ, 5 and 3, so the "5" checked below proves that the number comes from
    // the all-time board.
    standing(900, 5, 900, 3);
    GameOverPopUp2* popUp = pushed(best);
    // With rank progress the pop-up opens on the rank section, so sound 20 is heard here and the
    // headline's sound 27 comes later.
    EXPECT_EQ(soundsOf(take()), (Lines{"sound 26", "sound 20"})) << "nothing pops before the first frame";

    engine::Label* rankNumber = nullptr;
    const std::vector<Event> events = play(popUp, 14.0f, [&](int) {
        if (rankNumber == nullptr)
            rankNumber = dynamic_cast<engine::Label*>(findNamed(popUp, "leaderboardRank"));
        // Read once the label has popped in past half its size, when its text must already be the
        // final place.
        if (rankNumber != nullptr && rankNumber->getScale() > 0.5f) {
            EXPECT_EQ(rankNumber->getString(), "5");
        }
    });
    // Several of the 28s mark a wipe of 0.55 seconds before the next part: 1.651 leads to 2.201,
    // 7.951 to 8.501 and 13.101 to the summary's sound 25 at 13.651. The loop 112 runs for half a
    // second. Entries with equal times, such as the pair at 3.201, must also come in this order.
    const std::vector<std::pair<float, std::string>> expected{
        {0.001f, "sound 27"},  {0.401f, "sound 27"},  {0.901f, "sound 27"},  {1.651f, "sound 28"},
        {2.201f, "sound 114"}, {2.451f, "sound 114"}, {2.701f, "sound 114"}, {3.201f, "sound 117"},
        {3.201f, "sound 115"}, {3.501f, "sound 117"}, {3.501f, "sound 116"}, {4.751f, "sound 28"},
        {6.201f, "kept sound 112"}, {6.701f, "stop 112"},  {7.951f, "sound 28"},  {8.501f, "sound 27"},
        {8.901f, "sound 27"},  {10.151f, "sound 28"}, {10.701f, "sound 27"}, {11.101f, "sound 27"},
        {11.501f, "sound 27"}, {13.101f, "sound 28"}, {13.651f, "sound 25"},
    };
    // Has to stop the test on a mismatch, as the loop reads both lists by the same index.
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].what, expected[i].second) << i;
        // A chained animation starts in the frame its predecessor ends, a frame early at most.
        EXPECT_GT(events[i].time, expected[i].first - 2.0f / 60.0f) << i << " " << expected[i].second;
        EXPECT_LT(events[i].time, expected[i].first + 2.0f / 60.0f) << i << " " << expected[i].second;
    }
    EXPECT_NE(rankNumber, nullptr);
    EXPECT_TRUE(popUp->hasSummary());
    EXPECT_EQ(findNamed(popUp, "leaderboardRank"), nullptr);
    EXPECT_EQ(findNamed(popUp, "headline"), nullptr);
    EXPECT_EQ(popUp->getWipePanel()->getScaleX(), 0.0f) << "each wipe folds back once it ends";
}

TEST_F(GameOverPopUp2Test, RankProgressIsLeftOutAtATiersTopInCasualAndWithoutProgress)
{
    struct Case {
        const char* name;
        Rank rank;
        GameMode mode;
        float progress;
    };
    // Four separate reasons to leave out the rank section, one per row: two ranks with nothing
    // further to fill, a mode without ranks, and a run that made no progress.
    const std::vector<Case> cases{
        {"gold I", Rank::GoldI, GameMode::classic, 0.5f},
        {"diamond", Rank::Diamond, GameMode::classic, 0.5f},
        {"casual", Rank::BronzeII, GameMode::casual, 0.5f},
        {"no progress", Rank::BronzeII, GameMode::classic, 0.0f},
    };
    for (const Case& c : cases) {
        RankData::getInstance()->rank = c.rank;
        Figures best;
        best.mode = c.mode;
        best.score = 900;
        best.modeBest = 500;
        best.rankProgress = c.progress;
        best.levelsCleared = 1;
        // Without Game Center there is no leaderboard section either, so the summary follows
        // directly after the headline.
        service->signedIn = false;
        take();
        GameOverPopUp2* popUp = make(best);
        // With the rank section present the sounds of init would be 26 and 20, so the leading 27
        // proves that the section was skipped.
        EXPECT_EQ(soundsOf(take()), (Lines{"sound 27", "sound 26"})) << c.name << ": the headline starts at 0";
        EXPECT_NE(findNamed(popUp, "headline"), nullptr) << c.name;
        // Headline 0 and score 0.4 in, the wipe at 1.65 for 0.55: the summary at 2.2.
        const std::vector<Event> events = play(popUp, 2.3f);
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back().what, "sound 25") << c.name;
        EXPECT_NEAR(events.back().time, 2.2f, 2.0f / 60.0f) << c.name;
    }
}

TEST_F(GameOverPopUp2Test, SectionWithoutAPlaceOrWithAStaleBoardRunsThroughInOneFrame)
{
    struct Case {
        const char* name;
        int allTimeRank;
        int weeklyValue;
        int score;
        int allTimeBest;
    };
    // The first run beats the all-time best but has no place there. The second reaches only the
    // weekly best, 300 against 250, while the weekly board still holds 200 and so does not contain
    // this run yet.
    const std::vector<Case> cases{
        {"no all-time place", 0, 900, 900, 500},
        {"weekly board without this run", 3, 200, 300, 500},
    };
    for (const Case& c : cases) {
        standing(c.score, c.allTimeRank, c.weeklyValue, 3);
        Figures best;
        best.score = c.score;
        best.allTimeBest = c.allTimeBest;
        best.weeklyBest = 250;
        GameOverPopUp2* popUp = make(best);
        popUp->onShown();
        take();
        // Section 2 ends at 2.2; the lookup runs at 2.19 and the next frame finishes section 3.
        bool rankShown = false;
        // The label is looked up again in each frame and the flag stays set, so a single visible
        // frame is enough to fail the check afterwards.
        const std::vector<Event> events = play(popUp, 2.3f, [&](int) {
            auto* number = dynamic_cast<engine::Label*>(findNamed(popUp, "leaderboardRank"));
            rankShown = rankShown || (number != nullptr && number->getScale() > 0.0f);
        });
        EXPECT_FALSE(rankShown) << c.name;
        EXPECT_TRUE(popUp->hasSummary()) << c.name;
        EXPECT_EQ(findNamed(popUp, "leaderboardRank"), nullptr) << c.name << ": nothing of it stays";
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back().what, "sound 25") << c.name;
        EXPECT_NEAR(events.back().time, 2.19f + 1.0f / 60.0f, 1.5f / 60.0f) << c.name;
        Lines atTheEnd;
        // The exact comparison is sound because events of one frame share the same computed time.
        for (const Event& event : events)
            if (event.time == events.back().time)
                atTheEnd.push_back(event.what);
        // These are the last five sounds of the full timeline, which are spread there from 10.701
        // to 13.651 seconds. Here they fall into one frame, so the section runs through its steps
        // without taking any time.
        EXPECT_EQ(atTheEnd, (Lines{"sound 27", "sound 27", "sound 27", "sound 28", "sound 25"})) << c.name;
    }
}

// --- what reaches the screen -----------------------------------------------------------------------

TEST_F(GameOverPopUp2Test, SkippedCelebrationEndsOnTheSameSummaryAsAPlainOne)
{
    (*GameDataManager::getInstance()->getPlayerStats())["tappedLeaderboardButton"] = true;
    const Lines lines{"<b>12</b> lines cleared", "best chain <b>4</b>", "time <b>3:05</b>"};
    Figures plain;
    plain.score = 900;
    plain.allTimeBest = 500;
    plain.statLines = lines;
    plain.celebrate = false;
    standing(900, 5, 900, 3);
    GameOverPopUp2* first = pushed(plain);
    ASSERT_TRUE(first->hasSummary());
    // The plain summary is drawn first and serves as the reference for the skipped celebration.
    const auto summary = draw({manager});
    ASSERT_GT(summary.width, 0);

    // Text pixels of the score and the rows sit inside the panel, over its paper.
    const engine::Color3B ink = first->getForegroundColor();
    auto inkInside = [&](const engine::test::Image& image, engine::Node* node) {
        const engine::Rect box = node->getBoundingBox();
        // The box is in the parent's space, so its origin is converted to world coordinates, which
        // are then used directly as pixels counted from the bottom.
        const engine::Vec2 low = node->getParent()->localToWorld(box.origin);
        int count = 0;
        for (int y = static_cast<int>(low.y); y < static_cast<int>(low.y + box.size.height); ++y)
            for (int x = static_cast<int>(low.x); x < static_cast<int>(low.x + box.size.width); ++x) {
                const auto p = image.fromBottom(x, y);
                // A pixel counts as ink when all three channels lie within 23 of the text colour,
                // which takes in slightly blended glyph edges but not the paper.
                count += std::abs(p[0] - ink.r) < 24 && std::abs(p[1] - ink.g) < 24 && std::abs(p[2] - ink.b) < 24;
            }
        return count;
    };
    EXPECT_GT(inkInside(summary, first->getScoreLabel()), 20) << "the score is drawn";
    // The first two lines are in the open; the third runs under the fade above the buttons.
    const std::vector<engine::Node*>& rows = first->getListRows();
    // Three lines plus the spacer. Rows run from the bottom up, so index 3 is the first line and
    // index 0 the spacer.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_GT(inkInside(summary, rows[3]), 20) << "first line";
    EXPECT_GT(inkInside(summary, rows[2]), 20) << "second line";
    EXPECT_LT(inkInside(summary, rows[1]), inkInside(summary, rows[2])) << "the third line fades";
    EXPECT_EQ(inkInside(summary, rows[0]), 0) << "the spacer row is empty";
    // The first pop-up has to be gone before the next is pushed, or both would be in the second
    // image. Its pointers are not used after this.
    manager->popAllPopUps();
    seconds(1.0f);
    ASSERT_FALSE(manager->hasPopUps());

    Figures celebrated = plain;
    celebrated.celebrate = true;
    GameOverPopUp2* second = pushed(celebrated);
    ASSERT_FALSE(second->hasSummary());
    int frames = 0;
    // Waits for the summary and also for its remaining tasks, because the picture is final only
    // after the pop-ins have ended. The cap of 1200 frames turns a stuck sequence into a failure
    // instead of an endless loop.
    while ((!second->hasSummary() || second->getTaskCount() > 0) && frames < 60 * 20) {
        // The skip area vanishes with the celebration, so it is fetched anew in each pass. While
        // it exists, a tap makes the frame 0.5 + 1/60 seconds long; the summary's own pop-ins then
        // run at normal speed.
        if (SimpleButton* skip = second->getSkipArea()) {
            const engine::Vec2 centre = skip->getParent()->localToWorld(skip->getPosition());
            finger(Code::BEGAN, centre.x, centre.y);
            finger(Code::ENDED, centre.x, centre.y);
        }
        second->update(kFrame);
        ++frames;
    }
    EXPECT_LT(frames, 60 * 5) << "skipping shortens the 13.65 s sequence";
    ASSERT_TRUE(second->hasSummary());
    const auto skipped = draw({manager});
    // Equal sizes are required before the byte loop, which reads both images at the same offsets.
    ASSERT_EQ(skipped.bytes.size(), summary.bytes.size());
    int differing = 0;
    // Steps over four bytes per pixel and compares the first three. A pixel counts once however
    // many channels differ, and a difference of up to 2 is accepted as rounding in the drawing.
    for (std::size_t i = 0; i < summary.bytes.size(); i += 4)
        differing += std::abs(summary.bytes[i] - skipped.bytes[i]) > 2 ||
                     std::abs(summary.bytes[i + 1] - skipped.bytes[i + 1]) > 2 ||
                     std::abs(summary.bytes[i + 2] - skipped.bytes[i + 2]) > 2;
    EXPECT_EQ(differing, 0) << "the celebration leaves nothing behind";
}

}  // namespace
}  // namespace tilvan::test
