/*
 * Drives the menu behind the corner button in classic and casual runs. Pressing the corner saves
 * the run and opens the menu; its rows then restart, ask for confirmation or hand a choice back to
 * the scene, which asks `routes` for a new scene only when the run really restarts. The suite is
 * an alias of the end-of-run fixture, so it shares that fixture's scenes, slot and recorded
 * requests.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/content/Label.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveKeys.h"
#include "game/ui/MenuPopUp.h"
#include "tests/game/modes/classic/EndOfRunFixture.h"

namespace engine::test {
namespace {

using CornerMenuTest = EndOfRunTest;

std::string rowLabel(BasicPopUp* popUp, std::size_t index)
{
    return popUp->getButtons()[index]->getLabel()->getString();
}

TEST_F(CornerMenuTest, TheRunRowRestartsEarlyClassicRunsAndOtherwiseAsksFirst)
{
    // Classic runs with 2 and 3 matches stand on either side of the limit: up to 2 the row
    // restarts at once, from 3 it asks. Casual asks even at 0.
    const struct {
        GameMode mode;
        int runsCleared;
        const char* label;
        bool asks;
    } cases[]{
        {GameMode::classic, 2, "menu_restart", false},
        {GameMode::classic, 3, "menu_endRun", true},
        {GameMode::casual, 0, "menu_endRun", true},
    };
    for (const auto& c : cases) {
        EndOfRunScene* board = settledRun(c.mode, Rank::SilverI);
        board->totalMatches = c.runsCleared;
        board->cornerPressed();
        auto* menu = board->topAs<BasicPopUp>();
        ASSERT_NE(menu, nullptr);
        // Rows are kept bottom first: the run's row, then skins (ranks), options and home.
        const std::size_t rows = menu->getButtons().size();
        ASSERT_GE(rows, 4u);
        const std::string what = std::to_string(static_cast<int>(c.mode)) + " " + std::to_string(c.runsCleared);
        EXPECT_EQ(rowLabel(menu, 0), LocManager::getInstance()->getText(c.label, "")) << what;
        EXPECT_EQ(rowLabel(menu, rows - 1), LocManager::getInstance()->getText("menu_home", "")) << what;
        // Emptied so that the count below holds only what this press asks for.
        routes->asked.clear();
        pressRow(menu, 0);
        // Where a question comes up, nothing may be requested until it is answered.
        EXPECT_EQ(routes->asked.size(), c.asks ? 0u : 1u) << what;
        EXPECT_EQ(board->topAs<ABPopUp>() != nullptr, c.asks) << what;
    }
}

TEST_F(CornerMenuTest, OpeningTheMenuSavesAndPushesOnceAndASecondTapDoesNothing)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    board->score = 321;
    initialiseCloud();
    // Taken after the run has settled, so that only the save made by the tap is counted.
    const int saves = board->saves;
    board->cornerPressed();
    EXPECT_EQ(board->saves, saves + 1);
    EXPECT_EQ(board->popUpCount(), 1);
    const std::string file = GameDataManager::getInstance()->getCurrentSlotFileName();
    EXPECT_EQ(GameDataManager::loadJsonFromWritablePath(file)[SaveKeys::classicRun][SaveKeys::score], 321);
    // The file is current as soon as the tap returns, while the cloud document is read only after
    // the cloud has settled.
    settleCloud();
    EXPECT_EQ(cloudDocument(file)[SaveKeys::classicRun][SaveKeys::score], 321);

    board->cornerPressed();
    EXPECT_EQ(board->saves, saves + 1);
    EXPECT_EQ(board->popUpCount(), 1);
}

TEST_F(CornerMenuTest, ASkinFromTheMenuIsOnlyMadePendingAndAppliedAfterTheOpeningHook)
{
    EndOfRunScene* board = settledRun(GameMode::classic, Rank::SilverI);
    const SkinType current = LayoutMetrics::getInstance()->getCurrentSkin();
    // Any skin but the current one will do: 2 becomes 3, and anything else becomes 2.
    const SkinType other = static_cast<SkinType>(static_cast<int>(current) == 2 ? 3 : 2);
    board->cornerPressed();
    board->popUps()->onSkinSelected(other);
    EXPECT_EQ(board->_pendingSkin, other);
    EXPECT_EQ(LayoutMetrics::getInstance()->getCurrentSkin(), current);
    EXPECT_TRUE(board->popUps()->getPopUps().size() <= 1u) << "all closing";

    // The skin in use closes the menu and changes nothing.
    EndOfRunScene* same = settledRun(GameMode::classic, Rank::SilverI);
    same->cornerPressed();
    same->popUps()->onSkinSelected(current);
    // 10 is what the field holds while no skin is waiting.
    EXPECT_EQ(same->_pendingSkin, static_cast<SkinType>(10));
}

TEST_F(CornerMenuTest, ACasualRankFromTheMenuIsConfirmedBeforeTheRunRestartsThere)
{
    EndOfRunScene* board = settledRun(GameMode::casual, Rank::SilverI);
    board->onCornerRankChosen(Rank::GoldI);
    auto* question = board->topAs<ABPopUp>();
    ASSERT_NE(question, nullptr);
    // Row 1 goes back and row 0 confirms.
    pressRow(question, 1);
    EXPECT_TRUE(routes->asked.empty()) << "back";
    // The dismissed question has to leave the stack, so that the next `topAs` finds the new one.
    board->stepUntilPopUpsGone();

    board->onCornerRankChosen(Rank::GoldI);
    pressRow(board->topAs<ABPopUp>(), 0);
    ASSERT_EQ(routes->asked.size(), 1u);
    EXPECT_EQ(routes->mode, GameMode::casual);
    EXPECT_EQ(routes->config[SaveKeys::configRank], valueOf(Rank::GoldI));
}

} // namespace
} // namespace engine::test
