/*
 * Checks the lookups that turn a rank into rewards: skins, level skins, announcement and
 * information pages, the starting power-up and the power-ups allowed. Ranks are written as plain
 * numbers where a test also wants values off the ladder, such as -1, 11 or 7, the gap between
 * GoldI at 6 and GoldII at 8. The lookups do not treat those values alike: some return nothing,
 * others answer as for the highest ranks.
 */
#include "game/data/RankRewards.h"

#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

namespace tilvan::test {
namespace {

using W = WhatsNew;

// Collects the kinds drawn for one rank. With four equally likely kinds, 200 draws miss one with a
// chance of about 4 * 0.75^200, so the set can be compared exactly.
std::set<PowerUpType> drawnKinds(Rank rank)
{
    std::set<PowerUpType> kinds;
    for (int i = 0; i < 200; ++i)
        kinds.insert(getRankPowerKind(rank));
    return kinds;
}

TEST(RankRewardsTest, SkinsComeWithTheFirstTiersRanks)
{
    // Position 0 belongs to rank 1, because rank 0 brings no skin.
    const SkinType expected[] = {SkinType::tilvan5, SkinType::tilvan3, SkinType::tilvan2,
                                 SkinType::figura3, SkinType::tilvan4, SkinType::figura4};
    for (std::int32_t rank = 1; rank <= 6; ++rank)
        EXPECT_EQ(getRankSkinRewards(rankOf(rank)), std::vector<SkinType>{expected[rank - 1]}) << rank;
    for (std::int32_t rank : {0, 7, 8, 9, 10, -1})
        EXPECT_TRUE(getRankSkinRewards(rankOf(rank)).empty()) << rank;

    for (std::int32_t rank : {-1, 0, 1, 2, 3, 4})
        EXPECT_TRUE(getRankLevelSkinRewards(rankOf(rank)).empty()) << rank;
    EXPECT_EQ(getRankLevelSkinRewards(Rank::SilverIII), (std::vector<LevelSkinReward>{{SkinType::figura2, 6}}));
    // From GoldI upwards the list stays the same, even for the gap at 7 and for 11, which lies
    // past Diamond.
    for (std::int32_t rank : {6, 7, 8, 10, 11})
        EXPECT_EQ(getRankLevelSkinRewards(rankOf(rank)),
                  (std::vector<LevelSkinReward>{{SkinType::figura2, 2}, {SkinType::figura1, 10}}))
            << rank;
}

TEST(RankRewardsTest, AnnouncementsAndInformationPages)
{
    const std::vector<WhatsNew> gold = getRankWhatsNew(Rank::GoldI);
    ASSERT_EQ(gold.size(), 4u);
    EXPECT_EQ(gold.front(), W::superPowers);
    EXPECT_EQ(gold.back(), W::levelUpTwoMoves);
    EXPECT_EQ(getRankWhatsNew(Rank::BronzeII), std::vector<WhatsNew>{W::fourthTile});
    EXPECT_EQ(getRankWhatsNew(Rank::SilverII), (std::vector<WhatsNew>{W::powerVSwap, W::powerHSwap, W::connectedTiles}));
    EXPECT_TRUE(getRankWhatsNew(Rank::BronzeI).empty());
    EXPECT_TRUE(getRankWhatsNew(Rank::Diamond).empty());

    // The page lists grow up to GoldI with 15 and are empty from there on, so 7 and 8 both give 0.
    const std::pair<std::int32_t, std::size_t> pages[] = {{6, 15}, {5, 11}, {0, 2}, {8, 0}, {7, 0}, {-1, 0}};
    for (const auto& [rank, count] : pages)
        EXPECT_EQ(getRankInfoItems(rankOf(rank)).size(), count) << rank;
    EXPECT_EQ(getRankInfoItems(Rank::BronzeI), (std::vector<WhatsNew>{W::threeTypes, W::threeMoves}));
    // Each page list holds the one below it, in the same order.
    for (std::int32_t rank = 2; rank <= 6; ++rank) {
        const auto lower = getRankInfoItems(rankOf(rank - 1));
        const auto upper = getRankInfoItems(rankOf(rank));
        // Walks the upper list once for all pages of the lower one. The search resumes where the
        // last page was found, so a page that is present but in an earlier place fails; after one
        // miss the position stays at the end and the remaining pages fail too.
        auto at = upper.begin();
        for (WhatsNew page : lower) {
            if (page == W::threeMoves)
                continue;  // Bronze III's move pages say "x moves" instead
            at = std::find(at, upper.end(), page);
            EXPECT_NE(at, upper.end()) << rank << " " << static_cast<int>(page);
        }
    }
}

TEST(RankRewardsTest, StartingPowerUpsAndGates)
{
    // A fixed seed makes std::rand give the same sequence in every run.
    std::srand(7);
    EXPECT_EQ(drawnKinds(Rank::SilverII), (std::set<PowerUpType>{PowerUpType::swapHorizontal, PowerUpType::swapVertical}));
    EXPECT_EQ(drawnKinds(Rank::BronzeIII), (std::set<PowerUpType>{PowerUpType::square, PowerUpType::triangle,
                                                                   PowerUpType::circle, PowerUpType::hexagon}));
    EXPECT_EQ(drawnKinds(Rank::GoldI), std::set<PowerUpType>{PowerUpType::none});
    // A rank with a single kind needs no sampling.
    EXPECT_EQ(getRankPowerKind(Rank::SilverI), PowerUpType::add);
    EXPECT_EQ(getRankPowerKind(Rank::SilverIII), PowerUpType::destroy);
    EXPECT_EQ(getRankPowerKind(rankOf(-3)), PowerUpType::none);

    // Each gate opens at the rank that hands the kind out as a starting power-up: add at SilverI,
    // the two swaps at SilverII, destroy at SilverIII. The rank just below is checked as well, to
    // pin the boundary.
    EXPECT_FALSE(isPowerUpAllowedAtRank(Rank::SilverII, PowerUpType::destroy));
    EXPECT_TRUE(isPowerUpAllowedAtRank(Rank::SilverIII, PowerUpType::destroy));
    EXPECT_FALSE(isPowerUpAllowedAtRank(Rank::BronzeIII, PowerUpType::add));
    EXPECT_TRUE(isPowerUpAllowedAtRank(Rank::SilverI, PowerUpType::add));
    EXPECT_FALSE(isPowerUpAllowedAtRank(Rank::SilverI, PowerUpType::swapVertical));
    EXPECT_TRUE(isPowerUpAllowedAtRank(Rank::SilverII, PowerUpType::swapHorizontal));
    // These kinds have no gate and pass even at the lowest rank.
    for (PowerUpType kind : {PowerUpType::square, PowerUpType::hexagon, PowerUpType::none, PowerUpType::swapAll})
        EXPECT_TRUE(isPowerUpAllowedAtRank(Rank::BronzeI, kind));
}

} // namespace
} // namespace tilvan::test
