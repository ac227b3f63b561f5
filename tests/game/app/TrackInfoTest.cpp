/*
 * Checks the row getTrackInfo returns for a track number: skin, titles, credit, sound bank, key
 * and cover art. Each test writes a small language table through the fixture and switches
 * LocManager to it, then compares rows. The tables leave titles out on purpose, which separates
 * translated titles from those that come with the row.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/app/LocManager.h"
#include "game/app/TrackInfo.h"
#include "tests/game/app/LocFixture.h"

namespace tilvan::test {
namespace {

using TrackInfoTest = LocFixture;

TEST_F(TrackInfoTest, NumbersThatNameNoTrackGetTheFallbackRowWithoutALookup)
{
    writeTable("de", R"({"???": "nein"})");
    LocManager::getInstance()->setLanguage("de");
    for (int number : {6, -1, 1000}) {
        const TrackInfo info = getTrackInfo(static_cast<TempoTrackType>(number));
        EXPECT_EQ(static_cast<int>(info.type), number);
        EXPECT_EQ(info.skin, SkinType::tilvan1);
        EXPECT_EQ(info.displayName, "???");
        EXPECT_EQ(info.credit, "???");
        EXPECT_EQ(info.extraLine, "");
        EXPECT_EQ(info.bankName, "Tilvan2");
        EXPECT_EQ(info.key, "unknown");
        EXPECT_EQ(info.coverArt, "cover-art-temp.png");
    }
}

TEST_F(TrackInfoTest, EachTrackHasItsOwnRowBankAndKey)
{
    // Just two titles are translated. The other rows show what a missing entry gives: "windward"
    // and "senescence" for quillon1 and vesk3, and an empty title for vesk2 and tandril1.
    writeTable("de", R"({"track_vesk1": "Sternbilder", "track_tandril2": "Allerheiligen"})");
    LocManager::getInstance()->setLanguage("de");
    // Bank names do not follow the skin numbers: vesk2 has skin tilvan4 but bank "Tilvan". Both
    // columns have to be set by hand for a new track.
    const struct {
        TempoTrackType type;
        SkinType skin;
        const char* title;
        const char* bank;
        const char* key;
        const char* cover;
    } rows[] = {
        {TempoTrackType::vesk1, SkinType::tilvan2, "Sternbilder", "Tilvan2", "vesk1", "cover-art-constellations.png"},
        {TempoTrackType::vesk2, SkinType::tilvan4, "", "Tilvan", "vesk2", "cover-art-coral.png"},
        {TempoTrackType::tandril1, SkinType::tilvan6, "", "Tandril1", "tandril1", "cover-art-hoarfrost.png"},
        {TempoTrackType::tandril2, SkinType::tilvan7, "Allerheiligen", "Tandril2", "tandril2",
         "cover-art-hallowseve.png"},
        {TempoTrackType::quillon1, SkinType::tilvan5, "windward", "Quillon1", "quillon1", "cover-art-quillon.png"},
        {TempoTrackType::vesk3, SkinType::tilvan8, "senescence", "Vesk3", "vesk3", "cover-art-autumn.png"},
    };
    // Sets drop duplicates, so their sizes after the loop give the number of distinct values.
    std::set<std::string> banks;
    std::set<std::string> credits;
    for (const auto& row : rows) {
        const TrackInfo info = getTrackInfo(row.type);
        EXPECT_EQ(info.type, row.type);
        EXPECT_EQ(info.skin, row.skin) << row.key;
        EXPECT_EQ(info.displayName, row.title) << row.key;
        EXPECT_EQ(info.bankName, row.bank);
        EXPECT_EQ(info.key, row.key);
        EXPECT_EQ(info.coverArt, row.cover);
        EXPECT_EQ(info.extraLine, "");
        EXPECT_FALSE(info.credit.empty());
        banks.insert(info.bankName);
        credits.insert(info.credit);
    }
    EXPECT_EQ(banks.size(), 6u) << "no two tracks share a bank";
    // Six tracks give three credits: vesk1 shares one with vesk3 and tandril1 with tandril2, as
    // the next lines check. A new credit changes this number.
    EXPECT_EQ(credits.size(), 3u);
    EXPECT_EQ(getTrackInfo(TempoTrackType::vesk1).credit, getTrackInfo(TempoTrackType::vesk3).credit);
    EXPECT_EQ(getTrackInfo(TempoTrackType::tandril1).credit, getTrackInfo(TempoTrackType::tandril2).credit);
}

TEST_F(TrackInfoTest, ALanguageWithoutTitlesShowsTheFallbackTitles)
{
    writeTable("fr", "{}");
    LocManager::getInstance()->setLanguage("fr");
    // The same track showed "Allerheiligen" with the German table, so a translation wins over the
    // built-in title. vesk1 has no built-in one and stays blank.
    EXPECT_EQ(getTrackInfo(TempoTrackType::tandril2).displayName, "hallows eve");
    EXPECT_EQ(getTrackInfo(TempoTrackType::vesk1).displayName, "");
}

} // namespace
} // namespace tilvan::test
