#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/popups/StatLines.h"

namespace engine::test {
namespace {

// Every card's figures are set alike: each marker takes the value in bold, a value that holds
// the marker itself is not taken apart, and the lines keep the order they were added in.
TEST(StatLinesTest, EveryMarkerTakesTheValueInBoldInTheOrderAdded)
{
    StatLines lines;
    lines.add("Score: [x]", std::int64_t{4200});
    lines.add("mode: [x]", std::string("casual"));
    lines.add("[x] of [x]", std::int64_t{-3});
    lines.add("no marker", std::string("7"));
    lines.add("[x]", std::string("[x]"));
    lines.add("", std::int64_t{9000000000});
    const std::vector<std::string> expected = {"Score: <b>4200</b>", "mode: <b>casual</b>",
        "<b>-3</b> of <b>-3</b>", "no marker", "<b>[x]</b>", ""};
    EXPECT_EQ(lines.take(), expected);
    EXPECT_EQ(StatLines::line("Moves [x]", "12"), "Moves <b>12</b>");
}

} // namespace
} // namespace engine::test
