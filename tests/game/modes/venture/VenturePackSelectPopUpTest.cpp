// The pack selector: opening the first puzzle or level of the game, the page it opens on, the
// memory of the last page both variants keep, and that nothing reaches disk before the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/FileUtils.h"
#include "game/data/SaveKeys.h"
#include "game/modes/venture/VentureEpisodeCatalog.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/modes/venture/VenturePackSelectPopUp.h"
#include "game/popups/VenturePackPopUp.h"
#include "tests/game/modes/tempo/TempoCardFixture.h"
#include "tests/support/TempDir.h"

namespace tilvan::test {
namespace {

// Adds shortcuts to the selector on top of the stack and to the two parts of the save it writes:
// the remembered pack in the slot save and the record of the first item.
class VenturePackSelectPopUpTest : public TempoCardFixture {
protected:
    VenturePackSelectPopUp* topSelector() { return dynamic_cast<VenturePackSelectPopUp*>(manager->getTopPopUp()); }
    // Needs a selector whose current page is a VenturePackPopUp, which holds for both variants.
    static int currentPack(const VenturePackSelectPopUp* selector)
    {
        return dynamic_cast<const VenturePackPopUp*>(selector->getCurrentPage())->getPack();
    }
    nlohmann::json& slot() { return data->slotSave; }
    // A reference into the current data manager: copy it where later changes must not show, and
    // fetch it again once the manager has been replaced.
    nlohmann::json& firstRecord(bool puzzle)
    {
        return *data->getLevelRecord(puzzle ? SaveKeys::puzzles : SaveKeys::venture, 0, 0);
    }
    // As the frame's end would, the pool lets the closed selector go with its touch listener.
    void closeAll()
    {
        // Popping only starts the slide; the second of frames lets it end before the pool is
        // cleared.
        manager->popAllPopUps();
        seconds(1.0f);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
    }
};

TEST_F(VenturePackSelectPopUpTest, OpeningMakesTheFirstItemPlayableAndLeavesAnOpenedOneAlone)
{
    for (const bool puzzle : {false, true}) {
        for (const int preset : {0, 1, 2}) {
            // A new manager for each round keeps the status written by the round before out of it;
            // data has to follow, as the old instance is gone.
            GameDataManager::destroyInstance();
            data = GameDataManager::getInstance();
            // Preset 0 writes nothing and so stands for an item without a status.
            if (preset > 0)
                firstRecord(puzzle)[SaveKeys::status] = preset;
            manager->pushPackSelect(puzzle);
            // Read before the page is shown: showing commits what the page animates.
            const nlohmann::json record = firstRecord(puzzle);
            // The fallback -1 keeps a missing status apart from a stored one: preset 0 must become
            // 1, while 1 and 2 stay.
            EXPECT_EQ(record.value(SaveKeys::status, -1), preset == 0 ? 1 : preset) << puzzle << preset;
            // prevStatus appears only where opening changed the status, so a record that was
            // already open gains no such key.
            EXPECT_EQ(record.contains(SaveKeys::prevStatus), preset == 0) << puzzle << preset;
            closeAll();
        }
    }
}

TEST_F(VenturePackSelectPopUpTest, TheExploreVariantOpensOnTheRememberedEpisodeAndRemembersEachPage)
{
    const int count = static_cast<int>(VentureEpisodeTable::getInstance().size());
    ASSERT_EQ(count, 2);
    // A null here means that the key is erased, not stored as null. The count (2), -1 and the text
    // "1" cannot be used and open page 0, while the float 1.0 is taken as page 1.
    const struct {
        nlohmann::json stored;
        int opened;
    } cases[] = {{nullptr, 0}, {1, 1}, {count, 0}, {-1, 0}, {"1", 0}, {1.0, 1}};
    for (const auto& c : cases) {
        if (c.stored.is_null())
            slot().erase(SaveKeys::selectedExplorePack);
        else
            slot()[SaveKeys::selectedExplorePack] = c.stored;
        manager->pushPackSelect(false);
        VenturePackSelectPopUp* selector = topSelector();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->getName(), "VenturePackSelect");
        EXPECT_FALSE(selector->isPuzzleVariant());
        EXPECT_EQ(selector->getPipCount(), count);
        EXPECT_EQ(currentPack(selector), c.opened) << c.stored;
        // Opening already stores the page shown, so an unusable value such as "1" is replaced by 0
        // before the player does anything.
        EXPECT_EQ(slot()[SaveKeys::selectedExplorePack], c.opened) << c.stored;
        seconds(1.0f);
        drag(-0.3f, 0.0f, 0.3f);
        seconds(1.0f);
        // Paging wraps round: from page 1 of 2 the swipe leads to (1 + 1) % 2 = 0.
        EXPECT_EQ(currentPack(selector), (c.opened + 1) % count);
        EXPECT_EQ(slot()[SaveKeys::selectedExplorePack], (c.opened + 1) % count) << "a swipe is remembered";
        closeAll();
    }
}

// The puzzle variant opens on the pack the puzzle scene stored, copies it into the explore
// memory and keeps it there as the player swipes; the pack it shows is never stored for the
// puzzle scene.
TEST_F(VenturePackSelectPopUpTest, ThePuzzleVariantOpensOnTheLastPuzzlePackAndRemembersEachPage)
{
    const int count = VentureEpisodeCatalog::getInstance()->getEpisodeCount();
    // The two memories disagree on purpose. {1, 0, 1} opens page 1 although the explore memory
    // holds 0, and {0, 1, 0} opens page 0 although it holds 1, so the explore value is overwritten
    // and not read.
    const struct {
        nlohmann::json lastPack;
        nlohmann::json explore;
        int opened;
    } cases[] = {{nullptr, nullptr, 0}, {1, 0, 1}, {count, 1, 0}, {"x", 1, 0}, {0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastPack.dump() + " " + c.explore.dump());
        // Unlike the explore key, a null is stored here as a value and must open page 0 too.
        slot()[SaveKeys::lastPuzzlePack] = c.lastPack;
        if (c.explore.is_null())
            slot().erase(SaveKeys::selectedExplorePack);
        else
            slot()[SaveKeys::selectedExplorePack] = c.explore;
        manager->pushPackSelect(true);
        VenturePackSelectPopUp* selector = topSelector();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->getName(), "PuzzlePackSelect");
        EXPECT_EQ(selector->getPipCount(), count);
        EXPECT_EQ(currentPack(selector), c.opened);
        for (int i = 0; i < count; ++i)
            EXPECT_NE(selector->getContainer()->getChildByName("PuzzlePack " + std::to_string(i)), nullptr) << i;
        EXPECT_EQ(slot()[SaveKeys::selectedExplorePack], c.opened) << "the start page is copied";
        seconds(1.0f);
        drag(-0.3f, 0.0f, 0.3f);
        seconds(1.0f);
        EXPECT_EQ(currentPack(selector), (c.opened + 1) % count);
        EXPECT_EQ(slot()[SaveKeys::selectedExplorePack], (c.opened + 1) % count) << "a swipe is remembered";
        // Even the unusable "x" has to stay as it was put there.
        EXPECT_EQ(slot()[SaveKeys::lastPuzzlePack], c.lastPack) << "only the puzzle scene stores the pack";
        closeAll();
    }
}

