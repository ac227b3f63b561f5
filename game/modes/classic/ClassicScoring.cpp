/*
 * Turns one resolution pass into points and sets how many clears a level's first phase takes.
 * passPoints scales runPoints by the rank, level and chain factors and then adds levelBonus, which
 * the chain does not multiply. factorsOf gives casual passes their own base values and leaves
 * their rank and level factors at 0.
 */
#include "game/modes/classic/ClassicScoring.h"

#include <algorithm>
#include <cmath>

#include "game/board/GameMode.h"
#include "game/visual/Easing.h"

namespace {

// The per-mode factors of a pass.
struct Factors {
    float base = 3.0f;
    float firstExtra = 2.0f;
    float connection = 2.25f;
    float rank = 0.0f;
    float level = 0.0f;
};

Factors factorsOf(const ClassicPass& pass)
{
    Factors f;
    const int levels = std::min(pass.levelsDone, 9);
    if (pass.mode == GameMode::casual) {
        const float t = static_cast<float>(ClassicScoring::casualBase(pass.rank));
        f.base = t;
        f.firstExtra = 1.0f;
        f.connection = t * 0.5f;
        return f;
    }
    if (pass.rank >= 6) {
        f.rank = 3.0f;
        // Nine levels give 9 * 0.25 * 1.25 = 2.8125, and further levels add nothing because of the
        // cap above.
        f.level = levels * 0.25f * 1.25f;
    } else {
        f.rank = pass.rank > 2 ? 1.0f : 0.0f;
        f.level = levels * 0.25f;
    }
    return f;
}

} // namespace

int ClassicScoring::casualBase(int rank)
{
    return rank >= 1 && rank <= 5 ? rank + 1 : 1;
}

float ClassicScoring::runPoints(const ClassicPass& pass)
{
    const Factors f = factorsOf(pass);
    float points = 0.0f;
    for (const ScoredRun& run : pass.runs) {
        points += f.base;
        float extra = f.firstExtra;
        // Tiles past the third earn a rising extra that stops at 6. A classic run of 5 scores 3 +
        // 2 + 3 = 8.
        for (int tile = 3; tile < run.length; ++tile) {
            points += extra;
            if (extra < 6.0f)
                extra += 1.0f;
        }
        if (run.connected)
            points += f.connection;
    }
    points += f.connection * static_cast<float>(pass.diagonalUnsplits);
    points += 2.0f * f.connection * static_cast<float>(pass.straightUnsplits);
    return points;
}

float ClassicScoring::levelBonus(const ClassicPass& pass)
{
    if (!pass.levelBonus)
        return 0.0f;
    if (pass.mode == GameMode::casual)
        return static_cast<float>(casualBase(pass.rank) * 6);
    const Factors f = factorsOf(pass);
    const float levels = static_cast<float>(pass.levelsDone);
    if (pass.rank < 6)
        return 11.0f * (f.rank + 1.0f) * levels;
    // q falls from 1 after one level to 0 from the seventh on, and the level count is not capped
    // at 9 here. At rank 6 one level gives 178.75 * 4 = 715 and seven give 27.5 * 4 * 7 = 770.
    const float q = pass.levelsDone == 0 ? 1.0f : 1.0f - std::min((levels - 1.0f) / 6.0f, 1.0f);
    return (27.5f + 151.25f * q) * (f.rank + 1.0f) * levels;
}

int ClassicScoring::passPoints(const ClassicPass& pass)
{
    const Factors f = factorsOf(pass);
    const int chain = pass.mode == GameMode::casual ? pass.chainRuns + pass.chainPasses : pass.chainRuns;
    // Truncating before the bonus is added keeps two fractions from joining into an extra point. A
    // classic run of 4 at rank 0, with no levels and chainRuns at 1, gives 5 * 1.25 = 6.25, so 6.
    const float scaled = std::trunc((1.0f + f.rank + f.level) * runPoints(pass) * (chain * 0.25f + 1.0f));
    return static_cast<int>(std::trunc(levelBonus(pass) + scaled));
}

// The first phase shortens over the first two dozen levels and then lengthens again: the ease
// is not held at its end, so long runs meet longer lines.
int ClassicScoring::levelLength(int levelsDone, GameMode mode)
{
    const float e = easeOutQuad(static_cast<float>(levelsDone) / 24.0f, 0.0f, 1.0f, 1.0f);
    const int length = static_cast<int>(std::trunc((1.0f - e) * 35.0f));
    const int shortened = static_cast<int>(std::trunc(static_cast<float>(length) * 0.92f));
    // An ease of 0 gives 35 clears, cut to 32 by the 0.92; as the ease nears 1 this floor takes
    // over.
    return std::max(mode == GameMode::casual ? 14 : 8, shortened);
}
