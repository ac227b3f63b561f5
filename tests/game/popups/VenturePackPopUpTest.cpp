// A pack page: the snake path of boxes and connectors, the skins by pack, the changes it plays
// in turn and commits, the moves on to the next pack or the congratulations, what a box starts
// and which scene a level's "gameType" opens, and a drawn page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/modes/venture/VenturePopUp.h"
#include "game/modes/venture/VentureSelectPopUp.h"
#include "game/popups/VenturePackPopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "game/ui/GCTouchManager.h"
#include "game/ui/InfoPopUp.h"
#include "game/ui/PuzzleSelectButton.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"

namespace tilvan::test {
namespace {

// Tests work on two levels. A page built alone serves the layout, skin and focus checks, while a
// page inside the selector, pushed through the manager, serves the checks on moving on and on
// starting levels. Scene changes are caught by a substitute route table that writes each route
// down as a line of text.
class VenturePackPopUpTest : public TempoCardFixture {
protected:
    void SetUp() override
    {
        TempoCardFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for
        // here. Without this, the routes would be replaced for a test that will not run.
        if (IsSkipped())
            return;
        SceneRoutes::Table table;
        // The flags are printed as 0 or 1, so "menu 0 0" means neither from launch nor with logos.
        table.menu = [this](bool fromLaunch, bool showLogos) {
            return noted("menu " + std::to_string(fromLaunch) + " " + std::to_string(showLogos));
        };
        table.puzzleGame = [this](int pack, int puzzle) {
            return noted("puzzle " + std::to_string(pack) + " " + std::to_string(puzzle));
        };
        // A level object without a name is noted as "-", which keeps the line's shape and makes
        // the absence visible.
        table.scoreLimitGame = [this](int episode, int level, const nlohmann::json& object) {
            return noted("scoreLimit " + std::to_string(episode) + " " + std::to_string(level) + " " +
                         object.value("name", std::string("-")));
        };
        table.classicTutorialLevel = [this](int pack, int level) {
            return noted("guided " + std::to_string(pack) + " " + std::to_string(level));
        };
        // The substitution lasts as long as this object is held, which is why it is a member and
        // not a local of SetUp.
        routes = std::make_unique<SceneRoutes::Substitution>(std::move(table));
    }

    void TearDown() override
    {
        // The routes call back into this fixture, so they are withdrawn first, before the base
        // class takes its parts down. After a skipped SetUp the pointer is null and reset does
        // nothing.
        routes.reset();
        TempoCardFixture::TearDown();
    }

    // The route is written down; no scene is made, so the test's scene stays.
    engine::Scene* noted(const std::string& line)
    {
        routesTaken.push_back(line);
        return nullptr;
    }

    // The page stands alone, with no selector around it, so it suits what can be read straight
    // after init. It is autoreleased and therefore not kept across frames.
    VenturePackPopUp* page(int pack, bool puzzle)
    {
        auto* made = new VenturePackPopUp();
        EXPECT_TRUE(made->init(pack, 0, nullptr, nullptr, puzzle, 4.0f, 160.0f));
        made->autorelease();
        return made;
    }

    // Writes the level's record in the live save. A status that differs from prevStatus is a
    // change the page has yet to play: status 1 with prevStatus 0 is waiting, 1 with 1 is settled.
    // Call it before the page is made or pushed.
    void setVenture(int episode, int level, int status, int prevStatus)
    {
        // A reference into the save, not a copy, so the two writes below change the save itself.
        // The record has to exist, as the pointer is followed unchecked.
        nlohmann::json& record = *data->getLevelRecord(SaveKeys::venture, episode, level);
        record[SaveKeys::status] = status;
        record[SaveKeys::prevStatus] = prevStatus;
    }
    // The same for a puzzle, whose records are kept under a key of their own; setting one does not
    // open the explore level with the same numbers.
    void setPuzzle(int pack, int puzzle, int status, int prevStatus)
    {
        nlohmann::json& record = *data->getLevelRecord(SaveKeys::puzzles, pack, puzzle);
        record[SaveKeys::status] = status;
        record[SaveKeys::prevStatus] = prevStatus;
    }

    // Null when the top pop-up is something else, such as the congratulations notice.
    VenturePackSelectPopUp* topSelector() { return dynamic_cast<VenturePackSelectPopUp*>(manager->getTopPopUp()); }
    static VenturePackPopUp* currentPage(const VenturePackSelectPopUp* selector)
    {
        return dynamic_cast<VenturePackPopUp*>(selector->getCurrentPage());
    }