TEST_F(VenturePackSelectPopUpTest, NothingReachesDiskBeforeTheNextSave)
{
    TempDir folder;
    // The path is set before the manager is made again and loads, so the slot file lands in the
    // temporary folder.
    engine::FileUtils::getInstance()->setWritablePath(folder.str() + "/");
    GameDataManager::destroyInstance();
    data = GameDataManager::getInstance();
    data->loadLocalSave();
    data->loadSlotSave();
    data->save();
    const std::string file = folder / data->getCurrentSlotFileName();
    // Opens the file anew on each call, so each result is what is on disk at that moment.
    auto contents = [&file] {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string before = contents();
    // A file that could not be read gives an empty text, and two empty texts would make the later
    // comparison pass for nothing.
    ASSERT_FALSE(before.empty());
    for (const bool puzzle : {false, true}) {
        manager->pushPackSelect(puzzle);
        seconds(1.0f);
        drag(-0.3f, 0.0f, 0.3f);
        seconds(1.0f);
        closeAll();
    }
    EXPECT_EQ(contents(), before);
    data->save();
    const nlohmann::json saved = nlohmann::json::parse(contents());
    // Both rounds end here: each opens on pack 0 and swipes once, to pack 1. The two status checks
    // below show that opening made the first level and the first puzzle playable in memory, and
    // that this save wrote it.
    EXPECT_EQ(saved[SaveKeys::selectedExplorePack], 1);
    EXPECT_EQ(saved[SaveKeys::venture][0][0][SaveKeys::status], 1);
    EXPECT_EQ(saved[SaveKeys::puzzles][0][0][SaveKeys::status], 1);
}

}  // namespace
}  // namespace tilvan::test
