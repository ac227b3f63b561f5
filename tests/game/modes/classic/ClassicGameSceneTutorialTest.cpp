// The guided explore level: its rules, its win and what the win writes, its loss, its menu, and
// that the player's classic run comes out of it untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"
#include "game/modes/classic/ClassicGameSceneTutorial.h"
#include "game/modes/venture/VentureCompletedPopUp.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/popups/SkinUnlockedPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/PopUpManager.h"
#include "game/ui/RoundedButton.h"
#include "game/ui/SimpleButton.h"
#include "game/visual/FillRect.h"
#include "game/visual/RectangleSprite.h"
#include "game/visual/SkinPalette.h"
#include "game/visual/VentureGameComplete.h"
#include "tests/game/modes/classic/ClassicSceneFixture.h"

namespace engine::test {
namespace {

// One step of a 60 Hz display. The timing tests turn frame counts into seconds with it and write
// their tolerances as multiples of it.
constexpr float kGuidedDt = 1.0f / 60.0f;

// Opens the level's state to the tests through using-declarations and overrides nothing, so the
// rules that run are the scene's own.
class GuidedLevelProbe : public ClassicGameSceneTutorial {
public:
    using BaseGameScene::_popUpManager;
    using BaseGameScene::_powerUpSlots;
    using BaseGameScene::_refillQueue;
    using BaseGameScene::_tileSweeps;
    using ClassicGameScene::fillRects;
    using ClassicGameScene::lastClearType;
    using ClassicGameScene::specialReady;
    using ClassicGameSceneTutorial::sweepTimer;

    // Moves the level on by one frame without the director. The rects are stepped after the board,
    // from the list as the board's update left it, so both stand at the same time when a test
    // looks.
    void stepFrame()
    {
        update(kGuidedDt);
        for (FillRect* rect : fillRects)
            rect->update(kGuidedDt);
    }
    // Null when no pop-up is open; a dynamic_cast of that null is null too, so callers can test
    // for a pop-up's type without checking first.
    PopUp* top() const { return _popUpManager->getTopPopUp(); }
    // Asks for visible and enabled together, so a corner button that is only faded out of use or
    // only hidden counts as not shown.
    bool cornerShown() const { return _cornerButton != nullptr && _cornerButton->isVisible() && _cornerButton->isEnabled(); }
};

// Where the level hands the player on, as the routes were asked.
struct GuidedRoutes {
    // Declared before the substitution, so it is destroyed after the routes that write into it.
    std::vector<std::string> asked;
    // The table is filled by position: the menu route is first and the level route ninth. The
    // lambdas hold this, so the struct has to stay where it was made.
    SceneRoutes::Substitution substitution{SceneRoutes::Table{
        [this](bool, bool) -> Scene* {
            asked.push_back("menu");
            return nullptr;
        },
        {}, {}, {}, {}, {}, {}, {},
        [this](int pack, int level) -> Scene* {
            // Asking for pack 0, level 1 leaves the entry "level 0,1"; the null answer means no
            // scene is built and the test's own scene stays.
            asked.push_back("level " + std::to_string(pack) + "," + std::to_string(level));
            return nullptr;
        },
        {}}};
};

// Reads back a level's saved status and drops the previous one. In these tests 0 is a level not
// yet touched, 1 one that has been opened and 2 one that was completed.
int guidedStatus(int pack, int level)
{
    int previous = 0, status = 0;
    GameDataManager::getInstance()->getVentureStatus(pack, level, previous, status);
    return status;
}

// The first three tiles of row 0, whatever their types are: onMatched takes the matched type as an
// argument of its own, so one run can stand for a match of any colour.
std::vector<ClearTile> guidedRun(GuidedLevelProbe* board)
{
    std::vector<ClearTile> run;
    for (int column = 0; column < 3; ++column)
        run.push_back({board->getTile(0, column), 0, column, 0});
    return run;
}

// Finds a row by the text it shows in the current language, since the key itself is not on the
// button. Rows without a label are passed over, and null means no row matches.
RoundedButton* rowLabelled(const MenuPopUp* menu, const std::string& key)
{
    for (RoundedButton* button : menu->getButtons())
        if (button->getLabel() != nullptr && button->getLabel()->getString() == LocManager::getInstance()->getText(key))
            return button;
    return nullptr;
}

// Presses and releases the button directly, with no touch dispatch in between, so a row answers
// even when another pop-up lies over its menu.
void tapRow(RoundedButton* button)
{
    // A node's position is in its parent's space while release takes a world point, hence the
    // conversion through the parent. The button must therefore be attached.
    const Vec2 at = button->getParent()->localToWorld(button->getPosition());
    button->press(false);
    button->release(false, at);
}

// Adds level building and two ways of running ahead, to the rested board and to the completed
// card, on top of the classic scene fixture.
class GuidedLevelTest : public ClassicSceneTest {
protected:
    // Replaces the fixture's scene with a new one holding the level asked for. Boards from earlier
    // calls go with their scene, so a test must finish with one before it makes the next.
    GuidedLevelProbe* makeLevel(int pack, int level)
    {
        if (scene != nullptr) {
            // Dropping the children first takes the old board down now, even if something else
            // still holds the scene.
            scene->removeAllChildren();
            scene->release();
        }
        scene = Scene::create();
        // Keeps the scene beyond the autorelease pool; the release at the top of the next call
        // gives this hold back.
        scene->retain();
        auto* made = new GuidedLevelProbe();
        // A non-fatal check, because the fatal ASSERT macros need a function that returns void.
        EXPECT_TRUE(made->init(pack, level));
        made->autorelease();
        scene->addChild(made);
        return made;
    }