    // One frame of a page as its scheduler would run it: the page, then its boxes.
    static void stepPage(VenturePackPopUp* shown)
    {
        shown->update(kFrame);
        for (PuzzleSelectButton* box : shown->getButtons())
            box->update(kFrame);
    }

    // Press and release fall on the same point, the node's position turned into world space by its
    // parent.
    void tapAt(const engine::Node* node)
    {
        const engine::Vec2 at = node->getParent()->localToWorld(node->getPosition());
        finger(Code::BEGAN, at.x, at.y);
        finger(Code::ENDED, at.x, at.y);
    }

    std::unique_ptr<SceneRoutes::Substitution> routes;
    std::vector<std::string> routesTaken;
};

TEST_F(VenturePackPopUpTest, NineLevelsReadAsASnakeJoinedLevelToLevel)
{
    // Two puzzles are opened, one with status 2 and one with status 1, and the rest stay locked.
    // The count of touch points at the end rests on this.
    setPuzzle(0, 0, 2, 2);
    setPuzzle(0, 4, 1, 1);
    VenturePackPopUp* shown = page(0, true);
    const std::vector<PuzzleSelectButton*>& boxes = shown->getButtons();
    ASSERT_EQ(boxes.size(), 9u);
    std::vector<int> reading;
    for (const PuzzleSelectButton* box : boxes)
        reading.push_back(box->getIndex() + 1);
    // The buttons come in screen order, row by row, and not in level order. The middle row runs
    // backwards, so position 3 holds index 5 and position 5 holds index 3. Code that wants a given
    // level has to go by getIndex, not by position.
    EXPECT_EQ(reading, (std::vector<int>{1, 2, 3, 6, 5, 4, 7, 8, 9}));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // Rows start at positions 0, 3 and 6. Any other box is compared with its left neighbour,
        // and a row's first box with the end of the row above.
        if (i % 3 != 0) {
            EXPECT_GT(boxes[i]->getPositionX(), boxes[i - 1]->getPositionX()) << "rows read left to right";
            EXPECT_FLOAT_EQ(boxes[i]->getPositionY(), boxes[i - 1]->getPositionY());
        } else if (i > 0) {
            EXPECT_LT(boxes[i]->getPositionY(), boxes[i - 1]->getPositionY());
        }
    }

