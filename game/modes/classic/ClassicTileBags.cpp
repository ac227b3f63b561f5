/*
 * Fills an empty bag with a shuffled mix of plain and special tile kinds, and a second bag with
 * plain breathers. refill sets a budget of specials from board size, rank and levels, shares it
 * out by the weights from specialWeights, pads with plain tiles and shuffles. Each random choice
 * advances the one generator passed in, so the order and number of draws are part of the result:
 * moving a draw changes what a seed deals.
 */
#include "game/modes/classic/ClassicTileBags.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "game/board/BoardRandom.h"
#include "game/board/GameMode.h"

namespace {

int truncated(float value)
{
    return static_cast<int>(std::trunc(value));
}

// The weights of the special kinds at the rank, normalised; only the kinds the rank has reached
// draw from the generator, in kind order.
std::array<float, 4> specialWeights(std::mt19937& random, const ClassicTileBags::Settings& s)
{
    std::array<float, 4> w{};
    if (s.rank >= 3)
        w[0] = randomFloat(random, 0.35f, 0.55f);
    if (s.rank >= 4)
        w[1] = randomFloat(random, 0.3f, 0.4f);
    if (s.rank >= 5)
        w[2] = randomFloat(random, 0.35f, 0.55f);
    if (s.rank >= 6 && s.levelsDone >= 4)
        w[3] = randomFloat(random, 0.15f, 0.25f);
    const float sum = w[0] + w[1] + w[2] + w[3];
    // Below rank 3 all four weights are 0, and dividing by their sum would give NaN.
    if (sum > 0.0f)
        for (float& weight : w)
            weight /= sum;
    return w;
}

} // namespace

void ClassicTileBags::shuffle(std::mt19937& random, std::vector<int>& items)
{
    const int size = static_cast<int>(items.size());
    // Four items take three draws, from 0 to 3, 0 to 2 and 0 to 1; the last place has nothing left
    // to swap with.
    for (int p = 0; p + 1 < size; ++p) {
        const int j = randomInt(random, 0, size - 1 - p);
        if (j > 0)
            std::swap(items[static_cast<std::size_t>(p)], items[static_cast<std::size_t>(p + j)]);
    }
}

int ClassicTileBags::refill(std::mt19937& random, const Settings& s, std::vector<int>& bag, std::vector<int>& breather)
{
    const bool casual = s.mode == GameMode::casual;
    const int m = s.cells * 2;
    const int a = truncated(static_cast<float>(m) * (casual ? 0.2f : 0.375f));
    const std::array<float, 4> w = specialWeights(random, s);

    const int v = truncated(static_cast<float>(a) * 0.75f);
    const int fifth = truncated(static_cast<float>(s.levelsDone) * 0.2f);
    // With 16 cells in classic, m is 32, a is 12 and v is 9, so u is at most 3. At no levels u is
    // 2, x is 0 or 1 and e is 1, which gives 1 or 2 specials at rank 3. Low ranks can make the
    // budget negative; then no special is placed and no breather added.
    const int u = std::min(a - v, casual ? fifth : s.levelsDone + 2);
    const int x = u > 1 ? randomInt(random, 0, u - 1) : randomInt(random, 0, 0);
    const int e = std::min((casual ? fifth : s.levelsDone) + 1, v);
    const int specials = std::min(a, s.rank - 3 + x + e);

    std::array<int, 4> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = truncated(w[i] * static_cast<float>(specials));
    const int placed = counts[0] + counts[1] + counts[2] + counts[3];
    // Truncation can leave units over: weights of 0.5 and 0.5 with 3 specials place one each, and
    // the third is drawn. An f of 0.7 passes the first edge at 0.5 and lands on the second kind.
    // With all weights 0 no kind takes the unit.
    for (int unit = 0; unit < specials - placed; ++unit) {
        const float f = randomFloat(random, 0.0f, 1.0f);
        float edge = 0.0f;
        for (std::size_t i = 0; i < counts.size(); ++i) {
            edge += w[i];
            if (f < edge) {
                ++counts[i];
                break;
            }
        }
    }

    // Counts what was really placed, so a unit no kind took becomes a plain tile.
    int plainCount = m - (counts[0] + counts[1] + counts[2] + counts[3]);
    plainCount += randomInt(random, 0, truncated(static_cast<float>(plainCount) * 0.3f));
    if (plainCount < 1)
        plainCount = randomInt(random, 2, 4);

    // Must keep the order of the weights in specialWeights, since index i links the two; the enum
    // values are not the indices.
    const std::array<int, 4> kinds{diagonalSplit, connected, mystery, straightSplit};
    bag.insert(bag.end(), static_cast<std::size_t>(plainCount), plain);
    for (std::size_t i = 0; i < kinds.size(); ++i)
        bag.insert(bag.end(), static_cast<std::size_t>(std::max(0, counts[i])), kinds[i]);
    shuffle(random, bag);

    const float f = casual ? 0.4f + std::min(static_cast<float>(s.levelsDone) / 10.0f * 0.05f, 0.3f) : 0.25f;
    const float n = static_cast<float>(bag.size());
    // A classic bag of 40 draws p from 10 to 20. With 6 specials of a possible 12 and p at 16, 8
    // breathers go in, yet the caller gets p itself.
    const int p = randomInt(random, truncated(f * n), truncated(2.0f * f * n));
    const int breathers = truncated(static_cast<float>(specials) / static_cast<float>(a) * static_cast<float>(p));
    if (breathers >= 1)
        breather.insert(breather.end(), static_cast<std::size_t>(breathers), plain);
    return p;
}
