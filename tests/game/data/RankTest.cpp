/*
 * Checks the run's rank, from loading and saving to moving up, and the names, badges, titles and
 * game settings derived from a rank. RankData is a singleton that reads "classicRun" from the slot
 * document when it is created, so a document set later goes unnoticed until the instance is
 * destroyed. Moving to a rank also resets the run's counters and updates the best progress kept
 * under "classic". The saved rank at the top of the slot is a separate value from the rank of the
 * run.
 */
#include "engine/platform/FileUtils.h"
#include "game/app/LocManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/Rank.h"
#include "game/data/RankData.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tilvan::test {
namespace {

using json = nlohmann::json;

class RankTest : public GameDataFixture {
protected:
    void SetUp() override
    {
        GameDataFixture::SetUp();
        RankData::destroyInstance();
    }
    void TearDown() override
    {
        // RankData works on the manager's slot document, so it goes before the manager does.
        RankData::destroyInstance();
        GameDataFixture::TearDown();
    }

    // Replaces the slot document and returns a RankData made from it. The old instance is
    // destroyed first, otherwise getInstance would hand it back with its old values; pointers from
    // an earlier load are invalid after this.
    RankData* load(json document)
    {
        RankData::destroyInstance();
        manager->slotSave = std::move(document);
        return RankData::getInstance();
    }
};

TEST_F(RankTest, TheRunsRankLoadsFromTheSlotDocument)
{
    // With no run at all one level is asked; a run that exists but lacks the member asks 0, as
    // below.
    RankData* data = load(json::object());
    EXPECT_EQ(data->rank, Rank::BronzeI);
    EXPECT_EQ(data->levelsCleared, 0);
    EXPECT_EQ(data->levelsToClear, 1);
    EXPECT_EQ(data->rankProgress, 0.f);

    // A run without "levelsToClear" asks none.
    data = load({{"classicRun", {{"rank", 3}}}});
    EXPECT_EQ(data->rank, Rank::SilverI);
    EXPECT_EQ(data->levelsCleared, 0);
    EXPECT_EQ(data->levelsToClear, 0);

    data = load({{"classicRun", {{"rank", 5}, {"levelsCleared", 4}, {"levelsToClear", 9}, {"rankProgress", 0.5}}}});
    EXPECT_EQ(data->rank, Rank::SilverIII);
    EXPECT_EQ(data->levelsCleared, 4);
    EXPECT_EQ(data->levelsToClear, 9);
    EXPECT_FLOAT_EQ(data->rankProgress, 0.5f);

    // Values of the wrong type, out of range or a run that is no object read as zeros.
    data = load({{"classicRun", {{"rank", "GoldI"}, {"levelsCleared", 1e300}, {"rankProgress", 1e300}}}});
    // The string "GoldI" is not looked up as a name and gives rank 0. 1e300 is limited to the
    // largest int for the level count, but reads as 0 for the progress, where it does not fit a
    // float.
    EXPECT_EQ(data->rank, Rank::BronzeI);
    EXPECT_EQ(data->levelsCleared, 2147483647);
    EXPECT_EQ(data->rankProgress, 0.f);
    data = load({{"classicRun", 7}});
    EXPECT_EQ(data->rank, Rank::BronzeI);
    EXPECT_EQ(data->levelsToClear, 0);
}

// A number off the ladder is no reason to move the player: it stays as saved, shows as
// unranked with the foot's badge and asks three levels, and is written back unchanged.
TEST_F(RankTest, ARankOffTheLadderIsKeptAndShownAsUnranked)
{
    makeResource("unranked.json", R"({"rank_unranked": "Unranked", "rank_bronze": "Bronze", "rank_1": "I"})");
    LocManager::getInstance()->loadLanguageTable(engine::FileUtils::getInstance()->fullPathForFilename("unranked.json"),
                                                 "en");
    // 11 and -2 lie outside the ladder, while 7 is the unused number between GoldI and GoldII.
    for (const std::int32_t saved : {11, -2, 7, 2147483647}) {
        RankData* data = load({{"classicRun", {{"rank", saved}, {"levelsToClear", 3}}}});
        EXPECT_EQ(valueOf(data->rank), saved);
        EXPECT_EQ(getRankTitle(data->rank), "Unranked") << saved;
        EXPECT_EQ(getRankImageName(data->rank), "rank_bronze_1.png") << saved;
        data->save();
        EXPECT_EQ(manager->slotSave["classicRun"]["rank"], saved);
        data->setRank(data->rank);
        EXPECT_EQ(data->levelsToClear, 3) << saved;
    }
    EXPECT_EQ(getRankTitle(load({{"classicRun", {{"rank", 0}}}})->rank), "Bronze I");
}

TEST_F(RankTest, SavingWritesTheFourValuesIntoTheRunAndKeepsTheRest)
{
    RankData* data = load({{"classicRun", {{"score", 120}}}});
    // setRank comes first because it clears the cleared levels and the progress. It also sets
    // levelsToClear, which is where the 7 in the saved run comes from.
    data->setRank(Rank::SilverII);
    data->setLevelsCleared(3);
    // 0.25 is exact in a float, so the saved number can be compared with == below.
    data->setRankProgress(0.25f);
    data->save();
    EXPECT_EQ(manager->slotSave["classicRun"],
              (json{{"score", 120}, {"rank", 4}, {"levelsCleared", 3}, {"levelsToClear", 7}, {"rankProgress", 0.25}}));
    EXPECT_TRUE(manager->slotSave["classicRun"]["rankProgress"].is_number_float());

    // A new instance reads the value back, which shows it reached the document and not just the
    // object.
    RankData::destroyInstance();
    EXPECT_EQ(RankData::getInstance()->levelsCleared, 3);
}

TEST_F(RankTest, MovingToARankKeepsOrClearsTheBestProgress)
{
    RankData* data = load({{"classicRun", {{"rank", 3}, {"rankProgress", 0.4}}}, {"classic", {{"highestRankProgress", 0.6}}}});
    // The same rank again keeps the larger of the stored and the current progress.
    data->setRank(Rank::SilverI);
    // setRank compares first and resets afterwards: the larger of 0.6 and 0.4 is kept, then the
    // progress goes to 0. The next round compares 0.6 with 0.9 and stores 0.9.
    EXPECT_FLOAT_EQ(RankData::getHighestRankProgress(), 0.6f);
    EXPECT_EQ(data->rankProgress, 0.f);
    data->setRankProgress(0.9f);
    data->setRank(Rank::SilverI);
    EXPECT_FLOAT_EQ(RankData::getHighestRankProgress(), 0.9f);
    EXPECT_EQ(data->levelsToClear, 5);

    data->setLevelsCleared(4);
    data->setRank(Rank::SilverII);
    // The best progress belongs to one rank, so moving to a different one starts it again at 0.
    EXPECT_EQ(manager->slotSave["classic"]["highestRankProgress"], 0.0);
    EXPECT_EQ(data->rank, Rank::SilverII);
    EXPECT_EQ(data->levelsCleared, 0);
    EXPECT_EQ(data->levelsToClear, 7);

    // Numbers without a rank of their own ask three levels, and so does Diamond, 10.
    for (std::int32_t value : {7, 10, -1, 11}) {
        data->setRank(rankOf(value));
        EXPECT_EQ(data->levelsToClear, 3) << value;
    }
}

TEST_F(RankTest, RankingUpStopsAtTheTopOfEachTier)
{
    RankData* data = load({{"classicRun", {{"rank", 6}, {"levelsToClear", 9}}}});
    // GoldI is the top of its tier, so even large arguments do not allow a step up.
    EXPECT_FALSE(data->canRankUp(40, 100));
    data->setRank(Rank::Diamond);
    EXPECT_FALSE(data->canRankUp(40, 100));
    data->setRank(Rank::BronzeI);
    // Below the top the arguments decide: with the first one unchanged, 1 as the second is enough
    // and 0 is not.
    EXPECT_TRUE(data->canRankUp(1, 1));
    EXPECT_FALSE(data->canRankUp(1, 0));

    // The first number is the rank, the second the next one within its tier. GoldI stays at 6 and
    // Diamond at 10, while the gap value 7 leads on to GoldII, 8.
    const std::int32_t inTier[][2] = {{5, 6}, {6, 6}, {7, 8}, {10, 10}, {0, 1}, {8, 9}};
    for (const auto& step : inTier)
        EXPECT_EQ(nextRankInTier(rankOf(step[0])), rankOf(step[1])) << step[0];
    // nextRank simply adds one, so it can land on the gap at 7 or past the ladder at 11.
    EXPECT_EQ(nextRank(Rank::GoldI), rankOf(7));
    EXPECT_EQ(nextRank(Rank::Diamond), rankOf(11));
    // The largest int wraps to the smallest. That is written as a subtraction because 2147483648
    // does not fit an int, so its negative cannot be a plain int literal.
    EXPECT_EQ(nextRank(rankOf(2147483647)), rankOf(-2147483647 - 1));
}

TEST_F(RankTest, NamesAndBadgesOfEveryRank)
{
    struct Case {
        std::int32_t rank;
        const char* name;
        const char* image;
    };
    // Values off the ladder share the badge of BronzeI, so only the name tells them from rank 0.
    const Case cases[] = {
        {0, "BronzeI", "rank_bronze_1.png"},   {1, "BronzeII", "rank_bronze_2.png"},
        {2, "BronzeIII", "rank_bronze_3.png"}, {3, "SilverI", "rank_silver_1.png"},
        {4, "SilverII", "rank_silver_2.png"},  {5, "SilverIII", "rank_silver_3.png"},
        {6, "GoldI", "rank_gold_1.png"},       {7, "Unranked", "rank_bronze_1.png"},
        {8, "GoldII", "rank_gold_2.png"},      {9, "GoldIII", "rank_gold_3.png"},
        {10, "Diamond", "rank_diamond.png"},   {-1, "Unranked", "rank_bronze_1.png"},
        {11, "Unranked", "rank_bronze_1.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getRankName(rankOf(c.rank)), c.name) << c.rank;
        EXPECT_EQ(getRankImageName(rankOf(c.rank)), c.image) << c.rank;
    }
}

TEST_F(RankTest, TitlesJoinTheTierAndTheStep)
{
    makeResource("titles.json", R"({"rank_bronze": "Bronze", "rank_gold": "Gold", "rank_diamond": "Diamond",
                                   "rank_unranked": "Unranked", "rank_1": "I", "rank_2": "II"})");
    LocManager::getInstance()->loadLanguageTable(engine::FileUtils::getInstance()->fullPathForFilename("titles.json"),
                                                 "en");
    // GoldI and Diamond show the tier alone, while BronzeI does show its step.
    EXPECT_EQ(getRankTitle(Rank::GoldI), "Gold");
    EXPECT_EQ(getRankTitle(Rank::GoldII), "Gold II");
    EXPECT_EQ(getRankTitle(Rank::BronzeI), "Bronze I");
    EXPECT_EQ(getRankTitle(Rank::Diamond), "Diamond");
    EXPECT_EQ(getRankTitle(rankOf(7)), "Unranked");
    EXPECT_EQ(getRankTitle(rankOf(-5)), "Unranked");
    // A text the language lacks is empty.
    EXPECT_EQ(getRankTitle(Rank::GoldIII), "Gold ");
    // The table has no silver text, so the empty tier, the space and the step "I" give " I".
    EXPECT_EQ(getRankTitle(Rank::SilverI), " I");
}

TEST_F(RankTest, RankedRunSettingsFollowTheLadder)
{
    // The settings hold only what a rank fixes: BronzeII has no "numberOfTypes" at all, while
    // BronzeI sets it to 3.
    EXPECT_EQ(makeRankGameSettings(Rank::BronzeII, true),
              (json{{"newGame", true},
                    {"rank", 1},
                    {"fourInARowEnabled", false},
                    {"powerUpsEnabled", false},
                    {"startingMoveNumber", 3}}));
    EXPECT_EQ(makeRankGameSettings(Rank::BronzeI, false),
              (json{{"newGame", false},
                    {"rank", 0},
                    {"numberOfTypes", 3},
                    {"fourInARowEnabled", false},
                    {"powerUpsEnabled", false},
                    {"startingMoveNumber", 3}}));
    // Negative ranks get the type count of the lowest rank.
    EXPECT_EQ(makeRankGameSettings(rankOf(-4), true)["numberOfTypes"], 3);
    EXPECT_EQ(makeRankGameSettings(Rank::SilverII, true), (json{{"newGame", true}, {"rank", 4}}));
    // Diamond differs from the other top ranks only by its five types.
    EXPECT_EQ(makeRankGameSettings(Rank::Diamond, true),
              (json{{"newGame", true},
                    {"rank", 10},
                    {"numberOfTypes", 5},
                    {"superPowersEnabled", true},
                    {"specialMoveNumber", 2}}));
    // From 6 upwards the settings are the same apart from "rank", which is passed through as
    // given, even for 7 and 11.
    for (std::int32_t value : {6, 7, 9, 11})
        EXPECT_EQ(makeRankGameSettings(rankOf(value), true),
                  (json{{"newGame", true}, {"rank", value}, {"superPowersEnabled", true}, {"specialMoveNumber", 2}}))
            << value;
}

TEST_F(RankTest, TheSavedRankLivesAtTheTopOfTheSlot)
{
    manager->slotSave = {{"rank", 6}};
    EXPECT_EQ(RankData::getSavedRank(), 6);
    // The default number of types follows this saved rank: 4 at rank 6, 5 at rank 10.
    EXPECT_EQ(getDefaultNumberOfTypes(), 4);
    RankData::setSavedRank(10);
    EXPECT_EQ(manager->slotSave["rank"], 10);
    EXPECT_EQ(getDefaultNumberOfTypes(), 5);
    manager->slotSave = {{"rank", "10"}};
    // A rank stored as text is not parsed and reads as 0.
    EXPECT_EQ(RankData::getSavedRank(), 0);

    // The developer reset forgets the saved rank and the run's score and writes the slot.
    manager->slotSave = {{"rank", 8}, {"classicRun", {{"score", 5}, {"level", 2}}}};
    // The result is checked in the slot's file too, so saving has to be on before the reset.
    manager->savingEnabled = true;
    RankData::resetSavedRank();
    EXPECT_FALSE(manager->slotSave.contains("rank"));
    // Only the score is removed from the run; the level stays.
    EXPECT_EQ(manager->slotSave["classicRun"], (json{{"level", 2}}));
    EXPECT_FALSE(documentOf("slot0_save.json").contains("rank"));
}

TEST_F(RankTest, AReplacedSlotDocumentIsReadAfresh)
{
    // The first observer drops RankData when the slot document is replaced. Without it the
    // instance made from the old document would go on reporting rank 2.
    manager->setSlotObservers({[] { RankData::destroyInstance(); }, nullptr, nullptr});
    RankData* data = load({{"classicRun", {{"rank", 2}}}});
    EXPECT_EQ(data->rank, Rank::BronzeIII);
    manager->setCloudSave(0, {{"lifetimeMatches", 9}, {"classicRun", {{"rank", 5}}}});
    ASSERT_TRUE(manager->adoptCloudSave(0));
    // `data` points to the destroyed instance by now, so the test asks for a new one, which reads
    // rank 5 from the adopted document.
    EXPECT_EQ(RankData::getInstance()->rank, Rank::SilverIII);
}

} // namespace
} // namespace tilvan::test