    // One connector halfway between each level and the next, and nothing else.
    auto boxOf = [&boxes](int index) {
        return *std::find_if(boxes.begin(), boxes.end(),
                             [index](const PuzzleSelectButton* box) { return box->getIndex() == index; });
    };
    std::vector<engine::Vec2> expected;
    for (int level = 0; level < 8; ++level)
        expected.push_back((boxOf(level)->getPosition() + boxOf(level + 1)->getPosition()) * 0.5f);
    const std::vector<engine::Node*>& connectors = shown->getConnectors();
    ASSERT_EQ(connectors.size(), expected.size());
    // The connectors may come in any order, so each midpoint is looked up. As the counts are equal
    // and the midpoints differ, finding all of them leaves no connector over.
    for (const engine::Vec2& middle : expected) {
        const auto found = std::find_if(connectors.begin(), connectors.end(), [&middle](const engine::Node* strip) {
            return strip->getPosition().distance(middle) < 1e-3f;
        });
        ASSERT_NE(found, connectors.end()) << middle.x << "," << middle.y;
        // The path turns down twice: from index 2 to 3 in the right column and from 5 to 6 in the
        // left one. Only those midpoints share a column's x; the others lie between two columns
        // and keep their strips unrotated.
        const bool down = std::abs(middle.x - boxOf(2)->getPositionX()) < 1e-3f ||
                          std::abs(middle.x - boxOf(5)->getPositionX()) < 1e-3f;
        EXPECT_FLOAT_EQ((*found)->getRotation(), down ? 90.0f : 0.0f);
    }
    // Only the two boxes that are not locked are controller targets.
    EXPECT_EQ(shown->getTouchManager()->getTouchPointCount(), 2u);
}

TEST_F(VenturePackPopUpTest, TheLastPlayedPuzzleIsSelectedAndFocusedOnlyWhenOpen)
{
    // One open box in each kind of page: puzzle 4 and explore level 2, both in pack 1.
    setPuzzle(1, 4, 1, 1);
    setVenture(1, 2, 1, 1);
    // The same two keys mark a box of an explore episode too.
    const struct {
        int pack;
        int index;
        bool puzzle;
        // Focus needs three things at once: the saved pack is the page's, the saved index is on
        // it, and that box is open. The second case fails on a locked box, the third on another
        // pack, and the last because index 4 is open among the puzzles but not in the explore
        // episode.
        bool focused;
    } cases[] = {{1, 4, true, true}, {1, 5, true, false}, {0, 4, true, false}, {1, 2, false, true},
                 {1, 4, false, false}};
    for (const auto& c : cases) {
        // The keys are written before the page is made, since the focus is read straight after
        // init with no frame in between.
        data->slotSave[SaveKeys::lastPuzzlePack] = c.pack;
        data->slotSave[SaveKeys::lastPuzzleIndex] = c.index;
        VenturePackPopUp* shown = page(1, c.puzzle);
        const GCTouchManager* focus = shown->getTouchManager();
        EXPECT_EQ(focus->isFocusPlaced(), c.focused) << c.pack << " " << c.index << " " << c.puzzle;
        if (c.focused) {
            const auto box = std::find_if(shown->getButtons().begin(), shown->getButtons().end(),
                                          [&c](const PuzzleSelectButton* each) { return each->getIndex() == c.index; });
            EXPECT_EQ(focus->getFocusPosition(), (*box)->getPosition());
        }
    }
}

TEST_F(VenturePackPopUpTest, TheSkinAndColourFollowThePack)
{
    const struct {
        int pack;
        bool puzzle;
        SkinType skin;
    } cases[] = {{0, false, SkinType::tilvan1},
                 {1, false, SkinType::figura1},
                 {0, true, SkinType::tilvan1},
                 {1, true, static_cast<SkinType>(VentureEpisodeCatalog::getInstance()->getEpisodeTag(1))}};
    for (const auto& c : cases) {
        VenturePackPopUp* shown = page(c.pack, c.puzzle);
        EXPECT_EQ(shown->getPackSkin(), c.skin) << c.pack << c.puzzle;
        // The colours form a chain: the ribbon is chosen against the background, and the backdrop
        // then against the ribbon, not against the background.
        const engine::Color3B ribbon = mostContrastingTileColor(c.skin, getSkinBackgroundColor(c.skin));
        EXPECT_EQ(shown->getBackdropColor(), secondMostContrastingTileColor(c.skin, ribbon));
        EXPECT_FALSE(shown->hasOwnBackdropColor());
        // Packs count from 0 in code and from 1 on screen, so pack 0 has "1" after its word.
        const std::string word = LocManager::getInstance()->getText(c.puzzle ? "menu_pack" : "menu_world");
        EXPECT_EQ(shown->getTitleLabel()->getString(), word + " " + std::to_string(c.pack + 1));
    }
}

TEST_F(VenturePackPopUpTest, ChangesPlayInTurnAreCommittedAndACompletedPackMovesTheSelectorOn)
{
    for (int level = 0; level < 6; ++level)
        setVenture(0, level, 1, 1);
    // Two waiting changes are laid over the settled levels: index 1 goes from 0 to 1 and index 5
    // from 1 to 2. The second one completes the pack, although the other levels are still at
    // status 1.
    setVenture(0, 1, 1, 0);
    setVenture(0, 5, 2, 1);
    // The argument picks the kind of pack: false gives the explore episodes and true the puzzles.
    manager->pushPackSelect(false);
    VenturePackSelectPopUp* selector = topSelector();
    ASSERT_NE(selector, nullptr);
    VenturePackPopUp* shown = currentPage(selector);
    ASSERT_EQ(shown->getPack(), 0);
    seconds(1.0f);
    // Shown: the changes are in the save already, and wait for their turn on screen.
    for (int level : {1, 5}) {
        int previous = -1;
        int status = -1;
        data->getVentureStatus(0, level, previous, status);
        EXPECT_EQ(previous, status) << level;
    }
    const PuzzleSelectButton* second = shown->getButtons()[1];
    // Position 3 starts the middle row, which runs backwards, so it holds index 5. The asserts
    // below guard that before the times are taken.
    const PuzzleSelectButton* sixth = shown->getButtons()[3];
    ASSERT_EQ(second->getIndex(), 1);
    ASSERT_EQ(sixth->getIndex(), 5);
    // A negative time means "not seen yet", so each time is stored once, at the first frame that
    // shows the new state.
    float secondAt = -1.0f;
    float sixthAt = -1.0f;
    float advancedAt = -1.0f;
    for (int frame = 1; frame <= 90; ++frame) {
        stepPage(shown);
        const float t = static_cast<float>(frame) * kFrame;
        if (secondAt < 0.0f && second->getShownStatus() == 1)
            secondAt = t;
        if (sixthAt < 0.0f && sixth->getShownStatus() == 2)
            sixthAt = t;
        if (advancedAt < 0.0f && selector->getCurrentIndex() == 1)
            advancedAt = t;
    }
    // The first change plays after 0.5 seconds, the next 0.25 later, and the page turns another
    // 0.25 after the last change. The tolerance of one and a half frames allows for a step that
    // falls just past its time.
    EXPECT_NEAR(secondAt, 0.5f, 1.5f * kFrame);
    EXPECT_NEAR(sixthAt, 0.75f, 1.5f * kFrame);
    EXPECT_NEAR(advancedAt, 1.0f, 1.5f * kFrame);
    // The move is also saved, so the selected pack in the save agrees with the page on screen.
    EXPECT_EQ(data->slotSave[SaveKeys::selectedExplorePack], 1);

    // Shown again, the page finds nothing left to play.
    selector->showPreviousPage();
    seconds(1.0f);
    for (int frame = 0; frame < 90; ++frame)
        stepPage(shown);
    EXPECT_EQ(selector->getCurrentIndex(), 0);
}

TEST_F(VenturePackPopUpTest, CompletingTheLastPuzzlePackCongratulatesAndLeadsHome)
{
    const int last = VentureEpisodeCatalog::getInstance()->getEpisodeCount() - 1;
    // The selector opens a puzzle pager on the pack played last, which is how the test reaches the
    // final page without paging.
    data->slotSave[SaveKeys::lastPuzzlePack] = last;
    for (int puzzle = 0; puzzle < 8; ++puzzle)
        setPuzzle(last, puzzle, 2, 2);
    // Eight puzzles are settled and the ninth has one waiting change, so the pack becomes complete
    // while the page is on screen.
    setPuzzle(last, 8, 2, 1);
    manager->pushPackSelect(true);
    VenturePackSelectPopUp* selector = topSelector();
    ASSERT_NE(selector, nullptr);
    VenturePackPopUp* shown = currentPage(selector);
    ASSERT_EQ(shown->getPack(), last);
    seconds(1.0f);
    float noticeAt = -1.0f;
    // The loop ends at the first frame with the notice on top, so the page gets no further steps
    // once the notice covers it.
    for (int frame = 1; frame <= 60 && noticeAt < 0.0f; ++frame) {
        stepPage(shown);
        if (dynamic_cast<InfoPopUp*>(manager->getTopPopUp()) != nullptr)
            noticeAt = static_cast<float>(frame) * kFrame;
    }
    // One change at 0.5 seconds and the notice 0.25 later, the same gap that turns the page on a
    // pack that is not the last.
    EXPECT_NEAR(noticeAt, 0.75f, 1.5f * kFrame);
    EXPECT_EQ(selector->getCurrentIndex(), last) << "the last pack does not turn the page";
    auto* notice = dynamic_cast<InfoPopUp*>(manager->getTopPopUp());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getTitleLabel()->getString(), LocManager::getInstance()->getText("title_congrats"));
    // The notice gets a second of frames before the tap, so that its button is in place to take
    // it.
    seconds(1.0f);
    tapAt(notice->getButtons()[0]);
    EXPECT_EQ(routesTaken, std::vector<std::string>{"menu 0 0"});
}

