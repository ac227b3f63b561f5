#pragma once

#include <vector>

#include "engine/base/Vec2.h"

// The search both focus managers run for a direction key: a score per candidate, of which
// only those above 0 count and the smallest wins. The y axis points up.
using FocusScore = float (*)(engine::Vec2 focus, engine::Vec2 candidate);

float focusScoreUp(engine::Vec2 focus, engine::Vec2 candidate);
float focusScoreDown(engine::Vec2 focus, engine::Vec2 candidate);
float focusScoreLeft(engine::Vec2 focus, engine::Vec2 candidate);
float focusScoreRight(engine::Vec2 focus, engine::Vec2 candidate);
float focusScoreDistance(engine::Vec2 focus, engine::Vec2 candidate);

enum class FocusDirection { none, up, down, left, right };

// The d-pad, the left stick and the spare codes 1019 to 1022 move the focus; the right stick
// and every other key do not.
FocusDirection focusDirectionForKey(int keyCode);
FocusScore focusScoreFor(FocusDirection direction);

// Exact: "nothing that way" means the search kept the focus itself.
bool isSameFocusPoint(engine::Vec2 a, engine::Vec2 b);

struct FocusTarget {
    engine::Vec2 point;
    int row = 0;
};

// The best point of the focus row; only when that row has none, and searchOtherRows is set,
// the best of the rows that differ from it. Ties go to the nearer point, then the earlier
// row and point. Without a candidate the focus itself comes back.
FocusTarget findFocusTarget(const std::vector<std::vector<engine::Vec2>>& rows, FocusTarget focus,
                            FocusScore score, bool searchOtherRows);
