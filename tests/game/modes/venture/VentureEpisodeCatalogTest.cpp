/*
 * Checks which packs the puzzle catalogue lists for a version and a pack count, and which files
 * each pack names. Most cases build a catalogue directly from two numbers; the last test goes
 * through the shared instance, which takes them from the save slot. Two packs are present in every
 * case, and fillers follow them only for a positive version and a count from 3 to 51.
 */
#include "game/modes/venture/VentureEpisodeCatalog.h"

#include "game/data/GameDataManager.h"
#include "tests/game/data/GameDataFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tilvan::test {
namespace {

std::vector<int> catalogueTags(const VentureEpisodeCatalog& catalog)
{
    std::vector<int> tags;
    for (int pack = 0; pack < catalog.getEpisodeCount(); ++pack)
        tags.push_back(catalog.getEpisodeTag(pack));
    return tags;
}

TEST(VentureEpisodeCatalog, TheTwoSaveValuesDecideTheFillerPacks)
{
    // A count of 5 means five packs in all, so three fillers join tags 0 and 2. Filler tags run 5,
    // 6, 7, 8, 0, 1, 2 and then start again at 5, as the row with ten packs shows. A count of 52
    // adds none instead of being cut to 51.
    const struct {
        int version;
        int packCount;
        std::vector<int> tags;
    } cases[] = {
        {0, 0, {0, 2}},
        {0, 5, {0, 2}},
        {-3, 40, {0, 2}},
        {1, 5, {0, 2, 5, 6, 7}},
        {1, 2, {0, 2}},
        {1, 3, {0, 2, 5}},
        {1, 10, {0, 2, 5, 6, 7, 8, 0, 1, 2, 5}},
        {1, 52, {0, 2}},
        {4, -1, {0, 2}},
    };
    for (const auto& c : cases) {
        const VentureEpisodeCatalog catalog(c.version, c.packCount);
        EXPECT_EQ(catalogueTags(catalog), c.tags) << c.version << ", " << c.packCount;
    }
    // The largest count that still adds fillers adds all 49 of them.
    EXPECT_EQ(VentureEpisodeCatalog(1, 51).getEpisodeCount(), 51);
}

TEST(VentureEpisodeCatalog, PacksNameTheirFilesInPuzzleOrderAndOutOfRangeNeverFails)
{
    const VentureEpisodeCatalog catalog(1, 5);
    // File names use the pack's index, not its tag: pack 1 has tag 2 but names pz-1-0 onwards.
    const std::vector<std::string> pack1 = catalog.getPuzzleFiles(1);
    ASSERT_EQ(pack1.size(), 9u);
    EXPECT_EQ(pack1.front(), "pz-1-0.tilvan");
    EXPECT_EQ(pack1.back(), "pz-1-8.tilvan");
    EXPECT_EQ(catalog.getPuzzleFiles(0)[3], "pz-0-3.tilvan");
    // Pack 4 is a filler, so its nine puzzles all name the same empty board.
    EXPECT_EQ(catalog.getPuzzleFiles(4), std::vector<std::string>(9, "pz-empty.tilvan"));
    EXPECT_EQ(catalog.getPuzzleCount(4), 9);
    // 5 is the first index past the end. Tag 0 and count 9 are also what real packs return, so of
    // these three calls only the empty file list reveals a bad index.
    for (int outside : {5, -1, 1000}) {
        EXPECT_EQ(catalog.getEpisodeTag(outside), 0) << outside;
        EXPECT_TRUE(catalog.getPuzzleFiles(outside).empty()) << outside;
        EXPECT_EQ(catalog.getPuzzleCount(outside), 9) << outside;
    }
    EXPECT_EQ(VentureEpisodeCatalog::getVersion(), 0);
}

// A separate suite name is needed because googletest does not allow TEST and TEST_F in one suite.
class VentureEpisodeCatalogInstanceTest : public GameDataFixture {};

// The shared catalogue is read from the slot once; a later slot with other values changes
// nothing, and a copy handed out can be edited without touching it.
TEST_F(VentureEpisodeCatalogInstanceTest, TheSharedCatalogueNeverChangesOnceBuilt)
{
    manager->slotSave["lastPuzzleVersion"] = 1;
    manager->slotSave["downloadedPuzzlePackCount"] = "five";
    const VentureEpisodeCatalog* first = VentureEpisodeCatalog::getInstance();
    // The count is read back rather than assumed, since the shared catalogue may already have been
    // built earlier in the same process.
    const int packs = first->getEpisodeCount();
    // Picks a count that differs from the one in use, 9 when there are two packs and 2 otherwise,
    // so a catalogue that was read again could show a change.
    manager->slotSave["downloadedPuzzlePackCount"] = packs == 2 ? 9 : 2;
    EXPECT_EQ(VentureEpisodeCatalog::getInstance(), first);
    EXPECT_EQ(VentureEpisodeCatalog::getInstance()->getEpisodeCount(), packs);

    std::vector<std::string> files = first->getPuzzleFiles(0);
    files[0] = "elsewhere.tilvan";
    EXPECT_EQ(first->getPuzzleFiles(0)[0], "pz-0-0.tilvan");
}

} // namespace
} // namespace tilvan::test
