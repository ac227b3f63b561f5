#include <gtest/gtest.h>

#include "tests/game/board/BoardSceneTest.h"
#include "tests/game/board/BoardSoak.h"

namespace engine::test {
namespace {

using BoardSoakTest = BoardSceneTest;

// The scene's own rules under random play, specials and links now and then: every move, with
// all it sets off, leaves a full, settled and bright board that holds no run. The long form is
// bench_match_scan's.
TEST_F(BoardSoakTest, RandomMovesAlwaysLeaveASettledBoard)
{
    constexpr int kMoves = 300;
    BoardSoak soak(20261214u);
    for (int move = 0; move < kMoves; ++move) {
        const char* fault = soak.playMove();
        ASSERT_EQ(fault, nullptr) << fault << " after move " << move << "\n" << soak.board()->describe();
    }
    // The moves do clear and refill: the checks are not of a board that never changed.
    EXPECT_GT(soak.board()->runs, kMoves / 10);
    EXPECT_GT(soak.board()->refills, kMoves / 4);
}

} // namespace
} // namespace engine::test
