/*
 * Follows a completed rank from its last clear through the celebration to the restart at the next
 * rank. completeTheRank() plays the clear, celebrate() steps frames until a pop-up appears and
 * notes the sounds on the way, and pages() finds the rank-up sequence among the pop-ups. The route
 * to a classic game is replaced by one that records its settings, so a restart can be read from
 * restarts without a new scene being built.
 */
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "game/app/AudioManager.h"
#include "game/popups/RankUpProgressPopUp.h"
#include "game/popups/RankUpSequencePopUp.h"
#include "game/scenes/SceneRoutes.h"
#include "tests/game/modes/classic/ClassicRunFixture.h"

namespace engine::test {
namespace {

class RankUpProbe : public RunProbe {
public:
    using ClassicGameScene::onRankUpSkinApplied;
};

class RankUpTest : public ClassicRunTest {
protected:
    void SetUp() override
    {
        // A skip in the base set-up only leaves that function, so it is checked here before the
        // routes are replaced.
        ClassicRunTest::SetUp();
        if (IsSkipped())
            return;
        // The route is filled in before the substitution is created from the table.
        routes.classicGame = [this](GameMode, const nlohmann::json& settings) {
            restarts.push_back(settings);
            return static_cast<Scene*>(nullptr);
        };
        substitution = std::make_unique<SceneRoutes::Substitution>(routes);
    }

    void TearDown() override
    {
        // The routes are restored before the base fixture is torn down. After a skipped set-up the
        // pointer is empty and reset() does nothing.
        substitution.reset();
        ClassicRunTest::TearDown();
    }

    // The last level of Bronze I completed with a cross; the rank's best lies that far above
    // the score the cross leaves.
    RankUpProbe* completeTheRank(int bestAboveScore)
    {
        RankUpProbe* board = makeScene<RankUpProbe>(GameMode::classic, rankSettings(Rank::BronzeI, true));
        board->realRankUp = true;
        open(board);
        // The first three tiles of the bottom row serve as the run, reported first as a cross
        // match and then as a clear.
        std::vector<ClearTile> run;
        for (int column = 0; column < 3; ++column)
            run.push_back({board->getTile(0, column), 0, column, 0});
        board->onMatched(TileType::cross, run, 0);
        board->onClearRuns({run}, 0, 0, true, 0, 0);
        // Set after the clear because the clear changes the score: 0 makes the best equal to the
        // final score, 10 leaves the score ten short of it.
        board->rankHighScore = board->getScore() + bestAboveScore;
        return board;
    }

    // The two counts are of frames in which the sound was heard. pagesSound is overwritten every
    // frame, so it tells only whether the pages' sound was heard in the last one, when the pop-ups
    // came up.
    struct Celebration {
        int cellClears = 0;
        int rings = 0;
        bool pagesSound = false;
    };

    // Frames until the rank-up pages are up, hearing the cell clears and the circle rings.
    static Celebration celebrate(RankUpProbe* board)
    {
        Celebration heard;
        AudioManager* audio = AudioManager::getInstance();
        // Gives up after 1500 frames, about 23 s, without failing; the callers check for the pages
        // themselves.
        for (int frame = 0; frame < 1500 && !board->popUps()->hasPopUps(); ++frame) {
            board->stepFrame(1.0f / 64.0f);
            heard.cellClears += audio->shouldSkipSound(125) ? 1 : 0;
            heard.rings += audio->shouldSkipSound(122) ? 1 : 0;
            heard.pagesSound = audio->shouldSkipSound(120);
        }
        return heard;
    }

    // Searches all the pop-ups because the progress pop-up lies on top of the sequence. Null if
    // there is none.
    static RankUpSequencePopUp* pages(RankUpProbe* board)
    {
        for (PopUp* popUp : board->popUps()->getPopUps())
            if (auto* sequence = dynamic_cast<RankUpSequencePopUp*>(popUp))
                return sequence;
        return nullptr;
    }

    SceneRoutes::Table routes;
    std::unique_ptr<SceneRoutes::Substitution> substitution;
    std::vector<nlohmann::json> restarts;
};

TEST_F(RankUpTest, TheBoardClearsCellByCellAndTheRankUpPagesTakeOver)
{
    RankUpProbe* board = completeTheRank(0);
    const Celebration heard = celebrate(board);
    ASSERT_TRUE(board->popUps()->hasPopUps());
    EXPECT_TRUE(board->rankUpInProgress);
    // One clear for each cell of the 4 by 4 board, each in a frame of its own.
    EXPECT_EQ(heard.cellClears, 16);
    EXPECT_EQ(heard.rings, RankData::getInstance()->levelsToClear);
    EXPECT_TRUE(heard.pagesSound);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(board->getTile(row, column)->isClearing()) << row << "," << column;
    EXPECT_NE(dynamic_cast<RankUpProgressPopUp*>(board->popUps()->getTopPopUp()), nullptr);
    ASSERT_NE(pages(board), nullptr);
    EXPECT_TRUE(restarts.empty());
    // The completed rank was kept before the celebration began.
    EXPECT_EQ(classicRun()[SaveKeys::score], board->getScore());
}

// An equal score counts as the rank's new best and earns its page.
TEST_F(RankUpTest, OnlyAScoreReachingTheRanksBestGetsItsPage)
{
    RankUpProbe* best = completeTheRank(0);
    celebrate(best);
    ASSERT_NE(pages(best), nullptr);
    // Keeps the count before the second scene is made, so the first board is not needed again.
    const std::size_t withBest = pages(best)->getPages().size();
    RankUpProbe* lower = completeTheRank(10);
    celebrate(lower);
    ASSERT_NE(pages(lower), nullptr);
    EXPECT_EQ(pages(lower)->getPages().size() + 1, withBest);
}

// Applying a skin pops the pages, which restarts at once at the next rank with the skin and
// keeps the undo history.
TEST_F(RankUpTest, LeavingThePagesStartsTheNextRankWithTheSkinChosen)
{
    RankUpProbe* board = completeTheRank(0);
    celebrate(board);
    // Takes off the progress pop-up, then allows it up to 120 frames to go, until only one pop-up
    // is left.
    board->popUps()->popPopUp();
    for (int frame = 0; frame < 120 && board->popUps()->getPopUps().size() > 1; ++frame)
        board->stepFrame(1.0f / 64.0f);
    ASSERT_EQ(board->popUps()->getPopUps().size(), 1u);
    // Set to true beforehand so that finding it false shows that the restart cleared it.
    BaseGameScene::_clearSnapshots = true;
    board->onRankUpSkinApplied(SkinType::tilvan3);
    // No frame is stepped after the skin is applied, so the restart must come from within that
    // call.
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0].value(SaveKeys::configRank, -1), valueOf(Rank::BronzeII));
    EXPECT_TRUE(restarts[0].value(SaveKeys::rankedUp, false));
    EXPECT_TRUE(restarts[0].value(SaveKeys::newGame, false));
    EXPECT_EQ(restarts[0].value(SaveKeys::changeToSkin, -1), static_cast<int>(SkinType::tilvan3));
    EXPECT_FALSE(BaseGameScene::_clearSnapshots);
    EXPECT_FALSE(board->rankUpInProgress);
    // The flag is static and outlives the scene, so it is not left false for the next test.
    BaseGameScene::_clearSnapshots = true;
}

} // namespace
} // namespace engine::test
