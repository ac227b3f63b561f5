/*
 * Answers what a rank brings: skins, features to announce, information pages, a starting power-up
 * and the power-ups allowed. Each function holds its own table, and no code ties them together, so
 * moving a feature to another rank means changing each table that mentions it. Ranks a switch or
 * list does not cover get an empty result or no power, while the numeric comparisons also take in
 * numbers off the ladder.
 */
#include "game/data/RankRewards.h"

#include <cstdlib>

namespace {

using W = WhatsNew;

// The information pages of each rank of the first tier; each list is the one below it with the
// new features in their place, board features first and powers after.
const std::vector<std::vector<WhatsNew>>& infoPages()
{
    static const std::vector<std::vector<WhatsNew>> pages = {
        {W::threeTypes, W::threeMoves},
        {W::fourTypes, W::threeMoves},
        {W::fourTypes, W::xMoves, W::fourInARow, W::powers},
        {W::fourTypes, W::xMoves, W::fourInARow, W::splitTile, W::powers, W::powerAdd},
        {W::fourTypes, W::xMoves, W::fourInARow, W::splitTile, W::connectedTiles, W::powers, W::powerAdd,
         W::powerVSwap, W::powerHSwap},
        {W::fourTypes, W::xMoves, W::fourInARow, W::splitTile, W::connectedTiles, W::mysteryTiles, W::powers,
         W::powerAdd, W::powerVSwap, W::powerHSwap, W::powerDestroy},
        {W::fourTypes, W::xMoves, W::fourInARow, W::splitTile, W::connectedTiles, W::mysteryTiles, W::splitVertical,
         W::splitHorizontal, W::levelUpTwoMoves, W::powers, W::powerAdd, W::powerVSwap, W::powerHSwap,
         W::powerDestroy, W::superPowers},
    };
    return pages;
}

// Follows the sequence seeded through std::srand, and each draw advances it for other users of
// std::rand.
unsigned draw()
{
    return static_cast<unsigned>(std::rand());
}

} // namespace

std::vector<SkinType> getRankSkinRewards(Rank rank)
{
    switch (rank) {
    case Rank::BronzeII: return {SkinType::tilvan5};
    case Rank::BronzeIII: return {SkinType::tilvan3};
    case Rank::SilverI: return {SkinType::tilvan2};
    case Rank::SilverII: return {SkinType::figura3};
    case Rank::SilverIII: return {SkinType::tilvan4};
    case Rank::GoldI: return {SkinType::figura4};
    default: return {};
    }
}

std::vector<LevelSkinReward> getRankLevelSkinRewards(Rank rank)
{
    if (rank == Rank::SilverIII)
        return {{SkinType::figura2, 6}};
    // Covers each number from 6 up, Diamond included. The first skin takes 2 cleared levels here,
    // against 6 at Silver III.
    if (valueOf(rank) >= valueOf(Rank::GoldI))
        return {{SkinType::figura2, 2}, {SkinType::figura1, 10}};
    return {};
}

std::vector<WhatsNew> getRankWhatsNew(Rank rank)
{
    switch (rank) {
    case Rank::BronzeII: return {W::fourthTile};
    case Rank::BronzeIII: return {W::powers, W::fourInARow, W::xMoves};
    case Rank::SilverI: return {W::powerAdd, W::splitTile};
    case Rank::SilverII: return {W::powerVSwap, W::powerHSwap, W::connectedTiles};
    case Rank::SilverIII: return {W::powerDestroy, W::mysteryTiles};
    case Rank::GoldI: return {W::superPowers, W::splitVertical, W::splitHorizontal, W::levelUpTwoMoves};
    default: return {};
    }
}

std::vector<WhatsNew> getRankInfoItems(Rank rank)
{
    // The cast turns a negative rank into a huge index, so it misses the seven lists just as
    // Diamond (10) does, and both get an empty result.
    const auto index = static_cast<std::uint32_t>(valueOf(rank));
    return index < infoPages().size() ? infoPages()[index] : std::vector<WhatsNew>{};
}

PowerUpType getRankPowerKind(Rank rank)
{
    switch (rank) {
    // The mask leaves 0 to 3, which are cast straight to the enum, so renumbering PowerUpType
    // changes what can be drawn.
    case Rank::BronzeIII: return static_cast<PowerUpType>(draw() & 3u);
    case Rank::SilverI: return PowerUpType::add;
    case Rank::SilverII: return (draw() & 1u) == 0 ? PowerUpType::swapVertical : PowerUpType::swapHorizontal;
    case Rank::SilverIII: return PowerUpType::destroy;
    default: return PowerUpType::none;
    }
}

bool isPowerUpAllowedAtRank(Rank rank, PowerUpType kind)
{
    const std::int32_t value = valueOf(rank);
    switch (kind) {
    // Strictly above, so adding starts at Silver I, the swaps at Silver II and destroying at
    // Silver III, the same ranks at which getRankWhatsNew announces them.
    case PowerUpType::add: return value > valueOf(Rank::BronzeIII);
    case PowerUpType::destroy: return value > valueOf(Rank::SilverII);
    case PowerUpType::swapHorizontal:
    case PowerUpType::swapVertical: return value > valueOf(Rank::SilverI);
    // The remaining kinds, none among them, have no lower limit.
    default: return true;
    }
}