    // Frames until the opening drop has landed and the board is at rest.
    static void landOpening(GuidedLevelProbe* board)
    {
        // At most 600 frames, ten seconds of play. Reaching the limit is not reported here; the
        // checks that follow in the test would show it.
        for (int frame = 0; frame < 600 && board->isBusy(); ++frame)
            board->stepFrame();
    }

    // The level won by a run of special tiles, stepped until the completed card is up (or the
    // frame limit); answers the frames taken.
    static int winToCard(GuidedLevelProbe* board, int limit = 2000)
    {
        landOpening(board);
        // The match is handed to the board rather than played, so no three special tiles need to
        // lie in a row.
        board->onMatched(TileType::cross, guidedRun(board), 0);
        for (int frame = 1; frame <= limit; ++frame) {
            board->stepFrame();
            if (dynamic_cast<VentureCompletedPopUp*>(board->top()) != nullptr)
                return frame;
        }
        // Callers assert a result above 0, so running out of frames fails the test at that point.
        return -1;
    }

    // Levels count from 0, so the last one is the count less one.
    static int lastLevel(int pack) { return VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), pack) - 1; }
};

// Feeds the board the four ordinary colours, then the special one twice. Just the first special
// run may complete the level; the second must leave the running completion alone.
TEST_F(GuidedLevelTest, ShorterLevelsQuickerPowerUpsAndTheSpecialColourAfterEveryMatch)
{
    GuidedLevelProbe* board = makeLevel(0, 2);
    EXPECT_EQ(board->getClearsToNextSpecial(), 15);
    EXPECT_EQ(board->getPowerUpChargeGoal(), 8);
    EXPECT_EQ(board->getRunRank(), Rank::BronzeI);
    EXPECT_FALSE(board->ownsRunRecord());
    landOpening(board);
    // After every ordinary match the clear type already reads as the special colour, yet the level
    // stays open and the sweep timer has not started.
    for (TileType type : {TileType::square, TileType::triangle, TileType::circle, TileType::hexagon}) {
        SCOPED_TRACE(static_cast<int>(type));
        board->onMatched(type, guidedRun(board), 0);
        EXPECT_EQ(board->lastClearType, TileType::cross);
        EXPECT_FALSE(board->isComplete());
        EXPECT_TRUE(board->sweepTimer.isDone()) << "no completion without the special";
    }
    // Part of the goal of 8 is charged by hand, so the 0 read after the win shows that winning
    // empties it.
    board->_powerUpSlots.progress = 5;
    board->onMatched(TileType::cross, guidedRun(board), 0);
    EXPECT_TRUE(board->isComplete());
    EXPECT_EQ(board->lastClearType, TileType::cross);
    EXPECT_EQ(board->_powerUpSlots.progress, 0);
    EXPECT_FALSE(board->sweepTimer.isDone());
    EXPECT_TRUE(board->isBusy()) << "a won board takes no more moves";
    // Puts a mark on the running timer: had the second special run started the sweep again,
    // elapsed would no longer read 0.1.
    board->sweepTimer.update(0.1f);
    board->onMatched(TileType::cross, guidedRun(board), 0);
    EXPECT_FLOAT_EQ(board->sweepTimer.elapsed, 0.1f) << "a second special run starts nothing again";
}

