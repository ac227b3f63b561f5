// The shipped explore levels, played as a player plays them: each opens on its own board from
// the resources, and a steady player (ExplorePlayer) sliding lines through the board's touch
// handlers reaches the level's target. The last level of each episode is won by clearing its
// crosses.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/board/BoardFileReader.h"
#include "game/board/PowerUp.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "tests/game/board/LineSlide.h"
#include "tests/game/modes/venture/ExplorePlayer.h"
#include "tests/game/modes/venture/ScoreLimitSceneFixture.h"

namespace engine::test {
namespace {

constexpr int kMostTurns = 250;
constexpr int kMostGoes = 3;

std::string shippedBoard(int episode, int level)
{
    std::ifstream in(std::string(TILVAN_SOURCE_DIR) + "/resources-src/data/explore/explore-" + std::to_string(episode) +
                     "-" + std::to_string(level) + ".tilvan");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int crossesOn(const ScoreLimitProbe* board)
{
    int crosses = 0;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            crosses += board->getTile(row, column)->getState().hasTypeOnSide(TileType::cross, 0) ? 1 : 0;
    return crosses;
}

class ExploreLevelsTest : public ScoreLimitSceneTest {
protected:
    // The opening tiles are the cells of the shipped file, which the resources carry.
    void expectShippedOpening(const ScoreLimitProbe* board, int episode, int level)
    {
        const std::string text = shippedBoard(episode, level);
        ASSERT_FALSE(text.empty());
        BoardCellGrid cells{};
        int two = 0, three = 0;
        BoardFileReader::parse(text, cells, two, three);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                const BoardCell& cell = cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                const TileState& tile = board->getTile(row, column)->getState();
                SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
                EXPECT_EQ(static_cast<int>(tile.type), cell.type);
                EXPECT_EQ(static_cast<int>(tile.splitType), cell.splitType);
                EXPECT_EQ(tile.splitLayout, cell.splitLayout);
                EXPECT_EQ(tile.number, cell.number);
                EXPECT_NE(tile.type, TileType::empty) << "an explore board is full";
            }
    }

    // A finger takes the power-up from its box and lets it go over the cell.
    static void dropPowerUp(ScoreLimitProbe* board, int slot, const PowerUpAim& aim)
    {
        Touch touch;
        putTouch(touch, board->_powerUpCentres[slot]);
        board->sceneTouchBegan(&touch, nullptr);
        const float size = board->getTileSize();
        const Vec2 cell = board->getGridRect().origin + Vec2((aim.column + 0.5f) * size, (aim.row + 0.5f) * size);
        putTouch(touch, cell - Vec2(0, board->_powerUpBoxSize));
        board->sceneTouchMoved(&touch, nullptr);
        board->sceneTouchEnded(&touch, nullptr);
    }

    // Uses a charged power-up where the player sees a use for it; whether one went.
    static bool usePowerUp(ScoreLimitProbe* board, ExplorePlayer& player, bool stuck)
    {
        for (int slot = 0; slot < 3; ++slot) {
            const PowerUp* box = board->_powerUps[slot];
            if (box == nullptr || !box->charged)
                continue;
            const PowerUpType type = box->type;
            if (const std::optional<PowerUpAim> aim = player.aim(board->makeScanGrid(), type, stuck)) {
                dropPowerUp(board, slot, *aim);
                // One the board refuses there is no point in offering again.
                return !box->charged || box->type != type;
            }
        }
        return false;
    }

    // Slides, and power-ups when no slide clears, until the level is won or nothing moves; the
    // turns taken.
    int playToTheEnd(ScoreLimitProbe* board, unsigned seed)
    {
        ExplorePlayer player(seed, board->_numberOfTypes);
        int turns = 0;
        while (!board->isLevelWon() && turns < kMostTurns) {
            double worth = 0;
            const std::optional<LineSlideChoice> slide = player.choose(board->makeScanGrid(), &worth);
            ++turns;
            if ((!slide || worth < ExplorePlayer::kClearsNow) && usePowerUp(board, player, !slide)) {
                settle(board);
                continue;
            }
            if (!slide)
                break;
            const int moves = board->_moveCount;
            slideLine(board, slide->row, slide->line, slide->shift);
            settle(board);
            // A slide the board refuses would only be offered again.
            if (board->_moveCount == moves)
                break;
        }
        return turns;
    }
};

// A level may take a player more than one go, as it would take anyone. "one and done", five
// shapes and bombs that lock their lines, is the hardest: this player wins about one go in four.
TEST_F(ExploreLevelsTest, EveryLevelOpensOnItsBoardAndASteadyPlayerWinsItWithinThreeGoes)
{
    const nlohmann::json& table = VentureEpisodeTable::getInstance();
    for (int episode = 0; episode < static_cast<int>(table.size()); ++episode)
        for (int level = 0; level < VentureEpisodeTable::getLevelCount(table, episode); ++level) {
            const nlohmann::json config = VentureEpisodeTable::getLevel(table, episode, level);
            SCOPED_TRACE(testing::Message() << episode << "-" << level << " " << config["name"]);
            bool won = false;
            std::string goes;
            for (int go = 1; go <= kMostGoes && !won; ++go) {
                // Each go deals its own tiles, as a new go in the game does.
                LaunchOptions seeded = LaunchOptions::current();
                seeded.seed = static_cast<unsigned>(17 + go);
                LaunchOptions::setCurrent(seeded);
                ScoreLimitProbe* board = makeTableLevel(episode, level);
                expectShippedOpening(board, episode, level);
                const int crosses = crossesOn(board);
                step(board, 80);
                settle(board);
                EXPECT_EQ(board->getScore(), 0) << "the opening board hands over no run";
                const int turns = playToTheEnd(board, static_cast<unsigned>(100 * episode + 10 * level + go));
                won = board->isLevelWon();
                goes += " " + std::to_string(board->getScore()) + " in " + std::to_string(turns) + " turns;";
                if (config["description"] == "classic, clear specials") {
                    EXPECT_GE(crosses, 3) << "specials to clear";
                    if (won) {
                        EXPECT_EQ(crossesOn(board), 0) << "and cleared on the way";
                    }
                }
            }
            EXPECT_TRUE(won) << "target " << config["scoreToReach"] << ", reached" << goes;
        }
}

} // namespace
} // namespace engine::test
