#include "game/ui/FocusSearch.h"

#include <algorithm>
#include <limits>

using engine::Vec2;

float focusScoreUp(Vec2 focus, Vec2 candidate)
{
    return candidate.y - focus.y;
}

float focusScoreDown(Vec2 focus, Vec2 candidate)
{
    return focus.y - candidate.y;
}

float focusScoreLeft(Vec2 focus, Vec2 candidate)
{
    return focus.x - candidate.x;
}

float focusScoreRight(Vec2 focus, Vec2 candidate)
{
    return candidate.x - focus.x;
}

float focusScoreDistance(Vec2 focus, Vec2 candidate)
{
    return focus.distance(candidate);
}

bool isSameFocusPoint(Vec2 a, Vec2 b)
{
    return a.x == b.x && a.y == b.y;
}

FocusTarget findFocusTarget(const std::vector<std::vector<Vec2>>& rows, FocusTarget focus, FocusScore score,
                            bool searchOtherRows)
{
    FocusTarget best = focus;
    if (focus.row < 0 || static_cast<std::size_t>(focus.row) >= rows.size())
        return best;
    const Vec2 from = focus.point;
    float bestScore = std::numeric_limits<float>::max();
    const auto scan = [&](std::size_t rowIndex) {
        for (const Vec2& candidate : rows[rowIndex]) {
            const float s = score(from, candidate);
            if (!(s > 0.0f))
                continue;
            const bool nearer =
                s == bestScore && (candidate - from).lengthSquared() < (best.point - from).lengthSquared();
            if (s < bestScore || nearer) {
                best = FocusTarget{candidate, static_cast<int>(rowIndex)};
                bestScore = s;
            }
        }
    };
    scan(static_cast<std::size_t>(focus.row));
    if (!searchOtherRows || !isSameFocusPoint(best.point, from))
        return best;
    const std::vector<Vec2>& focused = rows[static_cast<std::size_t>(focus.row)];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row that repeats the focus row's points was searched already.
        if (!std::equal(rows[i].begin(), rows[i].end(), focused.begin(), focused.end(), isSameFocusPoint))
            scan(i);
    }
    return best;
}
