// The tempo board's hooks: what refills an emptied cell, a broken tile, the tempo menu, the
// music's filter under pop-ups, and the heart sheet on leaving.
#include <gtest/gtest.h>

#include <array>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/content/SpriteFrameCache.h"
#include "engine/core/Director.h"
#include "game/app/LocManager.h"
#include "game/ui/MenuPopUp.h"
#include "game/ui/RoundedButton.h"
#include "tests/game/modes/tempo/TempoEndFixture.h"

namespace tilvan::test {
namespace {

// Draws for the cell (0, 0) with the other tiles of its row and column as given; no two
// neighbours along a line match, so no type is left out for completing a run.
std::array<int, 5> drawTypeCounts(TempoEndProbe* run, const std::array<TileType, 3>& row,
    const std::array<TileType, 3>& column, int draws)
{
    // Slot i of each array lands i + 1 cells away, so row[0] and column[0] are the direct
    // neighbours of the cell (0, 0), which itself is not set.
    for (int i = 0; i < 3; ++i) {
        run->setType(0, i + 1, row[static_cast<std::size_t>(i)]);
        run->setType(i + 1, 0, column[static_cast<std::size_t>(i)]);
    }
    // Counts are indexed by the number of the drawn type. With four types in play the fifth slot
    // catches a type from outside the set, and a type above 4 would run past the array.
    std::array<int, 5> counts{};
    for (int i = 0; i < draws; ++i) {
        const TileType type = run->chooseTempoTile(ClearTile{nullptr, 0, 0, 0}).type;
        ++counts[static_cast<std::size_t>(type)];
    }
    return counts;
}

TEST_F(TempoEndTest, NewTileTypesFavourWhatTheLinesShowLeast)
{
    using T = TileType;
    TempoEndProbe* run = open(TempoMode::zen);
    ASSERT_NE(run, nullptr);
    // The expected shares below hold for four types only.
    ASSERT_EQ(run->numberOfTypes(), 4);
    // Square and triangle three times each: weights 1, 1, 4, 4.
    constexpr int kDraws = 5000;
    std::array<int, 5> counts = drawTypeCounts(run, {T::square, T::triangle, T::square},
        {T::triangle, T::square, T::triangle}, kDraws);
    EXPECT_EQ(counts[4], 0);
    // A type's weight is four less the times it shows in the two lines: 4 - 3 = 1 for square and
    // triangle, 4 - 0 = 4 for the other two, ten in total. That makes about 500 squares and 2000
    // of each absent type in 5000 draws, a ratio of 4 and a share of 0.4. The margins are about
    // four standard deviations, so chance seldom breaks them.
    EXPECT_NEAR(counts[2] / static_cast<double>(counts[0]), 4.0, 0.8);
    EXPECT_NEAR(counts[3] / static_cast<double>(counts[1]), 4.0, 0.8);
    EXPECT_NEAR(counts[2] / static_cast<double>(kDraws), 0.4, 0.03);

    // Square four times: never.
    counts = drawTypeCounts(run, {T::square, T::triangle, T::square}, {T::square, T::triangle, T::square}, 2000);
    // Two squares in each line give 4 - 4 = 0. The triangle shows twice and keeps weight 2 of 10,
    // about 400 of the 2000 draws.
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 0);
}

// With every type in play left out or seen four times there is nothing to draw: the first type
// not in play comes.
TEST_F(TempoEndTest, EmptyBagGivesTheNextTypeNotInPlay)
{
    using T = TileType;
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    // With just square and triangle in play, the two runs laid below rule out both, and the next
    // type by number is the circle.
    run->setNumberOfTypes(2);
    // Two squares to the right complete a run along the row, two triangles above one along
    // the column.
    drawTypeCounts(run, {T::square, T::square, T::triangle}, {T::triangle, T::triangle, T::triangle}, 0);
    // The call above asks for zero draws: it only lays the tiles. Repeating the choice shows that
    // the answer is fixed and not a lucky draw.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(run->chooseTempoTile(ClearTile{nullptr, 0, 0, 0}).type, T::circle);
}

TEST_F(TempoEndTest, SpecialTileBatchesByTrackModeAndLevel)
{
    // The ranges describe a whole batch as it is filled, before a draw has taken an entry from it.
    // In the queue 0 stands for a plain tile and specialKind for the special one; a row whose
    // maxima are both 0 expects no batch.
    struct Case {
        TempoTrackType track;
        TempoMode mode;
        int level;
        int plainMin;
        int plainMax;
        int specialKind;
        int specialMin;
        int specialMax;
    };
    const Case cases[] = {
        {TempoTrackType::vesk3, TempoMode::infinite, 3, 28, 36, 3, 1, 1},
        {TempoTrackType::vesk3, TempoMode::infinite, 0, 0, 0, 3, 0, 0},
        {TempoTrackType::vesk3, TempoMode::infinite, 1, 0, 0, 3, 0, 0},
        {TempoTrackType::vesk3, TempoMode::infinite, 8, 25, 32, 3, 2, 2},
        {TempoTrackType::vesk3, TempoMode::zen, 0, 0, 0, 3, 0, 0},
        {TempoTrackType::vesk3, TempoMode::zen, 2, 32, 42, 3, 2, 3},
        {TempoTrackType::quillon1, TempoMode::infinite, 0, 59, 80, 1, 0, 3},
        {TempoTrackType::quillon1, TempoMode::finite, 3, 0, 0, 1, 0, 0},
        {TempoTrackType::quillon1, TempoMode::zen, 3, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(getTrackInfo(c.track).key + " mode " + std::to_string(static_cast<int>(c.mode)) + " level "
            + std::to_string(c.level));
        TempoEndProbe* run = open(c.mode, c.track);
        ASSERT_NE(run, nullptr);
        // The ranges leave the batch size open, so one batch would say little about the limits.
        for (int batch = 0; batch < 20; ++batch) {
            // The empty queue makes the next draw fill a new batch, and the level has to be set
            // before that draw because the batch size depends on it.
            run->setSpecialTileQueue({});
            run->setLevel(c.level, 0.0f);
            run->chooseTempoTile(ClearTile{nullptr, 0, 0, 0});
            // The draw took one entry from the back of the batch.
            const std::vector<int>& queue = run->getSpecialTileQueue();
            const int plain = static_cast<int>(std::count(queue.begin(), queue.end(), 0));
            const int special = static_cast<int>(std::count(queue.begin(), queue.end(), c.specialKind));
            const int total = static_cast<int>(queue.size());
            // No third value may turn up in the queue.
            EXPECT_EQ(plain + special, total);
            // Without a batch nothing was taken either, so the + 1 below would wrongly count one
            // entry against a maximum of 0.
            if (c.plainMax == 0 && c.specialMax == 0) {
                EXPECT_EQ(total, 0);
                continue;
            }
            // Adding one restores the drawn entry. In the first case a batch holds 28 + 1 to 36 +
            // 1 entries, so 28 to 36 are left in the queue.
            EXPECT_GE(total + 1, c.plainMin + c.specialMin);
            EXPECT_LE(total + 1, c.plainMax + c.specialMax);
            // Only the upper limit is checked for the special tiles, since the drawn entry may
            // have been one of them.
            EXPECT_LE(special, c.specialMax);
        }
    }
}

TEST_F(TempoEndTest, MysteryTileBreaksLaterBelowTheTopRow)
{
    TempoEndProbe* run = open(TempoMode::infinite, TempoTrackType::vesk3);
    ASSERT_NE(run, nullptr);
    for (int row : {3, 2, 0}) {
        SCOPED_TRACE(row);
        // Each tile made uses up an entry, so the queue is set anew for each row. The value 3 is
        // the special kind of this track and yields the mystery tile.
        run->setSpecialTileQueue({3});
        ArtifactTile* tile = run->createTileForCell(ClearTile{nullptr, row, 2, 1});
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->getType(), TileType::mystery);
        // Row 3 is the top row: a tile made there starts with one cover, one made further down
        // with two.
        EXPECT_EQ(tile->getCoverCount(), row == 3 ? 1 : 2);
    }
    run->setSpecialTileQueue({0});
    ArtifactTile* plain = run->createTileForCell(ClearTile{nullptr, 1, 1, 1});
    ASSERT_NE(plain, nullptr);
    // The bound also admits the type numbered numberOfTypes(), the one that comes when the bag is
    // empty.
    EXPECT_LT(static_cast<int>(plain->getType()), run->numberOfTypes() + 1);
}

TEST_F(TempoEndTest, BrokenTileTakesAQuarterOffTheZone)
{
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    Timer& tempo = run->tempoTimer();
    const float zone = tempo.duration;
    // From half the zone, two breaks of a quarter each lead to 0.25 and then exactly to 0.
    tempo.elapsed = 0.5f * zone;
    ASSERT_EQ(TimeAttackGameScene::scoreGain({1}, 0, 0), 3);
    // Read before the first break, since both expected scores below use this speed.
    const int speed = run->getLevelQueue().front().speed;
    run->onTileBroken(1, 1);
    EXPECT_FLOAT_EQ(tempo.elapsed, 0.25f * zone);
    // The broken cell scores as a run of one, three points, under the chain and speed factors.
    EXPECT_EQ(run->getScore(), TimeAttackGameScene::scoreGain({1}, 0, speed));
    EXPECT_FLOAT_EQ(run->moveSlow().duration, 0.5f);
    EXPECT_FALSE(run->moveSlow().isDone());
    run->onTileBroken(1, 1);
    EXPECT_FLOAT_EQ(tempo.elapsed, 0.0f);
    // A second break while the slowdown still runs lengthens it from 0.5 to 1 second and starts it
    // again from zero.
    EXPECT_FLOAT_EQ(run->moveSlow().duration, 1.0f);
    EXPECT_FLOAT_EQ(run->moveSlow().elapsed, 0.0f);
    // The second break counts as the next link of the chain, so its gain is worked out with chain
    // 1 and added to the first.
    EXPECT_EQ(run->getScore(), TimeAttackGameScene::scoreGain({1}, 0, speed) + TimeAttackGameScene::scoreGain({1}, 1, speed));
}

TEST_F(TempoEndTest, TempoMenuOffersRestartUntilSixteenPoints)
{
    const LocManager* loc = LocManager::getInstance();
    // The scores 15 and 16 sit on either side of the switch. Only the first row of the menu
    // depends on the score.
    for (const auto& [score, key] : {std::pair{0, "menu_restart"}, std::pair{15, "menu_restart"},
             std::pair{16, "menu_endRun"}, std::pair{400, "menu_endRun"}}) {
        SCOPED_TRACE(score);
        TempoEndProbe* run = open(TempoMode::infinite);
        ASSERT_NE(run, nullptr);
        run->setScore(score);
        run->cornerPressed();
        const std::vector<MenuPopUp*> menus = popUpsOf<MenuPopUp>(run);
        ASSERT_EQ(menus.size(), 1u);
        std::vector<std::string> rows;
        for (RoundedButton* button : menus.front()->getButtons())
            rows.push_back(button->getLabel()->getString());
        const std::vector<std::string> expected = {loc->getText(key, ""), loc->getText("menu_tracks", ""),
            loc->getText("menu_options", ""), loc->getText("menu_home", "")};
        EXPECT_EQ(rows, expected);
        run->cornerPressed();
        EXPECT_EQ(popUpsOf<MenuPopUp>(run).size(), 1u) << "nothing while a pop-up is open";
    }
}

TEST_F(TempoEndTest, PopUpsFilterTheMusicUnlessTheRunEnded)
{
    TempoEndProbe* run = open(TempoMode::infinite);
    ASSERT_NE(run, nullptr);
    run->onPopUpStateChanged(true);
    EXPECT_FLOAT_EQ(run->filterTarget(), 75.0f);
    EXPECT_FLOAT_EQ(run->filterTimer().duration, 1.0f);
    EXPECT_FALSE(run->filterTimer().isDone());
    run->onPopUpStateChanged(false);
    EXPECT_FLOAT_EQ(run->filterTarget(), 0.0f);

    // The filter has to be up again before the run ends; only then does closing the pop-up show
    // that the target of 75 is kept.
    run->onPopUpStateChanged(true);
    ASSERT_TRUE(run->showGameOverOverlay());
    run->onPopUpStateChanged(false);
    EXPECT_FLOAT_EQ(run->filterTarget(), 75.0f) << "an ended run keeps the music filtered";
}

TEST_F(TempoEndTest, TheHeartSheetLeavesWithTheLastRunThatShowsIt)
{
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // A frame found by its name stands for the whole sheet being loaded.
    auto hearts = [frames] { return frames->getSpriteFrameByName("tempo-heart-outline.png") != nullptr; };
    // Objects held by nothing but the autorelease pool go when it is cleared, so each step drains
    // the pool before it looks for the sheet.
    auto drainPool = [] { engine::PoolManager::getInstance()->getCurrentPool()->clear(); };
    ASSERT_NE(open(TempoMode::infinite), nullptr);
    drainPool();
    ASSERT_TRUE(hearts());

    // A restart builds the next run before this one goes: the sheet stays for it.
    engine::Scene* next = TimeAttackGameScene::createScene(TempoMode::infinite, TempoTrackType::vesk1);
    // Nothing else holds the new scene, so without this retain the drain below would destroy it
    // together with the old run. The release further down balances it.
    next->retain();
    scene->removeAllChildren();
    drainPool();
    EXPECT_TRUE(hearts());

    // Leaving the last run drops it.
    next->release();
    drainPool();
    EXPECT_FALSE(hearts());
}

} // namespace
} // namespace tilvan::test
