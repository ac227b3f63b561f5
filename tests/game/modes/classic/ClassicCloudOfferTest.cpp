/*
 * Checks what a settled run does when a copy of its save slot from another device is pending. The
 * tests build that copy from the live slot, file it under the active slot and let the scene offer
 * it, then answer through the pop-ups or by calling the scene's handlers directly. The outcome is
 * read from the pop-up stack, the scene requests recorded in `routes`, the slot in memory and the
 * slot's file. The run has to be settled before a copy is made, because the copy starts from the
 * slot as it then stands.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/popups/ClassicSaveSelectPopUp.h"
#include "game/ui/InfoPopUp.h"
#include "tests/game/modes/classic/EndOfRunFixture.h"

namespace engine::test {
namespace {

class CloudOfferTest : public EndOfRunTest {
protected:
    // The slot as another device saved it: `ahead` matches ahead of this one, its classic run
    // at the rank with the score.
    static nlohmann::json cloudCopy(int ahead, Rank rank, int score)
    {
        GameDataManager* data = GameDataManager::getInstance();
        // Written before the slot is copied, so that the copy carries the same metadata as the
        // local save and differs only in the fields set below.
        data->writeSaveMetadata();
        nlohmann::json copy = data->slotSave;
        // A slot with no count yet reads as 0, so `ahead` of 10 then gives a copy with 10 matches.
        copy[SaveKeys::lifetimeMatches] = copy.value(SaveKeys::lifetimeMatches, 0) + ahead;
        copy[SaveKeys::classicRun] = nlohmann::json::object();
        copy[SaveKeys::classicRun][SaveKeys::runRank] = valueOf(rank);
        copy[SaveKeys::classicRun][SaveKeys::score] = score;
        return copy;
    }

    static void pendCloudCopy(const nlohmann::json& copy)
    {
        GameDataManager* data = GameDataManager::getInstance();
        data->setCloudSave(data->activeSlot, copy);
    }

    static bool cloudPending()
    {
        const GameDataManager* data = GameDataManager::getInstance();
        return data->hasCloudSave(data->activeSlot);
    }
};

TEST_F(CloudOfferTest, AClassicRunOffersAPendingCopyOnceAtATimeAndACasualRunNever)
{
    EndOfRunScene* casual = settledRun(GameMode::casual, Rank::SilverI);
    // Pended once for both halves: the casual run must leave the copy alone, since the classic run
    // below is offered this same one.
    pendCloudCopy(cloudCopy(10, Rank::SilverI, 50));
    for (int frame = 0; frame < 5; ++frame)
        casual->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(casual->popUpCount(), 0);

    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->stepFrame(1.0f / 64.0f);
    auto* notice = board->topAs<InfoPopUp>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isModalPopUp());
    EXPECT_TRUE(board->cloudSavePromptShown);
    // The copy is still pending during these frames, so a scene that forgot its first notice would
    // stack a second one here.
    for (int frame = 0; frame < 5; ++frame)
        board->stepFrame(1.0f / 64.0f);
    EXPECT_EQ(board->popUpCount(), 1);

    pressRow(notice, 0);
    EXPECT_NE(board->topAs<ClassicSaveSelectPopUp>(), nullptr);
    // The chooser opens over the notice, which stays beneath it.
    EXPECT_EQ(board->popUpCount(), 2);
}

TEST_F(CloudOfferTest, KeepingTheLocalSaveDropsTheCopyAndEndsTheOffers)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    pendCloudCopy(cloudCopy(10, Rank::SilverI, 50));
    board->offerNewerCloudSave();
    board->openCloudSaveChooser();
    board->onCloudSaveChosen(false);
    EXPECT_TRUE(board->cloudSaveDeclined);
    EXPECT_FALSE(board->cloudSavePromptShown);
    EXPECT_FALSE(cloudPending());
    EXPECT_TRUE(routes->asked.empty());
    // The closing pop-ups must be gone first, or the count of 0 at the end could not tell them
    // from a new offer.
    board->stepUntilPopUpsGone();

    // Further ahead than the refused copy (20 matches against 10), so only the earlier refusal can
    // hold the offer back.
    pendCloudCopy(cloudCopy(20, Rank::SilverI, 60));
    board->offerNewerCloudSave();
    EXPECT_EQ(board->popUpCount(), 0) << "no second offer";
}

TEST_F(CloudOfferTest, TakingANewerCopyContinuesItsRunAndTheOldSceneNeverWritesOverIt)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->score = 40;
    pendCloudCopy(cloudCopy(10, Rank::SilverII, 777));
    board->offerNewerCloudSave();
    board->onCloudSaveChosen(true);
    ASSERT_EQ(routes->asked.size(), 1u);
    // The request continues a saved run instead of starting one, at the rank of the copy and not
    // of the scene that is left.
    EXPECT_EQ(routes->config[SaveKeys::newGame], false);
    EXPECT_EQ(routes->config[SaveKeys::configRank], valueOf(Rank::SilverII));
    EXPECT_FALSE(cloudPending());

    const std::string file = GameDataManager::getInstance()->getCurrentSlotFileName();
    EXPECT_EQ(GameDataManager::loadJsonFromWritablePath(file)[SaveKeys::classicRun][SaveKeys::score], 777)
        << "on disk before the new scene saves";
    // The outgoing scene's exit save.
    board->saveGameState();
    GameDataManager::getInstance()->save();
    EXPECT_EQ(slot()[SaveKeys::classicRun][SaveKeys::score], 777);
    EXPECT_EQ(GameDataManager::loadJsonFromWritablePath(file)[SaveKeys::classicRun][SaveKeys::score], 777);
}

TEST_F(CloudOfferTest, TakingACopyThatIsNotNewerOnlyClosesThePopUps)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->score = 40;
    board->saveGameState();
    nlohmann::json older = cloudCopy(0, Rank::SilverII, 777);
    // With no matches and no changes counted, the copy cannot rank ahead of the local slot.
    older[SaveKeys::lifetimeMatches] = 0;
    older[SaveKeys::saveChanges] = 0;
    pendCloudCopy(older);
    board->offerNewerCloudSave();
    // The offer appears even for this copy; its age only matters once it is chosen.
    ASSERT_EQ(board->popUpCount(), 1);
    board->onCloudSaveChosen(true);
    EXPECT_TRUE(routes->asked.empty());
    EXPECT_FALSE(cloudPending());
    EXPECT_FALSE(board->cloudSaveDeclined);
    EXPECT_TRUE(board->_saveSlotCurrent);
    EXPECT_EQ(slot()[SaveKeys::classicRun][SaveKeys::score], 40);
}

} // namespace
} // namespace engine::test
