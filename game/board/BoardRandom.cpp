/*
 * Draws the board's random numbers from raw 32-bit generator outputs. A float takes one output and
 * an integer may take several, since outputs outside the range are thrown away; equal bounds take
 * none. Changing how often a function draws shifts everything drawn after it.
 */
#include "game/board/BoardRandom.h"

#include "game/app/LaunchOptions.h"

#include <cmath>

void reseedRandom(std::mt19937& random)
{
    const LaunchOptions& options = LaunchOptions::current();
    if (options.hasSeed) {
        random.seed(options.seed);
        return;
    }
    std::random_device device("/dev/urandom");
    random.seed(static_cast<std::uint32_t>(device()));
}

std::uint32_t randomUInt(std::mt19937& random)
{
    return static_cast<std::uint32_t>(random());
}

float randomFloat(std::mt19937& random, float min, float max)
{
    if (min == max)
        return min;
    return floatInRange(randomUInt(random), min, max);
}

float floatInRange(std::uint32_t draw, float min, float max)
{
    if (min == max)
        return min;
    const double u = static_cast<double>(draw) * 0x1p-32;
    // The largest draw between 0 and 1 gives 1 - 2^-32, which as a float becomes 1; the result is
    // then the next float below.
    const float result = static_cast<float>(min + (static_cast<double>(max) - min) * u);
    // Rounding to float can reach max itself, which callers treat as out of range.
    if (min < max && result >= max)
        return std::nextafter(max, min);
    if (min > max && result <= max)
        return std::nextafter(max, min);
    return result;
}

int randomInt(std::mt19937& random, int min, int max)
{
    if (min >= max)
        return min;
    // Widened to 64 bits because the distance between two ints can pass the int range.
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    if (range == (std::uint64_t{1} << 32))
        return static_cast<int>(randomUInt(random));
    const std::uint32_t largest = static_cast<std::uint32_t>(range - 1);
    // The mask covers the range with ones: for 1 to 6, largest is 5 and the mask 7, so 6 and 7 are
    // drawn again and 3 gives 4. A remainder would favour some values.
    std::uint32_t mask = largest;
    for (int shift = 1; shift < 32; shift <<= 1)
        mask |= mask >> shift;
    std::uint32_t value;
    do {
        value = randomUInt(random) & mask;
    } while (value >= range);
    return static_cast<int>(static_cast<std::int64_t>(min) + value);
}