TEST_F(VenturePackPopUpTest, ABoxStartsItsPuzzleAndAnEpisodesBoxNeedsARunningBoard)
{
    setPuzzle(1, 3, 1, 1);
    data->slotSave[SaveKeys::lastPuzzlePack] = 1;
    // The skin is set beforehand to figura2, and after the tap it has to be the pack's: starting a
    // puzzle also applies the skin of its pack.
    LayoutMetrics::getInstance()->setCurrentSkin(SkinType::figura2, false);
    manager->pushPackSelect(true);
    seconds(1.0f);
    VenturePackPopUp* puzzles = currentPage(topSelector());
    // Position 5 ends the backwards middle row and holds index 3, the puzzle opened above; hence
    // the route "puzzle 1 3".
    tapAt(puzzles->getButtons()[5]);
    EXPECT_EQ(routesTaken, std::vector<std::string>{"puzzle 1 3"});
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), puzzles->getPackSkin());
    manager->popAllPopUps();
    seconds(1.0f);

    // An episode's levels open over the board that shows the pager (VentureSelectSceneTest);
    // with no board scene running, its box opens nothing.
    routesTaken.clear();
    setVenture(0, 2, 1, 1);
    manager->pushPackSelect(false);
    seconds(1.0f);
    VenturePackSelectPopUp* episodes = topSelector();
    tapAt(currentPage(episodes)->getButtons()[2]);
    EXPECT_EQ(manager->getTopPopUp(), episodes);
    EXPECT_TRUE(routesTaken.empty());
}

