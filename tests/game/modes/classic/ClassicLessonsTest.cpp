// Every lesson of the classic run, started as a run starts it and played through as a player
// plays it (lines slid, power-ups dragged onto the grid, the undo and rank buttons pressed),
// until the mascot has left: the lesson is over, counted, the ranked HUD is back and the next
// lesson may start. At a phone's and a tablet's size as well, no word shown lies under the
// mascot or its shadow, and they stay off the goal bar, the tiles and what the HUD shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/EventDispatcher.h"
#include "engine/ui/RichText.h"
#include "game/app/IOSUtilities.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/board/TileSweep.h"
#include "game/data/SaveKeys.h"
#include "game/scenes/SceneRoutes.h"
#include "game/scenes/Snake.h"
#include "game/scenes/SpriteSheetHold.h"
#include "game/scenes/SpriteSheets.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FourCurveEffectNode.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/board/PromptLines.h"
#include "tests/game/modes/classic/ClassicLessonFixture.h"
#include "tests/support/HangGuard.h"

namespace engine::test {
namespace {

struct Lesson {
    const char* name;
    GameMode mode;
    Rank rank;
    // The continued run's board, power-ups and counters; none for a new run.
    const char* grid;
    std::function<void(nlohmann::json& run)> record;
    // The lesson's statistic, counted by its end (empty for a lesson without one).
    std::string seen;
    // Shown in this order, other steps possibly between.
    std::vector<int> steps;
    std::function<void(LessonHands&)> play;
};

// A window the lessons are played in.
struct Window {
    int width;
    int height;
};

class ClassicLessonsTest : public ClassicLessonTest, public testing::WithParamInterface<Window> {};

// Frames enough for every letter of a prompt read out at once to be seen where it stands.
constexpr float kReadingTime = 4 * kLessonDt;
// The frames of an opening and of the mascot's coming in, four to the player's one.
constexpr float kHurriedDt = 4 * kLessonDt;

// Every lesson seen, so none starts in the place of the one a test then unsees.
void everyLessonSeen()
{
    for (const std::string& name : {SaveKeys::didGameOverTutorial, SaveKeys::didGameOverTutorialWithPowers,
             SaveKeys::seenPowerTutorial, SaveKeys::seenSplitTutorial, SaveKeys::didLevelClearTutorial,
             SaveKeys::seenConnectedTutorial, std::string("didMysteryTileTutorial"), SaveKeys::seenGoldRankTutorial,
             SaveKeys::seenUndoTutorial})
        (*GameDataManager::getInstance()->getPlayerStats())[name] = 1;
}

TEST_P(ClassicLessonsTest, EveryLessonPlaysThroughToItsEnd)
{
    const Lesson lessons[] = {
        {"first levels: the crosses matched end it", GameMode::classic, Rank::BronzeI, kLessonCrosses,
            [](nlohmann::json& run) { run[SaveKeys::clearCounter] = 35; }, "", {5},
            [](LessonHands& hands) {
                // Back in a run whose special is ready, the crosses on the board are pointed out.
                hands.waitForStep(5);
                hands.slideRow(0, 1);
            }},
        {"locked board: the power-up spent, then the board opens", GameMode::classic, Rank::BronzeIII,
            "0#,1#,2#,3#/1#,2#,3#,0#/2#,3#,0#,1#/3,0,1,2",
            [](nlohmann::json& run) {
                run["powerUpMiddleEnabled"] = true;
                run["powerUpMiddleType"] = 0;
            },
            SaveKeys::didGameOverTutorial, {9, 10, 12, 14, 11, 16},
            [](LessonHands& hands) {
                // The one free row slides; the board has closed in on it.
                hands.slideRow(0, 1);
                hands.waitForStep(14, 40.0f);
                hands.usePowerUpOnAnotherShape(PowerUpSlots::kMiddle);
                hands.waitForStep(11, 2.0f);
                hands.lay(kLessonMatch);
                hands.slideRow(0, 1);
            }},
        {"power-ups: a new Bronze III run's power and both handed out are used", GameMode::classic,
            Rank::BronzeIII, nullptr, nullptr, SaveKeys::seenPowerTutorial, {17, 18, 19, 20, 22, 23},
            [](LessonHands& hands) {
                hands.waitForStep(17);
                hands.usePowerUpOnAnotherShape(PowerUpSlots::kMiddle);
                hands.waitForStep(20, 3.0f);
                EXPECT_TRUE(hands.waitFor([&hands] {
                    const PowerUp* box = hands.board->getPowerUpSlot(PowerUpSlots::kMiddle);
                    return box != nullptr && box->charged && !hands.board->isBusy();
                }, 5.0f)) << "the lesson's second power-up";
                hands.usePowerUpOnAnotherShape(PowerUpSlots::kMiddle);
                hands.waitForStep(22, 2.0f);
            }},
        {"split tiles: four unsplit", GameMode::classic, Rank::SilverI, "0,1,2,3/1,2,3,0/2,3,0,1|2/0,0,2,0",
            nullptr, SaveKeys::seenSplitTutorial, {24, 25, 26, 28, 27, 29, 26, 30},
            [](LessonHands& hands) {
                // A refill with a split tile on the board brings the lesson.
                hands.slideRow(0, 1);
                hands.waitForStep(24);
                hands.slideRow(0, 1);
                hands.waitForStep(25, 1.0f);
                hands.waitForStep(26, 6.0f);
                for (int unsplit = 0; unsplit < 4; ++unsplit) {
                    hands.lay(kLessonUnsplit);
                    hands.slideRow(0, 1);
                    hands.wait(2.0f);
                }
            }},
        {"level clear: the rank button pressed", GameMode::classic, Rank::BronzeII, kLessonCrosses,
            [](nlohmann::json& run) { run[SaveKeys::clearCounter] = 35; }, SaveKeys::didLevelClearTutorial,
            {31, 32, 33, 34},
            [](LessonHands& hands) {
                hands.slideRow(0, 1);
                hands.waitForStep(33, 40.0f);
                LessonHands::tap(hands.board->rankButton);
                EXPECT_EQ(hands.board->shownTutorialStep, 34);
                hands.board->popUps()->popPopUp();
            }},
        {"connected tiles: one move in a classic run", GameMode::classic, Rank::SilverII,
            "0,0<,2,3/1,2,3,0/2,3,0,1/3,0,1,2", nullptr, SaveKeys::seenConnectedTutorial, {40, 41, 42},
            [](LessonHands& hands) {
                hands.waitForStep(41, 10.0f);
                hands.slideRow(0, 1);
            }},
        {"connected tiles: one move in a casual run", GameMode::casual, Rank::SilverII,
            "0,0<,2,3/1,2,3,0/2,3,0,1/3,0,1,2", nullptr, SaveKeys::seenConnectedTutorial, {40, 41, 42},
            [](LessonHands& hands) {
                hands.waitForStep(41, 10.0f);
                hands.slideRow(0, 1);
            }},
        {"mystery tiles: one broken by a tile landing on it", GameMode::classic, Rank::SilverIII,
            "0,1,2,7/1,2,3,0/2,3,0,1/0,0,2,0", nullptr, "didMysteryTileTutorial", {43, 44, 45},
            [](LessonHands& hands) {
                // A refill with a mystery tile on the board brings the lesson.
                hands.slideRow(0, 1);
                hands.waitForStep(44, 10.0f);
                // Three cleared above the mystery tile: the tile that falls onto it breaks it.
                hands.lay("0,1,2,3/1,2,3,0/0,2,0,0/3,0,1,7");
                hands.slideRow(1, -1);
            }},
        {"last rank: read to the end", GameMode::classic, Rank::GoldI, nullptr, nullptr,
            SaveKeys::seenGoldRankTutorial, {47, 48, 49, 50},
            [](LessonHands& hands) { hands.waitForStep(50, 20.0f); }},
        {"undo: a move that matched, then one undone", GameMode::classic, Rank::BronzeIII, kLessonLatin, nullptr,
            SaveKeys::seenUndoTutorial, {51, 52, 53, 54, 55},
            [](LessonHands& hands) {
                hands.waitForStep(52, 10.0f);
                hands.wait(2.0f);
                hands.lay(kLessonMatch);
                hands.slideRow(0, 1);
                hands.waitForStep(53, 5.0f);
                // Its prompt says the move matched and cannot be undone.
                EXPECT_FALSE(hands.board->_undoButton->isEnabled());
                hands.wait(2.0f);
                hands.lay(kLessonLatin);
                hands.slideRow(0, 1);
                hands.waitForStep(54, 5.0f);
                LessonHands::tap(hands.board->_undoButton);
            }},
    };
    const Window window = GetParam();
    for (const Lesson& lesson : lessons) {
        SCOPED_TRACE(std::string(lesson.name) + " at " + std::to_string(window.width) + "x" +
                     std::to_string(window.height));
        useFrameSize(window.width, window.height);
        LayoutMetrics::destroyInstance();
        freshPlayer();
        everyLessonSeen();
        if (lesson.seen.empty())
            (*GameDataManager::getInstance()->getPlayerStats())[SaveKeys::classicTutorialStep] = 1;
        else
            setStat(lesson.seen, 0);
        if (lesson.steps.front() == 9)
            setStat(SaveKeys::didGameOverTutorialWithPowers, 0);
        if (lesson.steps.front() == 51)
            setStat(SaveKeys::usedUndo, 0);

        LessonProbe* board = startRun(lesson.mode, lesson.rank, lesson.grid, lesson.record);
        LessonHands hands(board);
        lesson.play(hands);

        // The mascot leaves once it has had its say; the score and the rank button come back.
        EXPECT_TRUE(hands.waitFor([board] { return board->_snake == nullptr; }, 40.0f)) << "the mascot stays";
        // Its 27 MB of sheets go with it, though the board had them decoded ahead of the lesson.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("snake/snake-head-0.png"), nullptr);
        EXPECT_GT(hands.room.framesOut, 0);
        EXPECT_EQ(hands.room.coveredLetters, 0);
        EXPECT_EQ(hands.room.shadowsMissed, 0);
        EXPECT_EQ(hands.room.overBoard, 0);
        EXPECT_EQ(hands.room.lettersOverBoard, 0);
        EXPECT_EQ(hands.room.lettersOverHud, 0);
        hands.waitUntilIdle();
        hands.wait(1.0f);
        EXPECT_TRUE(showedInOrder(board->levelUpTutorialsCompleted, lesson.steps))
            << testing::PrintToString(board->levelUpTutorialsCompleted);
        EXPECT_EQ(board->classicTutorialStep, 0);
        if (!lesson.seen.empty()) {
            EXPECT_EQ(stat(lesson.seen), 1);
        }
        EXPECT_EQ(board->_prompt, nullptr);
        ASSERT_NE(board->scoreLabel, nullptr);
        EXPECT_TRUE(board->scoreLabel->isVisible());
        EXPECT_EQ(board->scoreLabel->getString(), std::to_string(board->getScore()));
        ASSERT_NE(board->rankButton, nullptr);
        EXPECT_TRUE(board->rankButton->isVisible());
        EXPECT_TRUE(board->rankButton->isEnabled());
        EXPECT_NEAR(board->rankButton->getScale(), 1.0f, 1e-3f);

        // Nothing holds the next lesson back.
        const bool levelClear = lesson.steps.front() == 31;
        (levelClear ? board->step17Pending : board->step31Pending) = true;
        const int next = levelClear ? 17 : 31;
        EXPECT_TRUE(hands.waitFor([board, next] { return board->classicTutorialStep == next; }, 5.0f))
            << "the next lesson did not start";
    }
}

// The shell's question before it lays the running scene out for a new window size; a scene
// that answers no keeps its picture whole until it answers yes.
bool shellMayLayOutNow()
{
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher->hasEventListener(SaveKeys::changedOrientation))
        return false;
    bool now = true;
    dispatcher->dispatchCustomEvent(SaveKeys::mayLayOutNow, &now);
    return now;
}

// A lesson on a casual board, part played, and the window resized: the lesson goes on in the
// same scene, its step and words as they were, and counts every unsplit made before the resize;
// once the mascot has left, the board is laid out for the new size from the run as saved.
TEST_F(ClassicLessonTest, ALessonUnderWayKeepsItsWordsThroughAResize)
{
    struct Case {
        const char* name;
        Rank rank;
        const char* grid;
        std::string seen;
        std::function<void(LessonHands&)> before;
        std::function<void(LessonHands&)> after;
    };
    const auto unsplit = [](LessonHands& hands, int times) {
        for (int i = 0; i < times; ++i) {
            hands.lay(kLessonUnsplit);
            hands.slideRow(0, 1);
            hands.wait(2.0f);
        }
    };
    const Case cases[] = {
        {"split tiles, one unsplit before the resize", Rank::SilverI, "0,1,2,3/1,2,3,0/2,3,0,1|2/0,0,2,0",
            SaveKeys::seenSplitTutorial,
            [&unsplit](LessonHands& hands) {
                hands.slideRow(0, 1);
                hands.waitForStep(24);
                hands.slideRow(0, 1);
                hands.waitForStep(26, 7.0f);
                unsplit(hands, 1);
            },
            [&unsplit](LessonHands& hands) { unsplit(hands, 3); }},
        {"connected tiles", Rank::SilverII, "0,0<,2,3/1,2,3,0/2,3,0,1/3,0,1,2", SaveKeys::seenConnectedTutorial,
            [](LessonHands& hands) { hands.waitForStep(41, 10.0f); },
            [](LessonHands& hands) { hands.slideRow(0, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshPlayer();
        everyLessonSeen();
        setStat(c.seen, 0);
        std::vector<nlohmann::json> rebuilt;
        SceneRoutes::Table table;
        table.classicGame = [&rebuilt](GameMode mode, const nlohmann::json& settings) {
            EXPECT_EQ(mode, GameMode::casual);
            rebuilt.push_back(settings);
            return static_cast<Scene*>(nullptr);
        };
        SceneRoutes::Substitution routes(std::move(table));
        LessonProbe* board = startRun(GameMode::casual, c.rank, c.grid);
        LessonHands hands(board);
        c.before(hands);
        ASSERT_NE(board->_prompt, nullptr);
        const ui::RichText* words = board->_prompt;
        const int step = board->shownTutorialStep;

        hands.waitUntilIdle();
        EXPECT_FALSE(shellMayLayOutNow()) << "laid out again mid-lesson";
        hands.wait(1.0f);
        EXPECT_EQ(board->_prompt, words);
        EXPECT_TRUE(words->isVisible());
        EXPECT_EQ(board->shownTutorialStep, step);
        EXPECT_TRUE(rebuilt.empty());

        c.after(hands);
        EXPECT_TRUE(hands.waitFor([board] { return board->_snake == nullptr; }, 40.0f)) << "the mascot stays";
        EXPECT_EQ(stat(c.seen), 1) << "the lesson played through to its end";
        hands.waitUntilIdle();
        EXPECT_TRUE(shellMayLayOutNow());
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::changedOrientation);
        ASSERT_EQ(rebuilt.size(), 1u);
        EXPECT_FALSE(rebuilt[0].value(SaveKeys::newGame, true)) << "from the run as saved";
    }
}

// A lesson brought on as a run brings it, for its words to be shown in every language: the
// places its prompts stand in differ with what the lesson leaves of the HUD, where the mascot
// hangs and what the level line's label says.
struct LessonWords {
    const char* name;
    GameMode mode;
    Rank rank;
    const char* grid;
    std::function<void(nlohmann::json& run)> record;
    // The lesson's statistic, unseen: none for the first levels' lessons.
    std::string unseen;
    // The tutorial step the player's statistics hold when the run is continued.
    int savedStep;
    // From the opening of the run until the lesson's step is shown.
    std::function<void(LessonHands&)> bringOn;
    // The words of every step shown in this arrangement: text keys, or a text the game shows as
    // it stands (it is its own fallback).
    std::vector<const char*> prompts;
};

class ClassicLessonWordsTest : public ClassicLessonTest, public testing::WithParamInterface<Window> {};

// The lessons' words in every language the game ships, at a phone's, a tablet's and a wide
// window: each lesson comes on as a run brings it, its own step's words are read out, and then
// each prompt of the steps that share its arrangement, shown beside the mascot that has come in
// for the lesson, keeps every letter off the mascot and its shadow, off the tiles and the bar,
// and two units off every part of the HUD left on show. Korean "있어요." ended on the mascot's
// arm at 390 x 844; the first lesson's Japanese "...がたまります。" stood 1.9 units over the
// level line's "Lv.3", and the split lesson's label lay under the mascot's shadow.
TEST_P(ClassicLessonWordsTest, EveryLessonsWordsKeepClearInEveryLanguage)
{
    const LessonWords lessons[] = {
        {"the first levels, the line filling: the HUD whole, the mascot hung from the top", GameMode::classic,
            Rank::BronzeI, kLessonLatin, [](nlohmann::json& run) { run[SaveKeys::clearCounter] = 26; }, "", 3,
            [](LessonHands& hands) { hands.waitForStep(3); },
            {TextKeys::tut_c1_welcomeBack, TextKeys::tut_c1_fillUpLevelUpPhase}},
        {"the first levels, the line full: the level's crosses on the board", GameMode::classic, Rank::BronzeI,
            kLessonCrosses, [](nlohmann::json& run) { run[SaveKeys::clearCounter] = 35; }, "", 1,
            [](LessonHands& hands) { hands.waitForStep(5); },
            {TextKeys::tut_c1_timeToLevelUp, TextKeys::tut_c1_youGotALevelUpTile, TextKeys::tut_c1_fillUpMatchCounter,
                TextKeys::tut_c1_fillUpAllCounters, TextKeys::tut_c1_match3ToClearLevel, TextKeys::tut_greatRun,
                TextKeys::tut_niceWork}},
        {"the level clear: the HUD whole", GameMode::classic, Rank::BronzeII, kLessonLatin, nullptr,
            SaveKeys::didLevelClearTutorial, 0,
            [](LessonHands& hands) {
                hands.board->step31Pending = true;
                hands.waitForStep(31);
            },
            {TextKeys::tut_c5_levelCleared, TextKeys::tut_c5_levelClearedOneMore,
                TextKeys::tut_c5_levelClearedCheckProgress, TextKeys::tut_c5_levelClearedExit}},
        {"the locked board, power-ups, the last rank and undo: the rank aside, the mascot on the right, the line "
         "over the power-up boxes",
            GameMode::classic, Rank::BronzeIII, kLessonLatin,
            [](nlohmann::json& run) {
                run["powerUpMiddleEnabled"] = true;
                run["powerUpMiddleType"] = 0;
            },
            SaveKeys::seenUndoTutorial, 0,
            [](LessonHands& hands) { hands.waitForStep(51, 10.0f); },
            {TextKeys::tut_c2_almostOutOfMoves, TextKeys::tut_c2_runEndsWhen, TextKeys::tut_c2_butPowers,
                "you still have some moves you can undo", TextKeys::tut_c2_usePowers,
                TextKeys::tut_c4_powerBlockYouGotOne, TextKeys::tut_c4_powerDragToUse, TextKeys::tut_greatJob,
                TextKeys::tut_c4_powerTryAnotherOne, TextKeys::tut_c4_powerDontUseThem,
                TextKeys::tut_c4_powerMakeMatches, TextKeys::tut_haveFun, TextKeys::tut_c8_lastRankCongrats,
                TextKeys::tut_c8_lastRankNoLimits, TextKeys::tut_c8_lastRankNewHeights, TextKeys::tut_c9_undoButton,
                TextKeys::tut_c9_undoRules, TextKeys::tut_c9_undoNoMatch, TextKeys::tut_c9_undoPressButton,
                TextKeys::tut_niceWork, TextKeys::tut_c9_undoIgnoreFail, TextKeys::tut_c5_levelClearedExit}},
        {"split tiles: the mascot on the left, the line's label naming them", GameMode::classic, Rank::SilverI,
            "0,1,2,3/1,2,3,0/2,3,0,1|2/0,0,2,0", nullptr, SaveKeys::seenSplitTutorial, 0,
            [](LessonHands& hands) {
                // As a refill that leaves a split tile on the board asks for it; a line slid
                // skips on to the step that renames the level line's label.
                hands.board->splitTutorialPending = true;
                hands.waitForStep(24);
                hands.slideRow(0, 1);
                hands.waitForStep(25, 1.0f);
            },
            {TextKeys::tut_c3_youGotASplitTile, TextKeys::tut_c3_splitFun, TextKeys::tut_c3_splitExplain,
                TextKeys::tut_c3_splitExplain2, TextKeys::tut_greatJob, TextKeys::tut_c3_splitOneMore,
                TextKeys::tut_c3_splitExit}},
        {"connected and mystery tiles: the mascot on the left", GameMode::classic, Rank::SilverII,
            "0,0<,2,3/1,2,3,0/2,3,0,1/3,0,1,2", nullptr, SaveKeys::seenConnectedTutorial, 0,
            [](LessonHands& hands) { hands.waitForStep(40, 10.0f); },
            {TextKeys::tut_c6_connectedTile, TextKeys::tut_c6_connectedTileBeCareful,
                TextKeys::tut_c5_levelClearedExit, TextKeys::tut_c7_mysteryTile, TextKeys::tut_c7_mysteryTileDrop,
                TextKeys::tut_greatJob}},
    };
    const auto readOut = [](LessonHands& hands) {
        hands.room.clearCounts();
        // Read out at once: every letter stands where the player reads it in the end.
        hands.board->_prompt->showAllLetters();
        hands.wait(kReadingTime);
        EXPECT_GT(hands.room.framesOut, 0);
        EXPECT_EQ(hands.room.coveredLetters, 0) << testing::PrintToString(PromptLines::of(hands.board->_prompt));
        EXPECT_EQ(hands.room.lettersOverBoard, 0);
        EXPECT_EQ(hands.room.lettersOverHud, 0) << testing::PrintToString(PromptLines::of(hands.board->_prompt));
    };
    const Window window = GetParam();
    useFrameSize(window.width, window.height);
    LayoutMetrics::destroyInstance();
    // Held through the window's lessons, as a player who meets one lesson after another has
    // them: each board asks for the mascot's and the sweeps' pictures, decoded once here.
    SpriteSheetHold pictures;
    Snake::holdSheetsAhead(pictures);
    for (const std::string& sheet : FourCurveEffectNode::allSheets())
        pictures.add(sheet, SheetLoad::ahead, sweepScale(LayoutMetrics::getInstance()->getTileSize(4)));
    for (const std::string& language : IOSUtilities::getLocalizations()) {
        LocManager::getInstance()->setLanguage(language);
        for (const LessonWords& lesson : lessons) {
            SCOPED_TRACE(std::string(lesson.name) + ", " + language + " at " + std::to_string(window.width) + "x" +
                         std::to_string(window.height));
            freshPlayer();
            everyLessonSeen();
            if (!lesson.unseen.empty())
                setStat(lesson.unseen, 0);
            setStat(SaveKeys::usedUndo, 0);
            setStat(SaveKeys::classicTutorialStep, lesson.savedStep);
            LessonProbe* board = startRun(lesson.mode, lesson.rank, lesson.grid, lesson.record);
            LessonHands hands(board);
            // Only where the lesson's words and its mascot come to rest is looked at.
            hands.step = kHurriedDt;
            lesson.bringOn(hands);
            ASSERT_TRUE(hands.waitFor([board] {
                const auto* snake = dynamic_cast<Snake*>(board->_snake);
                return snake != nullptr && snake->getState() >= Snake::kIdle;
            }, 10.0f)) << "the mascot never came in";
            ASSERT_NE(board->_prompt, nullptr);
            hands.step = kLessonDt;
            {
                SCOPED_TRACE("the lesson's own step " + std::to_string(board->shownTutorialStep));
                readOut(hands);
            }
            for (const char* key : lesson.prompts) {
                SCOPED_TRACE(key);
                board->showColouredPrompt(LocManager::getInstance()->getText(key, key),
                    getSkinBackgroundColor(LayoutMetrics::getInstance()->getCurrentSkin()));
                readOut(hands);
            }
        }
    }
    LocManager::getInstance()->setLanguage("en");
    useFrameSize(750, 1334);
}

// A board that may bring a lesson has the snake's sheets decoded while it opens, so the
// lesson's first frame does not decode them; a board that brings none holds none.
TEST_F(ClassicLessonTest, TheSnakesSheetsAreDecodedAheadOnlyWhereALessonMayCome)
{
    const std::string head = "snake/snake-head-0";
    freshPlayer();
    everyLessonSeen();
    setStat(SaveKeys::seenPowerTutorial, 0);
    LessonProbe* learner = startRun(GameMode::classic, Rank::BronzeIII, nullptr);
    LessonHands hands(learner);
    // The loader thread takes what the machine gives it; the frames that wait for it stand still.
    EXPECT_TRUE(tilvan::test::stepUntil([&] { return isSpriteSheetReady(head); },
                                        [] { Director::getInstance()->getScheduler()->update(0.0f); }))
        << "not decoded while the board opens";
    EXPECT_EQ(learner->_snake, nullptr);
    hands.waitForStep(17);
    EXPECT_NE(learner->_snake, nullptr);

    freshPlayer();
    everyLessonSeen();
    LessonProbe* veteran = startRun(GameMode::classic, Rank::BronzeIII, nullptr);
    LessonHands veteranHands(veteran);
    veteranHands.wait(2.0f);
    EXPECT_FALSE(isSpriteSheetReady(head));
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(head + ".png"), nullptr);
}

// The fixture's small phone, a tall phone and a tablet, each its own suite.
INSTANTIATE_TEST_SUITE_P(SmallPhone, ClassicLessonsTest, testing::Values(Window{750, 1334}));
INSTANTIATE_TEST_SUITE_P(TallPhone, ClassicLessonsTest, testing::Values(Window{390, 844}));
INSTANTIATE_TEST_SUITE_P(Tablet, ClassicLessonsTest, testing::Values(Window{768, 1024}));
// The words in every language at a phone's, a tablet's and a wide window, each its own suite.
INSTANTIATE_TEST_SUITE_P(TallPhone, ClassicLessonWordsTest, testing::Values(Window{390, 844}));
INSTANTIATE_TEST_SUITE_P(Tablet, ClassicLessonWordsTest, testing::Values(Window{768, 1024}));
INSTANTIATE_TEST_SUITE_P(Wide, ClassicLessonWordsTest, testing::Values(Window{1280, 720}));

} // namespace
} // namespace engine::test
