/*
 * Turns a rank number into its name, title, badge and starting settings, and steps from one rank
 * to the next. The name, title and image getters share one lookup, and the badge is built through
 * the image getter, so they agree on how an unknown number is shown. Nothing is stored here; only
 * the default number of types depends on the save, which it reads through RankData.
 */
#include "game/data/Rank.h"

#include "engine/base/Color3B.h"
#include "engine/content/Sprite.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"
#include "game/data/RankData.h"
#include "game/data/SaveKeys.h"

#include <nlohmann/json.hpp>

namespace {

struct RankNames {
    const char* name;
    const char* tierKey;
    // Empty for the ranks whose title is the tier alone.
    const char* stepKey;
    const char* image;
};

const RankNames unranked = {"Unranked", TextKeys::rank_unranked, "", "rank_bronze_1.png"};

// RankData casts saved numbers to Rank unchecked, so values such as 7 or 11 can arrive here. They
// match no case and leave the switch for the unranked row.
RankNames namesOf(Rank rank)
{
    switch (rank) {
    case Rank::BronzeI: return {"BronzeI", TextKeys::rank_bronze, TextKeys::rank_1, "rank_bronze_1.png"};
    case Rank::BronzeII: return {"BronzeII", TextKeys::rank_bronze, TextKeys::rank_2, "rank_bronze_2.png"};
    case Rank::BronzeIII: return {"BronzeIII", TextKeys::rank_bronze, TextKeys::rank_3, "rank_bronze_3.png"};
    case Rank::SilverI: return {"SilverI", TextKeys::rank_silver, TextKeys::rank_1, "rank_silver_1.png"};
    case Rank::SilverII: return {"SilverII", TextKeys::rank_silver, TextKeys::rank_2, "rank_silver_2.png"};
    case Rank::SilverIII: return {"SilverIII", TextKeys::rank_silver, TextKeys::rank_3, "rank_silver_3.png"};
    case Rank::GoldI: return {"GoldI", TextKeys::rank_gold, "", "rank_gold_1.png"};
    case Rank::GoldII: return {"GoldII", TextKeys::rank_gold, TextKeys::rank_2, "rank_gold_2.png"};
    case Rank::GoldIII: return {"GoldIII", TextKeys::rank_gold, TextKeys::rank_3, "rank_gold_3.png"};
    case Rank::Diamond: return {"Diamond", TextKeys::rank_diamond, "", "rank_diamond.png"};
    }
    return unranked;
}

bool isTierTop(Rank rank)
{
    return rank == Rank::GoldI || rank == Rank::Diamond;
}

} // namespace

Rank nextRank(Rank rank)
{
    // Unsigned arithmetic: the step past the largest value wraps instead of overflowing.
    return static_cast<Rank>(static_cast<std::int32_t>(static_cast<std::uint32_t>(valueOf(rank)) + 1u));
}

Rank nextRankInTier(Rank rank)
{
    return isTierTop(rank) ? rank : nextRank(rank);
}

std::string getRankName(Rank rank)
{
    return namesOf(rank).name;
}

std::string getRankTitle(Rank rank)
{
    const RankNames names = namesOf(rank);
    const LocManager* texts = LocManager::getInstance();
    std::string title = texts->getText(names.tierKey, "");
    // Looks at the first character, so stepKey may be empty but not null. Skipping an empty key
    // also avoids a trailing space after the tier.
    if (*names.stepKey)
        title += " " + texts->getText(names.stepKey, "");
    return title;
}

std::string getRankImageName(Rank rank)
{
    return namesOf(rank).image;
}

engine::Sprite* createRankSprite(Rank rank, const engine::Color3B& colour, float x, float y, float scale)
{
    const std::string image = getRankImageName(rank);
    engine::Sprite* sprite = engine::Sprite::createWithFile(image);
    sprite->setScale(scale);
    sprite->setColor(colour);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(x, y);
    return sprite;
}

nlohmann::json makeRankGameSettings(Rank rank, bool newGame)
{
    const std::int32_t value = valueOf(rank);
    nlohmann::json settings = {{SaveKeys::newGame, newGame}, {SaveKeys::configRank, value}};
    // The limits compare numbers, so values off the ladder get settings too: -1 is treated as
    // Bronze I, and 7 as a rank above Gold I. Bronze III to Silver III (2 to 5) enter neither
    // branch and carry just the two keys set above.
    if (value <= valueOf(Rank::BronzeII)) {
        if (value <= valueOf(Rank::BronzeI))
            settings[SaveKeys::numberOfTypes] = 3;
        settings[SaveKeys::fourInARowEnabled] = false;
        settings[SaveKeys::powerUpsEnabled] = false;
        settings[SaveKeys::startingMoveNumber] = 3;
    } else if (value >= valueOf(Rank::GoldI)) {
        // Tested by equality, so 11 gets the super powers below but not the fifth type.
        if (rank == Rank::Diamond)
            settings[SaveKeys::numberOfTypes] = 5;
        settings[SaveKeys::superPowersEnabled] = true;
        settings[SaveKeys::specialMoveNumber] = 2;
    }
    return settings;
}

std::int32_t getDefaultNumberOfTypes()
{
    // A slot without a saved rank reads as 0 and so gives 4.
    return RankData::getSavedRank() == valueOf(Rank::Diamond) ? 5 : 4;
}
