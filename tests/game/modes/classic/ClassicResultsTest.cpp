/*
 * Checks the end of a classic or casual run: the stat lines it builds, the results pop-up that
 * shows them, the announcement that may follow, and what the player's answers change. The tests
 * start from settledRun, which gives a scene for a mode and rank, then write player stats and
 * scene fields directly before calling the scene's own handlers. Those stats, the language and the
 * skin in use live in shared managers, so the tests set the values they depend on and several
 * clear what an earlier pass wrote. Requests to leave the scene are read back from routes, whose
 * asked list is cleared before a second run is counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/AffineTransform.h"
#include "engine/content/ClippingNode.h"
#include "engine/content/DrawNode.h"
#include "engine/ui/RichText.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/CasualModeUnlockedPopUp.h"
#include "game/popups/GameOverPopUp2.h"
#include "game/popups/RankSelectPopUp.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/popups/TempoModeUnlockedPopUp.h"
#include "game/visual/SkinCatalogue.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/RectangleSprite.h"
#include "tests/game/board/MascotRoom.h"
#include "tests/game/modes/classic/EndOfRunFixture.h"

namespace engine::test {
namespace {

using ResultsTest = EndOfRunTest;

// A player who has answered the tempo announcement already.
void tempoSeen()
{
    (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::seenTempoUnlocked] = 1;
}

TEST_F(ResultsTest, LaterRanksAddTheLinesOfTheFeaturesTheyBring)
{
    const struct {
        Rank rank;
        std::size_t lines;
    } cases[]{{Rank::BronzeIII, 9}, {Rank::SilverI, 10}, {Rank::SilverII, 11}, {Rank::SilverIII, 12}, {Rank::GoldI, 12}};
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(GameMode::classic, c.rank);
        EXPECT_EQ(board->buildStatLines().size(), c.lines) << valueOf(c.rank);
    }

    // Values are bold, the mode line is not localised, and the rank's best never reads below the score.
    EndOfRunScene* board = settledRun(GameMode::casual, Rank::SilverI);
    board->score = 180;
    board->rankHighScore = 120;
    board->_moveCount = 14;
    const std::vector<std::string> lines = board->buildStatLines();
    const LocManager* loc = LocManager::getInstance();
    // Builds the wanted text from the same localised string the scene reads, putting the bold
    // value where the three characters of "[x]" stood. A text without the placeholder comes back
    // unchanged, without the value.
    const auto expected = [loc](const char* key, const std::string& value) {
        std::string text = loc->getText(key, "");
        const std::size_t at = text.find("[x]");
        return at == std::string::npos ? text : text.replace(at, 3, "<b>" + value + "</b>");
    };
    // Fixed indexes pin the order of the lines as well as their words: a line inserted above one
    // of these shifts it and fails the check.
    EXPECT_EQ(lines[0], expected("stat_scoreX", "180"));
    EXPECT_EQ(lines[1], "mode: <b>" + loc->getText("mode_casual", "casual") + "</b>");
    EXPECT_EQ(lines[3], expected("stat_rankBestScoreX", "180"));
    EXPECT_EQ(lines[5], expected("stat_movesX", "14"));
}

// The summary's list shows each row whole in its window or keeps it whole below, out of sight,
// collapsed and expanded, in every language; the letters of a row stay inside its box.
TEST_F(ResultsTest, EverySummaryRowShowsWholeOrNotAtAllInEveryLanguage)
{
    // Row heights and widths depend on the script and word lengths, so each language gets its own
    // scene and pop-up instead of a relabelled one.
    const char* const languages[] = {"en", "en-GB", "de", "es", "fr", "fr-CA", "it", "ja", "ko",
                                     "nl", "pl", "pt-BR", "ru", "tr", "zh-Hans", "zh-Hant", "ar"};
    // Takes a node's content box through its whole chain of parents, so boxes of nodes with
    // different parents can be compared in world coordinates.
    auto boxOf = [](const Node* node) {
        const Size size = node->getContentSize();
        return transformRect(Rect(0, 0, size.width, size.height), node->getAffineTransformToWorld());
    };
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        LocManager::getInstance()->setLanguage(language);
        setStat(SaveKeys::seenTempoUnlocked, 1);
        EndOfRunScene* board = settledRun(GameMode::classic, Rank::BronzeI);
        board->pushGameOverPopUp();
        // The results pop-up is the first one pushed, hence front() and not the top of the stack.
        auto* results = dynamic_cast<GameOverPopUp2*>(board->popUps()->getPopUps().front());
        ASSERT_NE(results, nullptr);
        results->onShown();
        // Steps the pop-up by hand until its summary exists, giving up after 900 frames, which is
        // 15 seconds of game time. The assertion after the loop tells a timeout from success.
        for (int frame = 0; frame < 900 && !results->hasSummary(); ++frame)
            results->update(1.0f / 60.0f);
        ASSERT_TRUE(results->hasSummary());
        // One more second lets movement that goes on after the summary appears come to rest before
        // anything is measured.
        for (int frame = 0; frame < 60; ++frame)
            results->update(1.0f / 60.0f);
        // Collapsed has to come first: the expanded pass presses the toggle on the same pop-up and
        // carries on from the state the first pass left.
        for (const bool expanded : {false, true}) {
            SCOPED_TRACE(expanded ? "expanded" : "collapsed");
            if (expanded) {
                results->getListToggle()->press(false);
                // The list is stepped along with the pop-up, so that both have had a second to
                // settle into the expanded layout before the rows are measured.
                for (int frame = 0; frame < 60; ++frame) {
                    results->update(1.0f / 60.0f);
                    results->getList()->update(1.0f / 60.0f);
                }
            }
            Rect window = transformRect(
                [&] {
                    // The visible window is taken from the stencil's drawn vertices, not from a
                    // content size. Starting as an empty rectangle at the first vertex, it grows
                    // to hold each further one, and the clip node's transform then carries it into
                    // world coordinates.
                    DrawNode* stencil = results->getListStencil();
                    const V2F_C4B_T2F* vertices = stencil->getTriangleVertices();
                    Rect drawn(vertices[0].vertices, Size(0, 0));
                    for (int i = 1; i < stencil->getTriangleCount(); ++i)
                        drawn = drawn.unionWith(Rect(vertices[i].vertices, Size(0, 0)));
                    return drawn;
                }(),
                results->getListClip()->getAffineTransformToWorld());
            // The fade's solid strip lies over the list's foot: what it covers is not seen either.
            for (const Node* part : results->getBottomFade()->getChildren())
                if (dynamic_cast<const RectangleSprite*>(part) != nullptr && boxOf(part).getMaxY() > window.getMinY())
                    window = Rect(window.origin.x, boxOf(part).getMaxY(), window.size.width,
                                  window.getMaxY() - boxOf(part).getMaxY());
            int shown = 0;
            const std::vector<Node*>& rows = results->getListRows();
            // The list holds one row more than there are stat lines. The row at index 0 is left
            // out of the checks, so the loop starts at 1.
            ASSERT_EQ(rows.size(), board->buildStatLines().size() + 1);
            for (std::size_t k = 1; k < rows.size(); ++k) {
                SCOPED_TRACE(k);
                // What the row draws: its letters, each quad with a pixel of padding round the glyph.
                std::vector<Rect> letters;
                MascotRoom::addDrawnLetters(dynamic_cast<ui::RichText*>(rows[k]), nullptr, letters);
                // This must stop the test, since front() on an empty vector is undefined.
                ASSERT_FALSE(letters.empty());
                Rect ink = letters.front();
                for (const Rect& letter : letters)
                    ink = ink.unionWith(letter);
                // The 2 units of slack absorb the padding round the glyphs. With a window of 100
                // to 300, ink from 99 to 120 counts as inside, ink from 80 to 101 as below, and
                // ink from 90 to 110 as neither, which fails. Ink reaching past the top edge fails
                // too, as rows may only be hidden below.
                const bool inside = ink.getMinY() >= window.getMinY() - 2.0f && ink.getMaxY() <= window.getMaxY() + 2.0f;
                const bool below = ink.getMaxY() <= window.getMinY() + 2.0f;
                EXPECT_TRUE(inside || below) << "a row cut by the window's edge: " << ink.getMinY() << ".."
                                             << ink.getMaxY() << " in " << window.getMinY() << ".." << window.getMaxY();
                shown += inside ? 1 : 0;
                // Each row keeps to its own step, clear of the next.
                EXPECT_LE(ink.size.height, results->getRowStep() + 4.0f);
            }
            // Without this minimum a list that hid its rows entirely would pass the checks above.
            // At least two rows must show when collapsed and four when expanded.
            EXPECT_GE(shown, expanded ? 4 : 2) << "the first lines are read at a glance; the top row "
                                               << boxOf(rows.back()).getMinY() << ".." << boxOf(rows.back()).getMaxY()
                                               << " in " << window.getMinY() << ".." << window.getMaxY()
                                               << ", a step of " << results->getRowStep() << ", the fade at "
                                               << results->getBottomFade()->getParent()->localToWorld(results->getBottomFade()->getPosition()).y
                                               << ", the heading " << boxOf(results->getSummaryHeading()).getMinY()
                                               << ".." << boxOf(results->getSummaryHeading()).getMaxY();
        }
    }
    // The language belongs to the shared LocManager, which the loop leaves on its last entry,
    // "ar".
    LocManager::getInstance()->setLanguage("en");
}

// Walks through the conditions of each announcement one at a time, and through which one wins when
// several apply.
TEST_F(ResultsTest, TheResultsComeOnceWithAtMostOneAnnouncement)
{
    const struct {
        const char* what;
        GameMode mode;
        Rank rank;
        int seenTempo, seenCasual;
        int levelsCleared;
        bool skinShownBefore;
        const char* announcement;
    } cases[]{
        {"bronze II: nothing", GameMode::classic, Rank::BronzeII, 0, 0, 0, false, ""},
        {"bronze III: tempo", GameMode::classic, Rank::BronzeIII, 0, 0, 0, false, "tempo"},
        {"tempo before a skin", GameMode::classic, Rank::GoldI, 0, 0, 3, false, "tempo"},
        {"a casual run still hears of tempo", GameMode::casual, Rank::SilverI, 0, 0, 0, false, "tempo"},
        {"gold, skin 6 locked", GameMode::classic, Rank::GoldI, 1, 0, 3, false, "skin"},
        {"gold, too few levels", GameMode::classic, Rank::GoldI, 1, 0, 1, false, ""},
        {"silver III at six levels", GameMode::classic, Rank::SilverIII, 1, 0, 6, false, "skin"},
        {"a casual run announces no skin", GameMode::casual, Rank::GoldI, 1, 0, 3, false, ""},
        {"casual after this scene's skin", GameMode::classic, Rank::GoldI, 1, 0, 3, true, "casual"},
        {"casual already seen", GameMode::classic, Rank::GoldI, 1, 1, 3, true, ""},
        {"casual not at bronze", GameMode::classic, Rank::BronzeIII, 1, 0, 3, true, ""},
        {"a casual run announces no casual mode", GameMode::casual, Rank::GoldI, 1, 0, 3, true, ""},
    };
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(c.mode, c.rank);
        // The stats outlive the scene, so each row writes them afresh. This has to happen before
        // pushGameOverPopUp, which is where the announcement is chosen.
        setStat(SaveKeys::seenTempoUnlocked, c.seenTempo);
        setStat(SaveKeys::seenCasualMode, c.seenCasual);
        setStat(SaveKeys::playedCasualMode, 0);
        // Locked again for each row, so that the skin's absence in a row comes from that row's own
        // conditions and not from an unlocked skin.
        GameDataManager::getInstance()->setSkinUnlocked(static_cast<SkinType>(6), false);
        board->specialsCompleted = c.levelsCleared;
        board->skinUnlockShown = c.skinShownBefore;
        board->pushGameOverPopUp();
        // A std::string makes the comparisons below look at the characters; comparing the const
        // char* with a literal would compare addresses.
        const std::string expected = c.announcement;
        // Two pop-ups mean the results with one announcement over them. The test stops on a wrong
        // count because the checks after it read the bottom and the top of that stack.
        ASSERT_EQ(board->popUpCount(), expected.empty() ? 1 : 2) << c.what;
        EXPECT_NE(dynamic_cast<GameOverPopUp2*>(board->popUps()->getPopUps().front()), nullptr) << c.what;
        if (expected.empty())
            continue;
        PopUp* top = board->popUps()->getTopPopUp();
        EXPECT_TRUE(top->isModalPopUp()) << c.what;
        if (expected == "tempo") {
            EXPECT_NE(dynamic_cast<TempoModeUnlockedPopUp*>(top), nullptr) << c.what;
        }
        if (expected == "casual") {
            EXPECT_NE(dynamic_cast<CasualModeUnlockedPopUp*>(top), nullptr) << c.what;
        }
        if (expected == "skin") {
            EXPECT_NE(dynamic_cast<SkinUnlockedPopUp*>(top), nullptr) << c.what;
            // The flag is already set when the pop-up is pushed, before the player answers it.
            EXPECT_TRUE(board->skinUnlockShown) << c.what;
        }
    }
}

// The flag raised by the first results must hold for the life of the scene, even though the skin
// itself is still locked.
TEST_F(ResultsTest, ASecondResultsInTheSceneDoesNotAnnounceTheSkinAgain)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::GoldI);
    tempoSeen();
    // With tempo and casual both marked as seen, the skin is the one announcement left, so a count
    // of 1 the second time can only mean that it was held back.
    setStat(SaveKeys::seenCasualMode, 1);
    GameDataManager::getInstance()->setSkinUnlocked(static_cast<SkinType>(6), false);
    board->specialsCompleted = 3;
    board->score = 90;
    board->pushGameOverPopUp();
    ASSERT_EQ(board->popUpCount(), 2);
    board->popUps()->popAllPopUps();
    // Popped pop-ups need frames to leave; without this wait they could still be counted after the
    // second push.
    board->stepUntilPopUpsGone();
    board->pushGameOverPopUp();
    ASSERT_EQ(board->popUpCount(), 1) << "the skin is announced once";
    EXPECT_NE(dynamic_cast<GameOverPopUp2*>(board->popUps()->getTopPopUp()), nullptr);
}

TEST_F(ResultsTest, ApplyingTheAnnouncedSkinUnlocksItForTheMenuWithoutWearingIt)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::GoldI);
    tempoSeen();
    const SkinType skin = static_cast<SkinType>(6);
    GameDataManager* data = GameDataManager::getInstance();
    data->setSkinUnlocked(skin, false);
    // Remembered before the pop-up opens, to show at the end that accepting the skin left the one
    // in use alone.
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    // Two cleared levels are enough at Gold I, while the table in the test above shows that one is
    // not.
    board->specialsCompleted = 2;
    board->pushGameOverPopUp();
    ASSERT_NE(board->topAs<SkinUnlockedPopUp>(), nullptr);
    pressRow(board->topAs<SkinUnlockedPopUp>(), 0);
    EXPECT_TRUE(data->isSkinUnlocked(skin));
    // The choice is handed on as the skin's id in the player stats, not by changing the current
    // skin here.
    EXPECT_EQ((*data->getPlayerStats())[SaveKeys::showSkin], getSkinInfo(skin).id);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), current);
}

// Each offer counts its own answer and, played now, asks the menu to show its own mode.
TEST_F(ResultsTest, EitherAnswerToAModeAnnouncementCountsItAndPlayNowAsksForItsMode)
{
    const struct {
        GameMode offered;
        const std::string& counter;
        const std::string& flag;
        const std::string& otherFlag;
        bool playNow;
    } cases[]{{GameMode::tempo, SaveKeys::seenTempoUnlocked, SaveKeys::showTempoMode, SaveKeys::showCasualMode, true},
        {GameMode::tempo, SaveKeys::seenTempoUnlocked, SaveKeys::showTempoMode, SaveKeys::showCasualMode, false},
        {GameMode::casual, SaveKeys::seenCasualMode, SaveKeys::showCasualMode, SaveKeys::showTempoMode, true},
        {GameMode::casual, SaveKeys::seenCasualMode, SaveKeys::showCasualMode, SaveKeys::showTempoMode, false}};
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
        GameDataManager* data = GameDataManager::getInstance();
        // Both flags are erased because an earlier pass may have set them. value() then falls back
        // to false, so a true read below was written by this answer.
        data->getPlayerStats()->erase(SaveKeys::showTempoMode);
        data->getPlayerStats()->erase(SaveKeys::showCasualMode);
        // The counter keeps growing from pass to pass, so the check is for one more than before
        // and not for a fixed number.
        const int seen = data->getPlayerStat(c.counter);
        board->onEndRunConfirmed();
        board->stepUntilPopUpsGone();
        board->pushGameOverPopUp();
        const int shown = board->popUpCount();
        routes->asked.clear();
        // The answer goes straight to the handler with the offered mode, so the same scene setup
        // serves for tempo and for casual.
        board->onModeAnnouncementAnswered(c.offered, c.playNow);
        const std::string what = c.counter + (c.playNow ? " play now" : " later");
        EXPECT_EQ(data->getPlayerStat(c.counter), seen + 1) << what;
        EXPECT_EQ(data->getPlayerStats()->value(c.flag, false), c.playNow) << what;
        EXPECT_FALSE(data->getPlayerStats()->value(c.otherFlag, false)) << what;
        EXPECT_EQ(routes->asked, c.playNow ? std::vector<std::string>{"menu"} : std::vector<std::string>{}) << what;
        board->stepUntilPopUpsGone(c.playNow ? 0 : 200);
        // Answering later takes one pop-up off and leaves the others, while playing now leaves the
        // stack as it was because the scene is on its way to the menu.
        EXPECT_EQ(board->popUpCount(), c.playNow ? shown : shown - 1) << what;
    }
}

// A classic run asks for its new scene straight away. A casual run first opens the rank choice and
// asks for nothing until a rank or a skin is picked.
TEST_F(ResultsTest, PlayAgainRestartsAClassicRunAtOnceAndACasualRunAfterAChoice)
{
    EndOfRunScene* classic = settledRun(GameMode::classic, Rank::SilverI);
    classic->onPlayAgain();
    EXPECT_EQ(routes->asked.size(), 1u);

    EndOfRunScene* casual = settledRun(GameMode::casual, Rank::SilverI);
    routes->asked.clear();
    casual->onPlayAgain();
    EXPECT_TRUE(routes->asked.empty());
    EXPECT_NE(casual->topAs<RankSelectPopUp>(), nullptr);
    // Calls the callback the choice would call. The picked Gold I, not the run's own Silver I,
    // must reach the new scene's configuration.
    casual->popUps()->rankSelectedCallback(Rank::GoldI);
    ASSERT_EQ(routes->asked.size(), 1u);
    EXPECT_EQ(routes->config[SaveKeys::configRank], valueOf(Rank::GoldI));

    // A skin picked instead becomes the skin in use before the run restarts.
    EndOfRunScene* skinned = settledRun(GameMode::casual, Rank::SilverI);
    routes->asked.clear();
    skinned->onPlayAgain();
    // Picks skin 2, or 3 when 2 is already in use, so the selection is a real change whatever skin
    // was current before.
    const SkinType other = static_cast<SkinType>(static_cast<int>(LayoutMetrics::getInstance()->getCurrentSkin()) == 2 ? 3 : 2);
    skinned->popUps()->onSkinSelected(other);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), other);
    EXPECT_EQ(routes->asked.size(), 1u);
}

} // namespace
} // namespace engine::test
