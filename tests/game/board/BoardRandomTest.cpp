/*
 * Checks the board's random draws against the fixed output of a seeded std::mt19937, so a helper
 * that consumes more or fewer raw values than expected shows up as a different number. Tests
 * compare either the result or the next raw draw with known values. The last one goes through the
 * shared launch options and puts them back before it checks.
 */
#include "game/app/LaunchOptions.h"
#include "game/board/BoardRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

std::mt19937 seeded()
{
    return std::mt19937(5489u);
}

TEST(BoardRandom, IntegerDrawsFollowTheBitmaskRejection)
{
    auto random = seeded();
    EXPECT_EQ(randomUInt(random), 3499211612u);

    random = seeded();
    // The range 0 to 5 needs three bits, and the low three bits of 3499211612 are 100, which is 4.
    EXPECT_EQ(randomInt(random, 0, 5), 4);
    // 581869302 and 3890346734 both give 6 in the low three bits and are drawn again.
    EXPECT_EQ(randomInt(random, 0, 5), 1);
    auto reference = seeded();
    // One draw gave the 4, then two rejected and one accepted gave the 1: four in all.
    reference.discard(4);
    EXPECT_EQ(randomUInt(random), reference());

    random = seeded();
    EXPECT_EQ(randomInt(random, 10, 13), 10);
}

TEST(BoardRandom, EmptyOrReversedRangesDrawNothing)
{
    for (auto [min, max] : {std::pair{3, 3}, std::pair{7, 2}}) {
        auto random = seeded();
        EXPECT_EQ(randomInt(random, min, max), min);
        EXPECT_EQ(randomUInt(random), 3499211612u) << min << ".." << max;
    }
    auto random = seeded();
    EXPECT_EQ(randomFloat(random, 1.5f, 1.5f), 1.5f);
}

TEST(BoardRandom, FullIntegerRangeIsOneRawDraw)
{
    auto random = seeded();
    // The raw bits come back unchanged; adding the minimum to them would flip the top bit.
    EXPECT_EQ(static_cast<std::uint32_t>(randomInt(random, std::numeric_limits<int>::min(),
                  std::numeric_limits<int>::max())),
        3499211612u);
}

TEST(BoardRandom, FloatsStayBelowMaxEvenWhenRoundingReachesIt)
{
    auto random = seeded();
    const float first = randomFloat(random, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(first, static_cast<float>(3499211612.0 / 4294967296.0));
    for (int i = 0; i < 10000; ++i) {
        const float value = randomFloat(random, 0.0f, 1.0f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    // The largest draw rounds to 1.0f in float.
    EXPECT_EQ(floatInRange(0xffffffffu, 0.0f, 1.0f), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(floatInRange(0xffffffffu, -2.0f, -1.0f), std::nextafter(-1.0f, -2.0f));
    EXPECT_EQ(floatInRange(0u, 0.35f, 0.55f), 0.35f);
}

TEST(BoardRandom, TheCommandLineSeedFixesTheReseed)
{
    const LaunchOptions saved = LaunchOptions::current();
    LaunchOptions options = saved;
    options.hasSeed = true;
    options.seed = 5489u;
    LaunchOptions::setCurrent(options);
    // Seeded with 1, so the expected value has to come from the seed in the options.
    std::mt19937 random(1u);
    reseedRandom(random);
    LaunchOptions::setCurrent(saved);
    EXPECT_EQ(randomUInt(random), 3499211612u);
}

} // namespace