// The banner, then rows 0 to 3 at 0.25 s and 0.125 s apart, then 0.5 s, then the card.
TEST_F(GuidedLevelTest, TheWinClearsTheRowsInTurnAndThenShowsTheCompletedCard)
{
    GuidedRoutes routes;
    GuidedLevelProbe* board = makeLevel(0, 2);
    landOpening(board);
    board->onMatched(TileType::cross, guidedRun(board), 0);
    // One counter runs through all three loops, so the later times can be taken as differences
    // from the frame on which the banner ended.
    int frame = 0;
    for (; frame < 2000 && board->getCompletionEffect() == nullptr; ++frame)
        board->stepFrame();
    ASSERT_NE(board->getCompletionEffect(), nullptr);
    // When the banner appears the matched tiles have finished clearing and their refills are done;
    // the corner button is already out of use.
    EXPECT_TRUE(board->_tileSweeps.empty());
    EXPECT_TRUE(board->_refillQueue.empty());
    EXPECT_FALSE(board->cornerShown());
    for (; frame < 2000 && !board->getCompletionEffect()->isFinished(); ++frame)
        board->stepFrame();
    // Time zero for the row and card times below.
    const int finished = frame;
    std::vector<int> rowFrames;
    for (; frame < finished + 200 && board->top() == nullptr; ++frame) {
        // Read before the step, so a change afterwards names the row that was swept during this
        // very frame.
        const int before = board->getSweepRow();
        board->stepFrame();
        if (board->getSweepRow() != before && before < 4) {
            // The loop counts this frame only after the body, hence the + 1: the first step after
            // the banner is frame 1.
            rowFrames.push_back(frame + 1 - finished);
            for (int column = 0; column < 4; ++column)
                EXPECT_TRUE(board->getTile(before, column)->isClearing()) << before;
        }
    }
    ASSERT_EQ(rowFrames.size(), 4u);
    // The first row waits 0.25 s and each later one 0.125 s more. At 60 frames a second 0.25 s is
    // frame 15, and the tolerance of 2.5 frames accepts 13 to 17.
    const float expected[] = {0.25f, 0.375f, 0.5f, 0.625f};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(static_cast<float>(rowFrames[i]) * kGuidedDt, expected[i], 2.5f * kGuidedDt) << i;
    // The last row at 0.625 s plus the closing pause of 0.5 s gives 1.125 s.
    EXPECT_NEAR(static_cast<float>(frame - finished) * kGuidedDt, 1.125f, 3.5f * kGuidedDt);
    auto* card = dynamic_cast<VentureCompletedPopUp*>(board->top());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isModalPopUp());
    // The card alone does not leave the level; going home waits for its button.
    EXPECT_TRUE(routes.asked.empty());
}

