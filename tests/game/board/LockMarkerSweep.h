// Where a board's lock markers go on the screen: each shown marker is stepped through its slide
// frame by frame from the moment it was shown, and the rectangles it covered are gathered.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/scene/Node.h"
#include "game/visual/RowColLock.h"

namespace engine::test {

struct LockMarkerSweep {
    Rect first;  // where the marker was when it was shown
    Rect swept;  // everything it covered on its way out and back
    Rect rest;   // where it settled
};

// The node's content rectangle on the screen; its ancestors only move it.
inline Rect screenBoxOf(const Node* node)
{
    const Rect box = node->getBoundingBox();
    const Node* parent = node->getParent();
    if (parent == nullptr)
        return box;
    const Vec2 low = parent->localToWorld(box.origin);
    const Vec2 high = parent->localToWorld(Vec2(box.getMaxX(), box.getMaxY()));
    return Rect(low, Size(high.x - low.x, high.y - low.y));
}

inline Rect unionOf(const Rect& a, const Rect& b)
{
    const float x = std::min(a.getMinX(), b.getMinX());
    const float y = std::min(a.getMinY(), b.getMinY());
    return Rect(x, y, std::max(a.getMaxX(), b.getMaxX()) - x, std::max(a.getMaxY(), b.getMaxY()) - y);
}

// Overlapping by more than a hair: rectangles that only touch do not clash.
inline bool overlaps(const Rect& a, const Rect& b)
{
    constexpr float hair = 0.01f;
    return a.getMinX() + hair < b.getMaxX() && b.getMinX() + hair < a.getMaxX() && a.getMinY() + hair < b.getMaxY() &&
           b.getMinY() + hair < a.getMaxY();
}

inline bool within(const Rect& inner, const Rect& outer)
{
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}

// Steps every shown marker through its quarter-second slide and a little beyond.
inline std::vector<LockMarkerSweep> sweepShownLockMarkers(
    std::initializer_list<const std::vector<RowColLock*>*> lockLists)
{
    std::vector<LockMarkerSweep> sweeps;
    for (const std::vector<RowColLock*>* locks : lockLists) {
        for (RowColLock* lock : *locks) {
            if (!lock->isVisible() || lock->getChildren().empty())
                continue;
            const Node* marker = lock->getChildren().at(0);
            LockMarkerSweep sweep;
            sweep.first = screenBoxOf(marker);
            sweep.swept = sweep.first;
            for (int frame = 0; frame < 24; ++frame) {
                lock->update(1.0f / 64.0f);
                sweep.swept = unionOf(sweep.swept, screenBoxOf(marker));
            }
            sweep.rest = screenBoxOf(marker);
            sweeps.push_back(sweep);
        }
    }
    return sweeps;
}

} // namespace engine::test