TEST_F(VenturePackPopUpTest, GameTypeOneIsTheGuidedLevelAndEveryOtherValueAScoreLimitLevel)
{
    // The value is compared as a number: 1 and 1.0 both lead to the guided level, while the string
    // "1" does not. Anything else, including negative values, gives a score-limit level, whose
    // route also carries the level's name.
    const struct {
        nlohmann::json gameType;
        const char* route;
    } cases[] = {{1, "guided 1 4"},           {0, "scoreLimit 1 4 x"},  {nullptr, "scoreLimit 1 4 x"},
                 {2, "scoreLimit 1 4 x"},     {-1, "scoreLimit 1 4 x"}, {"1", "scoreLimit 1 4 x"},
                 {1.0, "guided 1 4"}};
    for (const auto& c : cases) {
        nlohmann::json level = {{"name", "x"}};
        // The null row stands for a level with no "gameType" key at all, so the key is left out
        // and not stored as null.
        if (!c.gameType.is_null())
            level["gameType"] = c.gameType;
        routesTaken.clear();
        // Called without a page: starting a level needs just the episode, the level and its
        // object.
        VenturePackPopUp::startLevel(1, 4, level);
        EXPECT_EQ(routesTaken, std::vector<std::string>{c.route}) << c.gameType;
    }
}

TEST_F(VenturePackPopUpTest, APageIsDrawnWithItsRibbonBoxesAndConnectors)
{
    setPuzzle(0, 0, 1, 1);
    VenturePackPopUp* shown = page(0, true);
    engine::Vec2 offset;
    const auto frame = drawCentred(shown, &offset);
    const SkinType skin = shown->getPackSkin();
    const engine::Color3B background = getSkinBackgroundColor(skin);
    const engine::Color3B ribbon = mostContrastingTileColor(skin, background);
    auto pixel = [&frame, &offset](const engine::Vec2& at) {
        return frame.fromBottom(static_cast<int>(offset.x + at.x), static_cast<int>(offset.y + at.y));
    };
    // The ribbon left of the title, the panel below the grid, a connector's middle.
    const engine::Vec2 title = shown->getTitleLabel()->getPosition();
    // A point 4 from the left edge at the title's height, which shows that the ribbon runs out to
    // the side and is not just a box behind the words.
    EXPECT_TRUE(showsColour(pixel(engine::Vec2(4.0f, title.y)), ribbon, 6));
    EXPECT_TRUE(showsColour(pixel(engine::Vec2(shown->getContentSize().width / 2.0f, 6.0f)), background, 6));
    EXPECT_TRUE(showsColour(pixel(shown->getConnectors()[0]->getPosition()), getSkinForegroundColor(skin), 6));
    // An open box is drawn in its row's colour at its edge and filled with the background.
    const PuzzleSelectButton* first = shown->getButtons()[0];
    const engine::Vec2 centre = first->getPosition();
    EXPECT_TRUE(showsColour(pixel(centre), background, 20));
    const engine::Color3B boxColour = getSkinTileColor(skin, TileType::square);
    // The box's edge is searched for, not sampled at one spot: on a box 100 wide the points run
    // from 30 to 50 right of the centre in steps of 1, and one match is enough.
    bool edgeDrawn = false;
    for (float dx = 0.3f; dx <= 0.5f; dx += 0.01f)
        edgeDrawn = edgeDrawn || showsColour(pixel(centre + engine::Vec2(dx * first->getContentSize().width, 0.0f)),
                                             boxColour, 20);
    EXPECT_TRUE(edgeDrawn);
}

}  // namespace
}  // namespace tilvan::test