TEST_F(GuidedLevelTest, TheWinRecordsTheLevelOpensTheNextAndGoesHome)
{
    // A level of -1 stands for the pack's last level, a nextStatus of -1 for no following level to
    // check, and a stored of -1 for the last level again, as there is nothing further to move on
    // to.
    const struct {
        int level;
        bool nextWasCompleted;
        int nextStatus;
        int stored;
    } cases[] = {
        {2, false, 1, 3},
        {2, true, 2, 3},
        {-1, false, -1, -1},
    };
    for (const auto& c : cases) {
        const int level = c.level >= 0 ? c.level : lastLevel(0);
        SCOPED_TRACE(level);
        // Starts every case from an empty slot, so statuses written by the case before cannot
        // satisfy this one.
        GameDataManager::getInstance()->slotSave = nlohmann::json::object();
        // The skin a level may unlock is not this test's concern.
        GameDataManager::getInstance()->setSkinUnlocked(static_cast<SkinType>(ClassicGameSceneTutorial::kSkinLevel), true);
        // A following level that was already completed has to keep its 2; opening it again with 1
        // would take the player's completion away.
        if (c.nextWasCompleted)
            GameDataManager::getInstance()->setVentureStatus(0, level + 1, 2);
        GuidedRoutes routes;
        GuidedLevelProbe* board = makeLevel(0, level);
        ASSERT_GT(winToCard(board), 0);
        EXPECT_EQ(guidedStatus(0, level), 2);
        if (c.nextStatus >= 0) {
            EXPECT_EQ(guidedStatus(0, level + 1), c.nextStatus);
        }
        EXPECT_EQ(guidedStatus(1, 0), 0) << "the next pack stays as it was";
        auto* card = dynamic_cast<VentureCompletedPopUp*>(board->top());
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->isModalPopUp());
        ASSERT_EQ(card->getButtons().size(), 1u);
        EXPECT_EQ(card->getButtons()[0]->getLabel()->getString(), LocManager::getInstance()->getText("menu_home"));
        tapRow(card->getButtons()[0]);
        // The routes are made anew for each case, so this also shows that one tap asks for the
        // menu exactly once.
        EXPECT_EQ(routes.asked, std::vector<std::string>{"menu"});
        // The stored position moves on by one, from level 2 to 3, but stays at the last level when
        // the pack ends there.
        EXPECT_EQ(GameDataManager::getInstance()->slotSave[SaveKeys::currentVentureEpisode],
                  c.stored >= 0 ? c.stored : lastLevel(0));
    }
}

// The record waits for the pop-ups: a menu opened over the last pause holds it until it goes.
TEST_F(GuidedLevelTest, TheRecordWaitsUntilNoPopUpIsOpen)
{
    GuidedRoutes routes;
    GuidedLevelProbe* board = makeLevel(0, 1);
    landOpening(board);
    board->onMatched(TileType::cross, guidedRun(board), 0);
    // A sweep row of 4 means all four rows have been cleared and the closing pause is running, the
    // last moment at which a menu can still come between the win and its record.
    for (int frame = 0; frame < 2000 && board->getSweepRow() < 4; ++frame)
        board->stepFrame();
    ASSERT_EQ(board->getSweepRow(), 4);
    board->_popUpManager->pushLevelMenu(nullptr);
    // Two seconds, four times the closing pause, so an unheld record would long since have been
    // written.
    for (int frame = 0; frame < 120; ++frame)
        board->stepFrame();
    EXPECT_EQ(guidedStatus(0, 1), 0);
    EXPECT_NE(dynamic_cast<MenuPopUp*>(board->top()), nullptr);
    board->_popUpManager->popPopUp();
    // With the menu gone the record and the card follow without another match or tap.
    for (int frame = 0; frame < 120 && dynamic_cast<VentureCompletedPopUp*>(board->top()) == nullptr; ++frame)
        board->stepFrame();
    EXPECT_EQ(guidedStatus(0, 1), 2);
    EXPECT_NE(dynamic_cast<VentureCompletedPopUp*>(board->top()), nullptr);
}

// The skin's card reports twice (popped, then slid out); home is asked for once.
TEST_F(GuidedLevelTest, TheSkinLevelShowsTheUnlockedSkinOnceThenGoesHome)
{
    // The same constant serves as the level's index and, cast, as the skin it unlocks.
    const auto skin = static_cast<SkinType>(ClassicGameSceneTutorial::kSkinLevel);
    for (const bool alreadyUnlocked : {false, true}) {
        SCOPED_TRACE(alreadyUnlocked);
        GameDataManager::getInstance()->setSkinUnlocked(skin, alreadyUnlocked);
        GuidedRoutes routes;
        GuidedLevelProbe* board = makeLevel(0, ClassicGameSceneTutorial::kSkinLevel);
        ASSERT_GT(winToCard(board), 0);
        // Called directly in place of the card's home button, which leaves the completed card out
        // of what is being tested.
        board->onVentureCompleted();
        EXPECT_TRUE(GameDataManager::getInstance()->isSkinUnlocked(skin));
        // With the skin already owned there is nothing to show, so home is asked for at once.
        if (alreadyUnlocked) {
            EXPECT_EQ(routes.asked, std::vector<std::string>{"menu"});
            continue;
        }
        // A newly unlocked skin holds the way home back until its card has gone.
        EXPECT_TRUE(routes.asked.empty());
        auto* skinCard = dynamic_cast<SkinUnlockedPopUp*>(board->top());
        ASSERT_NE(skinCard, nullptr);
        for (int frame = 0; frame < 60; ++frame)
            board->stepFrame();
        board->_popUpManager->popPopUp();
        // Two seconds cover both of the card's reports, so a second request for the menu would be
        // in the list by now.
        for (int frame = 0; frame < 120; ++frame)
            board->stepFrame();
        EXPECT_FALSE(board->_popUpManager->hasPopUps());
        EXPECT_EQ(routes.asked, std::vector<std::string>{"menu"});
        // The min covers a skin level that is also the last of its pack, where the stored position
        // cannot move on.
        EXPECT_EQ(GameDataManager::getInstance()->slotSave[SaveKeys::currentVentureEpisode],
                  std::min(ClassicGameSceneTutorial::kSkinLevel + 1, lastLevel(0)));
    }
}

