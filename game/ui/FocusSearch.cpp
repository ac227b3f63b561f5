/*
 * Chooses where a direction key takes the focus. A key becomes a direction, the direction a score
 * function, and findFocusTarget runs that score over rows of points. Nothing is stored between
 * calls; the caller passes in its focus and decides what to do with the answer.
 */
#include "game/ui/FocusSearch.h"

#include <algorithm>
#include <limits>

#include "engine/core/Controller.h"

using engine::Vec2;

// Only the one axis counts, here and in the other directional scores: going up from (0, 0), the
// point (90, 10) beats (0, 20), with 10 against 20.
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

// A candidate exactly on the focus scores 0, which the search passes over.
float focusScoreDistance(Vec2 focus, Vec2 candidate)
{
    return focus.distance(candidate);
}

FocusDirection focusDirectionForKey(int keyCode)
{
    using Key = engine::Controller::Key;
    // Codes the controller layer never sends, kept for input that names directions so.
    constexpr int spareUp = 1019, spareDown = 1020, spareLeft = 1021, spareRight = 1022;
    switch (keyCode) {
    case Key::DPAD_UP:
    case Key::LEFT_THUMBSTICK_UP:
    case spareUp:
        return FocusDirection::up;
    case Key::DPAD_DOWN:
    case Key::LEFT_THUMBSTICK_DOWN:
    case spareDown:
        return FocusDirection::down;
    case Key::DPAD_LEFT:
    case Key::LEFT_THUMBSTICK_LEFT:
    case spareLeft:
        return FocusDirection::left;
    case Key::DPAD_RIGHT:
    case Key::LEFT_THUMBSTICK_RIGHT:
    case spareRight:
        return FocusDirection::right;
    default:
        return FocusDirection::none;
    }
}

FocusScore focusScoreFor(FocusDirection direction)
{
    switch (direction) {
    case FocusDirection::up:
        return focusScoreUp;
    case FocusDirection::down:
        return focusScoreDown;
    case FocusDirection::left:
        return focusScoreLeft;
    case FocusDirection::right:
        return focusScoreRight;
    case FocusDirection::none:
        break;
    }
    // The search calls its score unchecked, so callers must sort out "none" beforehand.
    return nullptr;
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
            // Written as a negation so that a score that is not a number is skipped too.
            if (!(s > 0.0f))
                continue;
            // Going up from (0, 0), the points (30, 10) and (10, 10) both score 10; the second
            // wins with a squared distance of 100 against 900. At equal distance the earlier one
            // stays, as the comparison is strict.
            const bool nearer =
                s == bestScore && (candidate - from).lengthSquared() < (best.point - from).lengthSquared();
            if (s < bestScore || nearer) {
                best = FocusTarget{candidate, static_cast<int>(rowIndex)};
                bestScore = s;
            }
        }
    };
    // The focus row has precedence: a point scoring 50 there beats one scoring 5 in another row.
    scan(static_cast<std::size_t>(focus.row));
    if (!searchOtherRows || !isSameFocusPoint(best.point, from))
        return best;
    const std::vector<Vec2>& focused = rows[static_cast<std::size_t>(focus.row)];
    // Comparing contents also leaves out the focus row itself, so no index check is needed.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row that repeats the focus row's points was searched already.
        if (!std::equal(rows[i].begin(), rows[i].end(), focused.begin(), focused.end(), isSameFocusPoint))
            scan(i);
    }
    return best;
}
