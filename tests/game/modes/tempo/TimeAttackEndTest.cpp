// The run's end: the records it writes, the board values it shows, the results and the zen
// suggestion that follow a tap.
#include <gtest/gtest.h>

#include <cmath>

#include "game/app/LocManager.h"
#include "game/data/SaveKeys.h"
#include "game/modes/tempo/TrackSelectPopUp.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/TryZenPopUp.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoEndFixture.h"

namespace tilvan::test {
namespace {

// Level index and progress that read as the percentage on a track of `levels` levels.
void reachCompletionPercent(TempoEndProbe* run, int percent)
{
    // The extra half percent puts the value in the middle of its step, so rounding in the readout
    // cannot tip it to a neighbour. With 10 levels and 42 percent, done is 0.425 * 10 = 4.25,
    // which gives level index 4 and a progress of 25. The percentage must stay below 100, or the
    // index passes the last level.
    const float done = (static_cast<float>(percent) + 0.5f) / 100.0f * static_cast<float>(run->getLevelCount());
    const int index = static_cast<int>(std::floor(done));
    run->setLevel(index, (done - static_cast<float>(index)) * 100.0f);
}

TEST_F(TempoEndTest, RunEndWritesOnlyWhatTheModeOwns)
{
    // The score, the percentage and the completed flag are what the run is given; the last four
    // fields are what must be stored or submitted afterwards.
    struct Case {
        const char* name;
        TempoMode mode;
        int score;
        int percent;
        bool completed;
        int infiniteBest;
        int finiteProgress;
        int highScore;
        std::vector<int> submitted;
    };
    // Each case starts from a best of 1200 and a progress of 60. A score of 1500 raises both
    // bests, while 900 leaves them alone but is still submitted. Finite keeps the higher progress,
    // so 42 changes nothing and a completion stores 100. Zen leaves all three values as they were.
    const Case cases[] = {
        {"infinite 1500", TempoMode::infinite, 1500, 0, false, 1500, 60, 1500, {1500}},
        {"infinite 900", TempoMode::infinite, 900, 0, false, 1200, 60, 1200, {900}},
        {"finite 42 %", TempoMode::finite, 300, 42, false, 1200, 60, 1200, {}},
        {"finite completed", TempoMode::finite, 300, 0, true, 1200, 100, 1200, {}},
        {"zen completed", TempoMode::zen, 300, 0, true, 1200, 60, 1200, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A board of its own for each case.
        clearSubmittedScores();
        GameDataManager* data = GameDataManager::getInstance();
        (*data->getTempo())[SaveKeys::highScore] = 1200;
        // The starting values are written again for each case, because the run before may have
        // raised them.
        nlohmann::json& record = trackRecord(TempoTrackType::vesk1);
        record[SaveKeys::infiniteHighScore] = 1200;
        record[SaveKeys::finiteProgress] = 60;

        TempoEndProbe* run = open(c.mode);
        ASSERT_NE(run, nullptr);
        run->setScore(c.score);
        // A completed run gets there through the completion effect, so the percentage in those
        // rows is not used.
        if (c.completed) {
            run->finishCompletionEffect();
        } else {
            reachCompletionPercent(run, c.percent);
            // Confirms through the run's own readout that the helper reached the intended
            // percentage. std::stoi stops after the leading digits, so text behind the number does
            // no harm.
            ASSERT_EQ(std::stoi(run->getCompletionText()), c.percent);
        }
        ASSERT_TRUE(run->showGameOverOverlay());
        ASSERT_NE(run->overlay(), nullptr);
        // The stored and submitted values are compared after this second call, so a score sent
        // twice would show up in the list.
        EXPECT_FALSE(run->showGameOverOverlay()) << "a second call changes nothing";
        EXPECT_EQ(run->completedRunEnding(), c.completed);
        EXPECT_EQ(run->runEnded(), !c.completed) << "a completed track ends without the board's overlay";

        EXPECT_EQ(trackValue(TempoTrackType::vesk1, SaveKeys::infiniteHighScore), c.infiniteBest);
        EXPECT_EQ(trackValue(TempoTrackType::vesk1, SaveKeys::finiteProgress), c.finiteProgress);
        EXPECT_EQ(jsonMemberInt(*data->getTempo(), SaveKeys::highScore), c.highScore);
        EXPECT_EQ(submittedScores(TempoTrackType::vesk1), c.submitted);
    }
}

// The finite results read the run's share and the stored best; the lines keep their order.
TEST_F(TempoEndTest, ResultLinesInOrderWithBoldValues)
{
    LocManager* loc = LocManager::getInstance();
    // Expected lines are built from the loaded translation, so the test holds whatever the wording
    // is.
    auto line = [loc](const char* key, int value) {
        std::string text = loc->getText(key, "");
        replaceAll(text, "[x]", "<b>" + std::to_string(value) + "</b>");
        return text;
    };
    trackRecord(TempoTrackType::vesk1)[SaveKeys::finiteProgress] = 60;
    TempoEndProbe* finite = open(TempoMode::finite);
    ASSERT_NE(finite, nullptr);
    reachCompletionPercent(finite, 42);
    // The arguments are the run's own value and the stored best, and they fill the first two lines
    // in that order.
    const std::vector<std::string> finiteLines = finite->makeStatLines(42, 60);
    ASSERT_EQ(finiteLines.size(), 9u);
    EXPECT_EQ(finiteLines[0], line("stat_trackProgressX", 42));
    EXPECT_EQ(finiteLines[1], line("stat_bestTrackProgressX", 60));
    // The comparisons above would also pass for a text without a placeholder, so the bold number
    // is looked for on its own.
    EXPECT_NE(finiteLines[0].find("<b>42</b>"), std::string::npos);

    (*GameDataManager::getInstance()->getTempo())[SaveKeys::highScore] = 1200;
    TempoEndProbe* infinite = open(TempoMode::infinite);
    ASSERT_NE(infinite, nullptr);
    infinite->setScore(40);
    // Level indices start at 0, so index 2 must be shown as level 3.
    infinite->setLevel(2, 0.0f);
    const std::vector<std::string> lines = infinite->makeStatLines(40, 1200);
    const std::vector<std::string> expected = {
        line("stat_scoreX", 40),
        line("stat_bestScoreX", 1200),
        line("stat_levelX", 3),
        line("stat_heartsGainedX", 0),
        line("stat_heartsUsedX", 0),
        line("stat_movesX", 0),
        line("stat_clearsX", 0),
        line("stat_fourInARowX", 0),
        line("stat_lockedTilesClearedX", 0),
    };
    EXPECT_EQ(lines, expected);
    for (const std::string& text : lines)
        EXPECT_EQ(text.find("[x]"), std::string::npos) << text;
}

TEST_F(TempoEndTest, SecondResultsWithoutANewScoreDoNotCelebrate)
{
    (*GameDataManager::getInstance()->getTempo())[SaveKeys::highScore] = 1200;
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    // The overlay has to come first: a push before it must leave the stack empty.
    run->pushGameOverPopUp();
    EXPECT_TRUE(run->popUps()->getPopUps().empty()) << "no results before the overlay";
    // Beating the stored 1200 makes this a new best, which the first results celebrate. The
    // overlay refuses to run twice, so the second push brings no new score and its results must
    // stay plain.
    run->setScore(1500);
    ASSERT_TRUE(run->showGameOverOverlay());
    run->pushGameOverPopUp();
    std::vector<GameOverPopUp2*> results = popUpsOf<GameOverPopUp2>(run);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results.back()->isCelebrating());
    run->pushGameOverPopUp();
    results = popUpsOf<GameOverPopUp2>(run);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results.back()->isCelebrating());
}

TEST_F(TempoEndTest, ZenSuggestionFollowsFiniteResultsUntilAnswered)
{
    GameDataManager* data = GameDataManager::getInstance();
    struct Case {
        TempoMode mode;
        bool seenZen;
        bool suggested;
    };
    const Case cases[] = {
        {TempoMode::finite, false, true},
        {TempoMode::finite, true, false},
        {TempoMode::infinite, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + (c.seenZen ? " seen" : " not seen"));
        // The stat outlasts a run, so each case resets it and then raises it by one where zen
        // counts as seen.
        data->resetPlayerStat(SaveKeys::seenTempoZen);
        if (c.seenZen)
            data->incrementPlayerStat(SaveKeys::seenTempoZen);
        TempoEndProbe* run = open(c.mode);
        ASSERT_NE(run, nullptr);
        ASSERT_TRUE(run->showGameOverOverlay());
        run->pushGameOverPopUp();
        ASSERT_FALSE(run->popUps()->getPopUps().empty());
        // The suggestion is pushed over the results, so it must be on top when it is due. The
        // results themselves are expected once in each case.
        EXPECT_EQ(dynamic_cast<TryZenPopUp*>(run->popUps()->getTopPopUp()) != nullptr, c.suggested);
        EXPECT_EQ(popUpsOf<GameOverPopUp2>(run).size(), 1u);
    }
}

// Zen ends only from the menu; its tap leads to the tempo menu and the track pager.
TEST_F(TempoEndTest, ZenEndedFromTheMenuShowsTheOverlayThenTheTracks)
{
    TempoEndProbe* run = open(TempoMode::zen);
    ASSERT_NE(run, nullptr);
    run->step(120);
    run->setScore(20);
    run->cornerPressed();
    std::vector<MenuPopUp*> menus = popUpsOf<MenuPopUp>(run);
    ASSERT_EQ(menus.size(), 1u);
    const std::string endRun = LocManager::getInstance()->getText("menu_endRun", "");
    RoundedButton* endRow = nullptr;
    // The row is found by its translated label, and buttons without a label are passed over.
    for (RoundedButton* button : menus.front()->getButtons())
        if (button->getLabel() != nullptr && button->getLabel()->getString() == endRun)
            endRow = button;
    ASSERT_NE(endRow, nullptr);
    run->step(60);
    endRow->press(false);
    endRow->release(false, endRow->getParent()->localToWorld(endRow->getPosition()));
    // The overlay may take some frames to follow the button. The limit turns a missing one into a
    // failed check instead of an endless loop.
    for (int i = 0; i < 300 && run->overlay() == nullptr; ++i)
        run->step(1);
    ASSERT_NE(run->overlay(), nullptr);
    EXPECT_TRUE(run->runEnded());
    EXPECT_TRUE(run->popUps()->getPopUps().empty());

    // In zen this call brings the menu and the track pager instead of results. The stack was empty
    // just before, so the menu counted here is a new one.
    run->pushGameOverPopUp();
    EXPECT_EQ(popUpsOf<MenuPopUp>(run).size(), 1u);
    EXPECT_EQ(popUpsOf<TrackSelectPopUp>(run).size(), 1u);
    EXPECT_TRUE(popUpsOf<GameOverPopUp2>(run).empty());
}

// The track's own board: a classic load before the run never shows as the track's values.
TEST_F(TempoEndTest, ResultsShowTheTracksOwnBoard)
{
    // Different scores on the two boards tell them apart: 900 under mode 0 and 300 on the track's
    // own board. The 900 is loaded and confirmed first, so there is a wrong value that the results
    // could pick up.
    manager->submitModeScore(0, TempoTrackType::vesk1, 900);
    manager->submitTrackScore(TempoTrackType::vesk1, 300);
    manager->fetchLeaderboard(0, TempoTrackType::vesk1);
    ASSERT_EQ(queue.runPosted(3), 3);
    ASSERT_EQ(manager->getLeaderboardValue(0, TempoTrackType::vesk1), 900);

    struct Case {
        TempoTrackType track;
        int allTime;
    };
    for (const Case& c : {Case{TempoTrackType::vesk1, 300}, Case{TempoTrackType::tandril1, 0}}) {
        SCOPED_TRACE(getTrackInfo(c.track).key);
        TempoEndProbe* run = open(TempoMode::infinite, c.track);
        ASSERT_NE(run, nullptr);
        run->fetchTrackLeaderboard();
        // A track without a board loads nothing.
        if (c.allTime > 0) {
            ASSERT_EQ(queue.runPosted(3), 3);
        }
        // The score of 10 is neither 300 nor 0, so neither expected value can come from the run
        // itself.
        run->setScore(10);
        ASSERT_TRUE(run->showGameOverOverlay());
        // The 300 was submitted within this test, so it counts for all time, the week and the day
        // alike. A track without a board shows 0 in all three.
        EXPECT_EQ(run->boardAllTime(), c.allTime);
        EXPECT_EQ(run->boardWeekly(), c.allTime);
        EXPECT_EQ(run->boardDaily(), c.allTime);
    }
}

} // namespace
} // namespace tilvan::test