// A player midway through Silver II plays the level, wins it, loses it, retries it and turns
// the screen: the classic run, the slot's rank and the classic records stay byte for byte.
TEST_F(GuidedLevelTest, ThePlayersClassicRunRankAndRecordsComeOutUntouched)
{
    nlohmann::json& save = slot();
    const int silverII = valueOf(Rank::SilverII);
    // A run with every count away from its starting value, so a reset or an overwrite by the
    // guided level would change the text compared below.
    save[SaveKeys::classicRun] = {{"score", 1234}, {"rank", silverII}, {"levelsCleared", 1},
        {"levelsToClear", 3}, {"rankProgress", 0.4}, {"clearCounter", 9}, {"specialsCompleted", 1}};
    save[SaveKeys::rank] = silverII;
    (*GameDataManager::getInstance()->getClassic())[SaveKeys::highestRankProgress] = 0.4;
    (*GameDataManager::getInstance()->getClassicRankRecord(Rank::SilverII))["runs"] = 4;
    // Drops the cached rank data so that the next getInstance builds it anew, after the slot has
    // been filled.
    RankData::destroyInstance();
    // A copy and not a reference: it has to keep these values while the shared instance lives
    // through the levels below.
    const RankData before = *RankData::getInstance();
    // Joins the run, the rank and the classic records as text. A missing key reads as null, so an
    // entry that vanished shows up just like one that changed.
    const auto keep = [] {
        const nlohmann::json& now = GameDataManager::getInstance()->slotSave;
        return now.value(SaveKeys::classicRun, nlohmann::json()).dump() + now.value(SaveKeys::rank, nlohmann::json()).dump() +
               now.value("classic", nlohmann::json()).dump();
    };
    const std::string kept = keep();

    GuidedRoutes routes;
    GuidedLevelProbe* won = makeLevel(0, 1);
    ASSERT_GT(winToCard(won), 0);
    won->onVentureCompleted();
    EXPECT_EQ(keep(), kept) << "after a win";

    GuidedLevelProbe* lost = makeLevel(0, 1);
    landOpening(lost);
    // An ordinary match first, so the lost level has counts of its own that could leak into the
    // classic run.
    lost->onMatched(TileType::square, guidedRun(lost), 0);
    lost->checkGameOver();
    EXPECT_TRUE(lost->showGameOverOverlay());
    for (int frame = 0; frame < 120; ++frame)
        lost->stepFrame();
    lost->pushGameOverPopUp();
    // Saves on purpose: even a direct request must not write this level into the classic run's
    // place.
    lost->saveGameState();
    EXPECT_EQ(keep(), kept) << "after a loss";

    lost->restart();
    GuidedLevelProbe* turned = makeLevel(0, 1);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(SaveKeys::changedOrientation);
    for (int frame = 0; frame < 60; ++frame)
        turned->stepFrame();
    EXPECT_EQ(keep(), kept) << "after a retry and a resize";
    // One menu from the win and one level from the retry. The size change adds no third entry.
    EXPECT_EQ(routes.asked, (std::vector<std::string>{"menu", "level 0,1"}));

    const RankData* after = RankData::getInstance();
    EXPECT_EQ(after->rank, before.rank);
    EXPECT_EQ(after->levelsCleared, before.levelsCleared);
    EXPECT_EQ(after->levelsToClear, before.levelsToClear);
}

