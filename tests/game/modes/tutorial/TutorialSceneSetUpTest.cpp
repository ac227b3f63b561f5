/*
 * Checks how the tutorial scene builds itself and when its steps may begin. A test makes a probe
 * at a chosen step through the fixture, then either reads the state left by construction or runs
 * frames until the opening drop ends and a step is recorded as begun. Skin and texts are put in
 * place before the scene is made, since the scene is judged on what it took from them. Tests that
 * jump to another step set the step index, call startStep and, where the begin itself matters,
 * raise the step request by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/ui/RichText.h"
#include "game/app/LayoutMetrics.h"
#include "game/board/BoardFileReader.h"
#include "game/app/LocManager.h"
#include "game/modes/tutorial/TutorialSceneP.h"
#include "game/popups/LanguageSelectPopUp.h"
#include "game/scenes/Snake.h"
#include "game/ui/FillUpBarNode.h"
#include "game/visual/SkinPalette.h"
#include "tests/game/modes/tutorial/TutorialFixture.h"

namespace engine::test {
namespace {

class TutorialSetUpTest : public TutorialTest {};

TEST_F(TutorialSetUpTest, InitConfiguresThreeTypesNoRunsOfFourAndFiveSteps)
{
    TutorialProbe* tutorial = make(1);
    const nlohmann::json& config = tutorial->getConfig();
    // The whole object is compared, so an added or missing key fails here just as a changed value
    // does.
    EXPECT_EQ(config, nlohmann::json({{"numberOfTypes", 3}, {"startingMoveNumber", 3}, {"fourInARowEnabled", false}}));
    ASSERT_EQ(tutorial->getSteps().size(), 5u);
    // Entry 0 has a board name of its own and the four guided entries share one. A shared name
    // does not mean a fresh read: starting step 2 after step 1 leaves the cells as they were.
    const char* boards[] = {"tut1.tilvan", "tut2.tilvan", "tut2.tilvan", "tut2.tilvan", "tut2.tilvan"};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(tutorial->getSteps()[i].boardFile, boards[i]) << i;
    EXPECT_TRUE(tutorial->getSteps()[0].text.empty());
    EXPECT_FLOAT_EQ(tutorial->_promptHeightFactor, 6.5f);
    EXPECT_EQ(tutorial->getPowerUpSlots().goal, TutorialSceneP::kNoPowerUpCharge);
}

TEST_F(TutorialSetUpTest, TheSkinChoosesAccentBackdropAndPromptColours)
{
    struct Case {
        SkinType skin;
        int accentType;
        int backdropType;
        bool whitePrompt;
    };
    // Expected values differ by skin: tilvan5 moves the accent to type 3 and whitens the prompt,
    // tilvan3 moves the backdrop to type 3, and tilvan1 and figura2 agree on both types. Where the
    // prompt is not white it takes the skin's own background colour.
    const Case cases[] = {
        {SkinType::tilvan5, 3, 2, true},
        {SkinType::tilvan3, 0, 3, false},
        {SkinType::tilvan1, 0, 2, false},
        {SkinType::figura2, 0, 2, false},
    };
    for (const Case& c : cases) {
        // The skin must be current before make, because the colours are read from the new scene
        // with no frame run in between.
        LayoutMetrics::getInstance()->setCurrentSkin(c.skin, false);
        TutorialProbe* tutorial = make(1);
        EXPECT_EQ(tutorial->accentTileTypeA, c.accentType) << static_cast<int>(c.skin);
        EXPECT_EQ(tutorial->backdropTileType, c.backdropType) << static_cast<int>(c.skin);
        EXPECT_EQ(tutorial->accentColourA, getSkinTileColor(c.skin, static_cast<TileType>(c.accentType)));
        const Color3B prompt = c.whitePrompt ? Color3B::WHITE : getSkinBackgroundColor(c.skin);
        EXPECT_EQ(tutorial->_promptColour, prompt) << static_cast<int>(c.skin);
    }
}

TEST_F(TutorialSetUpTest, TheLogoMarkerAnywhereInTheWelcomeTextPutsTheLogoFirst)
{
    struct Case {
        std::string text;
        bool logoFirst;
    };
    // The marker counts at the start, in the middle or at the end of the text, but it must be
    // whole: a cut-off tail or a lacking opening bracket leaves the logo in its usual place.
    const Case cases[] = {
        {"[logoFirst]welcome to", true},
        {"welcome to [logoFirst] the game", true},
        {"welcome[logoFirst]", true},
        {"[logoFirs", false},
        {"[logoFirs welcome to tilvan", false},
        {"logoFirst]", false},
        {"", false},
    };
    for (const Case& c : cases) {
        useTexts({{"tut_0_welcomeTo", c.text}});
        EXPECT_EQ(make(1)->isLogoFirst(), c.logoFirst) << c.text;
    }
}

TEST_F(TutorialSetUpTest, InstructionsTurnTheirHighlightsIntoTheAccentColour)
{
    // The number in each key matches the index of the step whose text it fills, so the first text
    // is looked for in entry 1 and the second in entry 2.
    useTexts({{"tut_1_match3", "plain words"}, {"tut_2_clearLockedTile", "a <c>one</c> and a <c>two</c>"}});
    TutorialProbe* tutorial = make(1);
    EXPECT_EQ(tutorial->getSteps()[1].text, "plain words");
    const std::string marked = tutorial->getSteps()[2].text;
    // The expected opening tag comes from the scene's own wrapper: a lone x is wrapped and
    // whatever stands before the first x is the tag. This keeps the markup's format out of the
    // test, but relies on the tag itself holding no x.
    const std::string wrapped = BaseGameScene::wrapInFontColor("<c>x</c>", tutorial->accentColourA);
    const std::string open = wrapped.substr(0, wrapped.find('x'));
    // Guards the count below: if the wrapper handed its input back unchanged, the tag would be the
    // raw highlight mark and two would be found with no colour applied.
    EXPECT_NE(open, "<c>");
    std::size_t opens = 0;
    for (std::size_t at = marked.find(open); at != std::string::npos; at = marked.find(open, at + 1))
        ++opens;
    EXPECT_EQ(opens, 2u) << marked;
    EXPECT_EQ(marked.find("<c>"), std::string::npos);
}

TEST_F(TutorialSetUpTest, ASceneMadeForTheIntroWithoutItsSleepingSnakeStartsAtTheFirstGuidedStep)
{
    // Has to exist before make, so that the scene asked for the intro at step 0 is built with this
    // image blanked; it then reports step 1 instead.
    BlankResources blank(dir / "blank", {"snake/snake-intro-sleep-000.png"});
    TutorialProbe* tutorial = make(0);
    EXPECT_EQ(tutorial->getStepIndex(), 1);
    ASSERT_NE(tutorial->getProgressBar(), nullptr);
    BoardCellGrid expected{};
    for (auto& row : expected)
        row.fill(BoardCell{});
    BoardFileReader::loadPuzzleCells(FileUtils::getInstance()->fullPathForFilename("tutorial/tut2.tilvan"), expected);
    // The file alone does not give the expected grid: special is set to 1 in each cell whatever
    // was read, and the cells are compared whole.
    for (auto& row : expected)
        for (BoardCell& cell : row)
            cell.special = 1;
    EXPECT_EQ(tutorial->getStepBoardCells(), expected);
}

TEST_F(TutorialSetUpTest, StepOneFramesTheGridReadsItsBoardAndKeepsUndoOff)
{
    TutorialProbe* tutorial = make(1);
    EXPECT_TRUE(tutorial->_undoSuppressed);
    ASSERT_NE(tutorial->_gridBorder, nullptr);
    // The border's bars enclose the whole grid.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (Node* bar : tutorial->_gridBorder->getChildren()) {
        const Rect box = bar->getBoundingBox();
        left = std::min(left, box.getMinX());
        right = std::max(right, box.getMaxX());
        bottom = std::min(bottom, box.getMinY());
        top = std::max(top, box.getMaxY());
    }
    // The bars' boxes are in the border node's own coordinates, so their union is compared with
    // the grid by size and not by position.
    EXPECT_GE(top - bottom, tutorial->_gridRect.size.height);
    EXPECT_GE(right - left, tutorial->_gridRect.size.width);
    ASSERT_NE(tutorial->getProgressBar(), nullptr);
    EXPECT_NEAR(tutorial->getProgressBar()->getPosition().x,
        tutorial->_gridRect.origin.x + tutorial->_gridRect.size.width / 2, 0.01f);
    // The opening drop of the placeholders ends, and the board's differences come in.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady && tutorial->_refillQueue.empty(); }));
    // An empty refill queue is not yet a settled board; the extra frames let the differences land
    // before the types are read.
    frames(tutorial, 40);
    // Row 0 is the bottom row. Its 1 at column 2 is the triangle and its 0 at column 3 the square,
    // which the drawing test below looks for at the same cells.
    const std::vector<std::vector<int>> board = types(tutorial);
    EXPECT_EQ(board[0], (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(board[1], (std::vector<int>{5, 2, 1, 5}));
    EXPECT_EQ(board[2], (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(tutorial->lastBegunStep, 1);
}

// Drawn, the full board of step 1 shows its tiles, and the screen around it wears the backdrop.
TEST_F(TutorialSetUpTest, StepOneShowsTheBoardInsideTheBackdrop)
{
    TutorialProbe* tutorial = make(1);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady && tutorial->_refillQueue.empty(); }));
    frames(tutorial, 40);
    const Frame frame = draw({scene});
    const SkinType skin = LayoutMetrics::getInstance()->getCurrentSkin();
    const Color3B backdrop = getSkinTileColor(skin, static_cast<TileType>(tutorial->backdropTileType));
    const Vec2 o = tutorial->_gridOrigin;
    const float g = tutorial->_gridRect.size.width;
    const float t = tutorial->_tileSize;
    // The backdrop points lie halfway between the grid and the screen's side, the right one
    // mirroring the left across a width of 750. The tile points lie off the cell's middle: with
    // tiles of 100, the triangle's is 220 right and 25 up from the grid's corner, inside column 2
    // of row 0.
    const struct {
        const char* what;
        Vec2 at;
        Color3B colour;
    } cases[]{
        {"left of the grid", Vec2(o.x / 2, o.y + g / 2), backdrop},
        {"right of the grid", Vec2(750 - o.x / 2, o.y + g / 2), backdrop},
        {"the triangle at row 0, column 2", tutorial->_gridRect.origin + Vec2(2.2f * t, 0.25f * t),
            getSkinTileColor(skin, TileType::triangle)},
        {"the square at row 0, column 3", tutorial->_gridRect.origin + Vec2(3.2f * t, 0.25f * t),
            getSkinTileColor(skin, TileType::square)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(showsColour(frame.fromBottom(static_cast<int>(c.at.x), static_cast<int>(c.at.y)), c.colour))
            << c.what;
}

TEST_F(TutorialSetUpTest, StepTwoReadsNoBoardAllowsUndoAndKeepsTheBar)
{
    TutorialProbe* tutorial = make(1);
    FillUpBarNode* bar = tutorial->getProgressBar();
    // A copy taken while step 1 stands, so the comparison at the end is with the earlier cells and
    // not with the scene's current ones.
    const BoardCellGrid cells = tutorial->getStepBoardCells();
    tutorial->stepIndex = 2;
    tutorial->startStep(2);
    // Step 1 leaves undo suppressed, so a false here is the work of startStep.
    EXPECT_FALSE(tutorial->_undoSuppressed);
    EXPECT_EQ(tutorial->getProgressBar(), bar);
    EXPECT_EQ(tutorial->getStepBoardCells(), cells);
}

TEST_F(TutorialSetUpTest, ASceneRebuiltMidwayDealsSixteenHiddenTiles)
{
    TutorialProbe* tutorial = make(3);
    EXPECT_EQ(tutorial->getStepIndex(), 3);
    // One tile for each cell of the four by four board, read before any frame can take tiles from
    // the queue.
    ASSERT_EQ(tutorial->_openingDropQueue.size(), 16u);
    for (ArtifactTile* tile : tutorial->_openingDropQueue) {
        EXPECT_FALSE(tile->isVisible());
        // Three types are in play, numbered 0 to 2.
        EXPECT_LE(static_cast<int>(tile->getTypeOnSide(0)), 2);
        EXPECT_EQ(tile->getState().specialType, 1);
    }
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady; }));
    EXPECT_EQ(tutorial->lastBegunStep, 3);
    // Step 3 begins with its locked tile at (2, 2).
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->_tileRewrites.empty(); }));
    EXPECT_EQ(tutorial->getTile(2, 2)->getBlockedDirection(), MoveDirection::row);
}

TEST_F(TutorialSetUpTest, AStepBeginsOnlyOnceTheMascotIsHiddenAndTheBoardIsIdle)
{
    TutorialProbe* tutorial = make(1);
    // The end of the opening drop begins the step and calls the mascot in.
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady && tutorial->getSnake() != nullptr; }));
    EXPECT_EQ(tutorial->lastBegunStep, 1);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->getSnake()->getState() == Snake::kIdle; }));
    tutorial->stepIndex = 2;
    tutorial->startStep(2);
    tutorial->stepRequest = true;
    // One frame with the request raised: the mascot is idle on screen, not hidden, so the step
    // must stay unbegun.
    frameWithActions(tutorial);
    EXPECT_EQ(tutorial->lastBegunStep, 1) << "the mascot is out";
    tutorial->getSnake()->slideOutToTop();
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 2; }));
    // A pending removal holds a step back as well.
    tutorial->stepIndex = 3;
    tutorial->startStep(3);
    tutorial->stepRequest = true;
    tutorial->getSnake()->slideOutToTop();
    // Queued before the mascot has gone. Added later, it could miss the frame in which the mascot
    // hides and the step becomes free to begin.
    tutorial->_refillQueue.push_back(ClearTile{tutorial->getTile(0, 0), 0, 0, 0});
    // Runs until the mascot is hidden, which leaves the queued removal as what holds step 3 back;
    // the limit keeps a mascot that never hides from hanging the test.
    for (int frame = 0; frame < 600 && tutorial->getSnake()->getState() != Snake::kHidden; ++frame)
        frameWithActions(tutorial);
    EXPECT_EQ(tutorial->lastBegunStep, 2);
}

TEST_F(TutorialSetUpTest, AClearedBoardEndsTheGuidedStepsButNotTheIntro)
{
    for (int step : {1, 2, 3, 4}) {
        TutorialProbe* tutorial = make(step);
        ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->boardReady; }));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                tutorial->placeTile(ArtifactTile::create(SkinType::tilvan1, TileType::empty, TileType::none, -1, 1,
                                        Size(100, 100), 3, MoveDirection::none, 5, 5),
                    row, column, false);
        // Lowered first, so that a raised request afterwards can only come from the call below.
        tutorial->stepRequest = false;
        tutorial->onFillNewTilesComplete();
        // Steps 1 to 3 move on by one, while step 4 is the last and stays at 4, yet it too raises
        // the request.
        EXPECT_EQ(tutorial->getStepIndex(), std::min(step + 1, 4)) << step;
        EXPECT_TRUE(tutorial->stepRequest) << step;
    }
    // Made at step 1 and then set back to 0, so the intro's index meets a board that can be filled
    // with empty tiles.
    TutorialProbe* intro = make(1);
    intro->stepIndex = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            intro->placeTile(ArtifactTile::create(SkinType::tilvan1, TileType::empty, TileType::none, -1, 1,
                                 Size(100, 100), 3, MoveDirection::none, 5, 5),
                row, column, false);
    intro->onFillNewTilesComplete();
    EXPECT_EQ(intro->getStepIndex(), 0);
}

TEST_F(TutorialSetUpTest, AWindowResizeKeepsTheRunningStep)
{
    TutorialProbe* tutorial = make(2);
    ASSERT_TRUE(runUntil(tutorial, [&] { return tutorial->lastBegunStep == 2; }));
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("changedOrientation");
    // Gives a rebuild put off to a later frame the chance to show itself before the calls are
    // checked.
    frames(tutorial, 10);
    EXPECT_TRUE(tutorialCalls.empty()) << "no rebuild";
    EXPECT_EQ(tutorial->getStepIndex(), 2);
    EXPECT_EQ(tutorial->lastBegunStep, 2);
}

// The language switch finds the running tutorial among the running scene's children and makes
// it again at the step it was created with, not at the step it has reached since.
TEST_F(TutorialSetUpTest, ALanguageChangeMakesTheTutorialAgainAtItsVariant)
{
    TutorialProbe* tutorial = make(2);
    // Moves the reached step away from the one the scene was made with; were the two equal, the
    // recorded call could not tell which was used.
    tutorial->stepIndex = 3;
    Director* director = Director::getInstance();
    director->setRunningScene(scene);
    LanguageSelectPopUp::selectLanguage("de");
    // Takes the scene back from the director, so that later tests do not find it running.
    director->setRunningScene(nullptr);
    EXPECT_EQ(tutorialCalls, std::vector<int>{2});
    EXPECT_EQ(menuCalls, 0) << "only without a tutorial does the menu come back";
    EXPECT_EQ(LocManager::getInstance()->getLanguage(), "de");
}

} // namespace
} // namespace engine::test
