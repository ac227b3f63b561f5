/*
 * Finds vertical room for a rectangle of words among boxes stored with their margins already
 * added. Both placement queries, the least move and the tallest gap, read the same list of free
 * spans, which is rebuilt on every call, so a box counts only in queries made after it was added.
 */
#include "game/board/PromptRoom.h"

#include <algorithm>
#include <cmath>

void PromptRoom::keepClearOf(const engine::Rect& box, float margin)
{
    // An empty box blocks nothing, but grown by the margin it would become a real obstacle.
    if (box.size.width <= 0 || box.size.height <= 0)
        return;
    _keepOuts.emplace_back(box.origin - engine::Vec2(margin, margin),
        engine::Size(box.size.width + 2 * margin, box.size.height + 2 * margin));
}

bool PromptRoom::isInTheWay(const engine::Rect& words) const
{
    return std::any_of(_keepOuts.begin(), _keepOuts.end(),
        [&words](const engine::Rect& keepOut) { return keepOut.intersectsRect(words); });
}

std::vector<PromptRoom::Span> PromptRoom::gapsBeside(const engine::Rect& words) const
{
    std::vector<Span> taken;
    for (const engine::Rect& keepOut : _keepOuts)
        if (keepOut.getMinX() < words.getMaxX() && words.getMinX() < keepOut.getMaxX())
            taken.push_back({keepOut.getMinY(), keepOut.getMaxY()});
    std::sort(taken.begin(), taken.end(), [](const Span& a, const Span& b) { return a.low < b.low; });
    std::vector<Span> gaps;
    // free climbs to the highest top met so far, which merges overlapping boxes: between 0 and
    // 100, boxes at 20-50 and 30-40 leave the gaps 0-20 and 50-100.
    float free = _floor;
    for (const Span& span : taken) {
        const float top = std::min(span.low, _ceiling);
        if (top > free)
            gaps.push_back({free, top});
        free = std::max(free, span.high);
    }
    if (_ceiling > free)
        gaps.push_back({free, _ceiling});
    return gaps;
}

std::optional<float> PromptRoom::riseToClear(const engine::Rect& words) const
{
    const float height = words.size.height;
    std::optional<float> best;
    for (const Span& gap : gapsBeside(words)) {
        if (gap.high - gap.low < height)
            continue;
        const float rise = std::clamp(words.getMinY(), gap.low, gap.high - height) - words.getMinY();
        if (!best || std::abs(rise) < std::abs(*best))
            best = rise;
    }
    return best;
}

PromptRoom::Gap PromptRoom::tallestGap(const engine::Rect& words) const
{
    Gap tallest;
    for (const Span& gap : gapsBeside(words))
        if (gap.high - gap.low > tallest.height)
            tallest = {gap.high - gap.low, (gap.low + gap.high - words.getMinY() - words.getMaxY()) / 2};
    return tallest;
}