// A level part played when the window takes a new size: the shell is told the level cannot be
// laid out again, so it keeps the level's picture whole, and the size change neither restarts
// the level nor turns it into a classic run; the board, its counts and the menu open over it
// stay as they were.
TEST_F(GuidedLevelTest, ANewWindowSizeKeepsTheLevelWhereThePlayerWas)
{
    GuidedRoutes routes;
    // Gathers the settings of any classic run that gets asked for; the list has to stay empty.
    std::vector<std::string> classicRuns;
    SceneRoutes::Table table;
    table.classicGame = [&classicRuns](GameMode, const nlohmann::json& settings) -> Scene* {
        classicRuns.push_back(settings.dump());
        return nullptr;
    };
    SceneRoutes::Substitution classicRoute(std::move(table));
    GuidedLevelProbe* board = makeLevel(0, 2);
    landOpening(board);
    // Two matches, a part-charged power-up and an open menu give the level a state that a fresh
    // start could not be mistaken for.
    for (TileType type : {TileType::square, TileType::triangle})
        board->onMatched(type, guidedRun(board), 0);
    board->_powerUpSlots.progress = 3;
    board->cornerPressed();
    // Packs the 16 tile types, the score, the clear count, the charge and the number of open
    // pop-ups into one string, so one comparison covers them together.
    const auto state = [board] {
        std::string tiles;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                tiles += std::to_string(static_cast<int>(board->getTile(row, column)->getType()));
        return tiles + " " + std::to_string(board->getScore()) + " " + std::to_string(board->getClearCounter()) +
               " " + std::to_string(board->_powerUpSlots.progress) + " " + std::to_string(board->_popUpManager->getPopUps().size());
    };
    const std::string before = state();
    // The pointer is kept so the end of the test can tell this very menu from a new one of the
    // same kind.
    const PopUp* menu = board->top();
    ASSERT_NE(dynamic_cast<const MenuPopUp*>(menu), nullptr);

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    EXPECT_FALSE(dispatcher->hasEventListener(SaveKeys::changedOrientation)) << "the shell would lay it out";
    // Sent even though nobody listens for it, followed by a second of frames, so that a delayed
    // reaction would show as well.
    dispatcher->dispatchCustomEvent(SaveKeys::changedOrientation);
    for (int frame = 0; frame < 60; ++frame)
        board->stepFrame();
    EXPECT_TRUE(routes.asked.empty());
    EXPECT_TRUE(classicRuns.empty());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(board->top(), menu);
}

// At 1/60 s a frame: the score at 0.25 s, its rule full at 0.45, "good try!" at 0.7, its rule
// full at 0.9, the hint at 1.15.
TEST_F(GuidedLevelTest, TheLossRevealsScoreGoodTryAndHintInTurn)
{
    GuidedLevelProbe* board = makeLevel(0, 2);
    landOpening(board);
    ASSERT_TRUE(board->showGameOverOverlay());
    EXPECT_FALSE(board->showGameOverOverlay()) << "shown once";
    ASSERT_NE(board->getHintLabel(), nullptr);
    ASSERT_NE(board->getScoreBand(), nullptr);
    ASSERT_NE(board->getSuccessBand(), nullptr);
    EXPECT_EQ(board->getSuccessLabel()->getString(), "good try!");
    EXPECT_EQ(board->getHintLabel()->getString(), "keep making matches to fill special meter");
    // The label exists from the start but stays hidden until its own step of the reveal.
    EXPECT_FALSE(board->getScoreLabel()->isVisible());
    EXPECT_FALSE(board->cornerShown());
    // -1 means not seen yet. A part that never appears keeps it and fails its check below.
    float scoreShown = -1, scoreRuled = -1, successShown = -1, successRuled = -1, hintShown = -1;
    // Writes the time once, on the first frame where the condition holds; later frames leave it
    // alone.
    const auto mark = [](float& at, bool now, float t) {
        if (at < 0 && now)
            at = t;
    };
    // Counts from 1 because the time is taken after the step. 90 frames are 1.5 s, enough for the
    // last step at 1.15 s.
    for (int frame = 1; frame <= 90; ++frame) {
        board->stepFrame();
        const float t = static_cast<float>(frame) * kGuidedDt;
        mark(scoreShown, board->getScoreLabel()->isVisible(), t);
        mark(scoreRuled, board->getScoreBand()->getScaleX() >= 0.999f, t);
        mark(successShown, board->getSuccessLabel()->isVisible(), t);
        mark(successRuled, board->getSuccessBand()->getScaleX() >= 0.999f, t);
        mark(hintShown, board->getHintLabel()->isVisible(), t);
    }
    // Each step starts afresh on the frame after the last one ended: a frame's slack per step.
    EXPECT_NEAR(scoreShown, 0.25f, 1.5f * kGuidedDt);
    EXPECT_NEAR(scoreRuled, 0.45f, 2.5f * kGuidedDt);
    EXPECT_NEAR(successShown, 0.7f, 3.5f * kGuidedDt);
    EXPECT_NEAR(successRuled, 0.9f, 4.5f * kGuidedDt);
    // The waits of 0.25 s alternate with rules that take 0.2 s to grow, and the allowance widens
    // by one frame per step, up to 5.5 frames here.
    EXPECT_NEAR(hintShown, 1.15f, 5.5f * kGuidedDt);
    EXPECT_NEAR(board->getHintLabel()->getScale(), 1.0f, 0.01f);
    // Two thirds times 0.75, so the praise settles at half of its label's full size.
    EXPECT_NEAR(board->getSuccessLabel()->getScale(), 0.6666667f * 0.75f, 0.01f);
}

