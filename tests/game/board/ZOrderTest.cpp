#include "game/board/ZOrder.h"

#include <gtest/gtest.h>

namespace {

// Saved layouts and the mode scenes place their own nodes between these, so the numbers hold.
TEST(ZOrder, LayersKeepTheirNumbers)
{
    const int expected[][2] = {{zOrder::tile, 5}, {zOrder::tileRowColDropShadow, 8}, {zOrder::tileDropShadow, 9},
        {zOrder::tileSelection, 10}, {zOrder::tilePopUnder, 11}, {zOrder::tilePop, 12}, {zOrder::rank, 1001},
        {zOrder::gamePrompt, 1100}, {zOrder::gameBanners, 1200}, {zOrder::snake, 1600},
        {zOrder::powerUpsTemp, 999999}};
    for (const auto& [value, wanted] : expected)
        EXPECT_EQ(value, wanted);
}

} // namespace
