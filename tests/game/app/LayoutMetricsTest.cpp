/*
 * Checks the sizes LayoutMetrics derives from the window, its answers for an empty window or no
 * columns, and when a chosen skin reaches the saver. The tests go through measure(), which sets
 * the director's window size and only then builds the instance, because the grid unit is taken at
 * construction. The instance and the saver are static and outlive a test, so both are cleared
 * after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "game/app/LayoutMetrics.h"

namespace {

class LayoutMetricsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        LayoutMetrics::destroyInstance();
        // The skin test's saver captures a local vector by reference; left in place, it would
        // refer to a dead vector in later tests.
        LayoutMetrics::setSkinSaver(nullptr);
    }

    // The window in pixels the metrics measure (the director's scale factor is 1 here).
    static LayoutMetrics* measure(float width, float height)
    {
        // An instance from an earlier call would keep its old grid unit, so it goes first;
        // pointers from that call must not be used afterwards.
        LayoutMetrics::destroyInstance();
        engine::Director::getInstance()->setWinSizeInPoints(engine::Size(width, height));
        return LayoutMetrics::getInstance();
    }
};

TEST_F(LayoutMetricsTest, ColumnTileAndGridFollowTheScreen)
{
    struct Row {
        float width, height, playable, unit, tile, grid;
    };
    // In each row the column is height / 2.1666667, the unit 1/160 of it, a tile of four columns
    // 34.5 units and their grid 140. For 2532 x 1170: 1170 / 2.1666667 = 540, 540 / 160 = 3.375,
    // 3.375 * 34.5 = 116.4375 and 3.375 * 140 = 472.5.
    const Row rows[] = {
        {1170, 2532, 1168.615f, 7.30385f, 251.983f, 1022.538f},
        {2048, 2732, 1260.923f, 7.88077f, 271.887f, 1103.308f},
        {2532, 1170, 540.0f, 3.375f, 116.4375f, 472.5f},
        {1080, 2340, 1080.0f, 6.75f, 232.875f, 945.0f},
    };
    for (const Row& row : rows) {
        LayoutMetrics* metrics = measure(row.width, row.height);
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        EXPECT_NEAR(metrics->getPlayableSize().width, row.playable, 1e-3);
        EXPECT_FLOAT_EQ(metrics->getPlayableSize().height, row.height);
        EXPECT_NEAR(metrics->gridUnit, row.unit, 1e-3);
        EXPECT_NEAR(metrics->getTileSize(4), row.tile, 1e-3);
        EXPECT_NEAR(metrics->getGridWidth(4), row.grid, 1e-3);
        EXPECT_NEAR(metrics->getUiUnit(), row.playable * 0.025f, 1e-3);
        EXPECT_NEAR(metrics->getFrameAspect(), row.height / row.width, 1e-6);
        for (int columns : {3, 4, 5, 6})
            EXPECT_FLOAT_EQ(metrics->getGridScale(columns), 1.0f);
    }
}

TEST_F(LayoutMetricsTest, NoColumnsOrNoWindowGiveZeroInsteadOfADivisionByZero)
{
    LayoutMetrics* metrics = measure(1170, 2532);
    EXPECT_EQ(metrics->getTileSize(0), 0.0f);
    EXPECT_EQ(metrics->getGridWidth(-1), 0.0f);
    metrics = measure(0, 0);
    EXPECT_EQ(metrics->gridUnit, 0.0f);
    EXPECT_EQ(metrics->getPlayableSize().width, 0.0f);
    EXPECT_EQ(metrics->getTileSize(4), 0.0f);
    EXPECT_EQ(metrics->getGridScale(4), 0.0f);
    EXPECT_EQ(metrics->getFrameAspect(), 0.0f);
}

// The unit is fixed when the metrics are built; the column follows the window until the
// shell rebuilds them.
TEST_F(LayoutMetricsTest, UnitIsFixedAtConstructionAndTheBranchByTheStoredScreen)
{
    LayoutMetrics* metrics = measure(1170, 2532);
    // Half the window in both directions: the column shrinks to about 584.3, while the unit keeps
    // the value taken at a height of 2532.
    engine::Director::getInstance()->setWinSizeInPoints(engine::Size(585, 1266));
    EXPECT_NEAR(metrics->gridUnit, 7.30385f, 1e-3);
    EXPECT_NEAR(metrics->getPlayableSize().width, 1266 / 2.1666667f, 1e-3);
}

TEST_F(LayoutMetricsTest, ChosenSkinIsSavedEveryTimeAndStampedOnlyOnAChange)
{
    std::vector<std::string> saved;
    LayoutMetrics::setSkinSaver([&saved](const std::string& id, bool changed) {
        saved.push_back(id + (changed ? " changed" : ""));
    });
    LayoutMetrics* metrics = measure(1170, 2532);
    EXPECT_EQ(metrics->getCurrentSkin(), SkinType::tilvan1);
    metrics->setCurrentSkin(SkinType::tilvan1, true);
    metrics->setCurrentSkin(SkinType::figura3, true);
    metrics->setCurrentSkin(SkinType::figura3, true);
    metrics->setCurrentSkin(SkinType::tilvan8, false);
    EXPECT_EQ(metrics->getCurrentSkin(), SkinType::tilvan8);
    // Setting tilvan1 over tilvan1 is saved without the change flag, the first figura3 with it and
    // the second without. tilvan8 is set with false, so it becomes current but does not reach the
    // saver.
    EXPECT_EQ(saved, (std::vector<std::string>{"tilvan1", "figura3 changed", "figura3"}));
    // A rebuilt instance (after a turn of the screen) starts from the first skin again.
    metrics = measure(2532, 1170);
    EXPECT_EQ(metrics->getCurrentSkin(), SkinType::tilvan1);
}

} // namespace