// Drawn: each rule crosses the screen with a gap cut around its label, and the hint's letters
// show above the darkened board.
TEST_F(GuidedLevelTest, TheLossIsDrawnWithRulesGappedAroundTheLabelsAndTheHint)
{
    GuidedLevelProbe* board = makeLevel(0, 2);
    landOpening(board);
    // The screen in the level's colour, as the player sees it behind the score.
    board->setColor(getSkinTileColor(LayoutMetrics::getInstance()->getCurrentSkin(), TileType::cross));
    ASSERT_TRUE(board->showGameOverOverlay());
    for (int frame = 0; frame < 90; ++frame)
        board->stepFrame();
    const Frame frame = draw({scene});
    const float u = LayoutMetrics::getInstance()->gridUnit;
    // Reads the frame with y counted from the bottom, as node positions are, so label positions
    // can be used directly.
    const auto at = [&frame](float x, float y) { return frame.fromBottom(static_cast<int>(x), static_cast<int>(y)); };
    // Adds up the differences of the three channels and allows 30 in total, so slight blending
    // does not count as a change.
    const auto differs = [](const Pixel& a, const Pixel& b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
    };
    for (engine::Label* label : {board->getScoreLabel(), board->getSuccessLabel()}) {
        SCOPED_TRACE(label->getString());
        const float y = label->getPositionY();
        // Half the label's drawn width plus two grid units: a point just outside the letters,
        // where the rule must already be cut away.
        const float gapEdge = 0.5f * label->getContentSize().width * label->getScaleX() + 2.0f * u;
        // The background to compare with, taken at the same edge but five units above the rule.
        const Pixel clear = at(10.0f, y + 5.0f * u);
        EXPECT_TRUE(differs(at(10.0f, y), clear)) << "the rule at the left edge";
        EXPECT_TRUE(differs(at(kWidth - 10.0f, y), clear)) << "the rule at the right edge";
        EXPECT_FALSE(differs(at(kWidth / 2.0f + gapEdge, y), clear)) << "the gap beside the label";
        EXPECT_FALSE(differs(at(kWidth / 2.0f - gapEdge, y), clear)) << "the gap beside the label";
    }
    // The hint's white letters against the same frame without them.
    engine::Label* hint = board->getHintLabel();
    EXPECT_EQ(hint->getColor(), engine::Color3B::WHITE);
    // Two frames that differ in nothing but the hint: each pixel that changes between them belongs
    // to its letters.
    hint->setVisible(false);
    const Frame bare = draw({scene});
    const Vec2 centre = hint->getPosition();
    const Size size = hint->getContentSize();
    int letters = 0;
    for (float x = centre.x - size.width / 2; x < centre.x + size.width / 2; x += 1.0f)
        for (float y = centre.y - size.height / 2; y < centre.y + size.height / 2; y += 1.0f)
            letters += differs(at(x, y), bare.fromBottom(static_cast<int>(x), static_cast<int>(y))) ? 1 : 0;
    EXPECT_GT(letters, 200);
}

TEST_F(GuidedLevelTest, TheHintFollowsThePhaseAndShortScreensLiftTheLabels)
{
    // The 900 by 1200 screen is the short one: there the score and the praise move up, while the
    // hint's words depend on the phase alone.
    const struct {
        int width, height;
        bool secondPhase;
        const char* hint;
        bool lifted;
    } cases[] = {
        {750, 1334, false, "keep making matches to fill special meter", false},
        {750, 1334, true, "match 3 special tiles to complete", false},
        {900, 1200, false, "keep making matches to fill special meter", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.secondPhase);
        useFrameSize(c.width, c.height);
        // The metrics are built again on next use, so they must be dropped after the size changes
        // and before the level is laid out.
        LayoutMetrics::destroyInstance();
        GuidedLevelProbe* board = makeLevel(0, 2);
        board->specialReady = c.secondPhase;
        // Taken before the overlay opens, so the lift is measured against the labels' own resting
        // places.
        const float scoreY = board->getScoreLabel()->getPositionY();
        const float successY = board->getSuccessLabel()->getPositionY();
        ASSERT_TRUE(board->showGameOverOverlay());
        EXPECT_EQ(board->getHintLabel()->getString(), c.hint);
        // The lift is 0.35 of a tile of the four-wide board.
        const float lift = c.lifted ? 0.35f * LayoutMetrics::getInstance()->getTileSize(4) : 0.0f;
        EXPECT_NEAR(board->getScoreLabel()->getPositionY(), scoreY + lift, 0.01f);
        EXPECT_NEAR(board->getSuccessLabel()->getPositionY(), successY + lift, 0.01f);
        EXPECT_LT(board->getHintLabel()->getPositionY(), board->getSuccessLabel()->getPositionY());
    }
    // Puts the usual frame size back for the tests that run after this one.
    useFrameSize(750, 1334);
}

// The corner and the end of the run open the level menu: retry starts the level anew, the
// level row opens the explore pack pager. Nothing opens over an open pop-up.
TEST_F(GuidedLevelTest, TheLevelMenuRetriesOrOpensThePackPager)
{
    GuidedRoutes routes;
    GuidedLevelProbe* board = makeLevel(1, 3);
    landOpening(board);
    board->cornerPressed();
    auto* menu = dynamic_cast<MenuPopUp*>(board->top());
    ASSERT_NE(menu, nullptr);
    // A second press while the menu is open must leave the stack at one pop-up.
    board->cornerPressed();
    EXPECT_EQ(board->_popUpManager->getPopUps().size(), 1u);
    RoundedButton* levelRow = rowLabelled(menu, "menu_level");
    RoundedButton* retryRow = rowLabelled(menu, "menu_retry");
    ASSERT_NE(levelRow, nullptr);
    ASSERT_NE(retryRow, nullptr);
    tapRow(levelRow);
    EXPECT_EQ(board->top()->getName(), "VenturePackSelect");
    // The pager now lies over the menu, yet the row can still be pressed because tapRow goes to
    // the button itself.
    tapRow(retryRow);
    EXPECT_EQ(routes.asked, std::vector<std::string>{"level 1,3"});

    GuidedLevelProbe* ended = makeLevel(1, 3);
    ended->pushGameOverPopUp();
    EXPECT_NE(dynamic_cast<MenuPopUp*>(ended->top()), nullptr);
}

TEST_F(GuidedLevelTest, TheRouteBuildsTheLevelForThePackAndLevel)
{
    // No routes are substituted here, so this runs the real builder and gets a real scene back.
    Scene* made = SceneRoutes::classicTutorialLevel(1, 4);
    ASSERT_NE(made, nullptr);
    made->retain();
    ClassicGameSceneTutorial* level = nullptr;
    // The level is looked for by type among the scene's children, so it does not matter what else
    // the scene holds.
    for (Node* child : made->getChildren())
        if (auto* found = dynamic_cast<ClassicGameSceneTutorial*>(child))
            level = found;
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getPack(), 1);
    EXPECT_EQ(level->getLevelIndex(), 4);
    made->removeAllChildren();
    made->release();
}

} // namespace
} // namespace engine::test
