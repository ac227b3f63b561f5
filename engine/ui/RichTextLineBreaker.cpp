#include "engine/ui/RichTextLineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/LineBreaks.h"

namespace engine::ui {

bool mayHangPastLineEnd(const std::string& c)
{
    switch (LineBreaks::codePointOf(c)) {
    case 0x3001: // ideographic comma and full stop
    case 0x3002:
    case 0xFF0C: // full-width comma and full stop
    case 0xFF0E:
        return true;
    default:
        return false;
    }
}

RichTextLineBreaker::RichTextLineBreaker(const std::vector<std::string>& chars, float space, bool emptyLine,
                                         Measure measure, LineBreaks::Unit unit, Around around)
    : _chars(chars),
      _count(static_cast<int>(chars.size())),
      _space(space),
      _emptyLine(emptyLine),
      _measure(std::move(measure)),
      _unit(unit),
      _around(std::move(around)),
      _hanOrKana(LineBreaks::hasHanOrKana(chars))
{
    std::vector<std::string> text = _around.before;
    text.insert(text.end(), chars.begin(), chars.end());
    const std::vector<bool> all = LineBreaks::opportunities(text, unit, _around.language);
    _opportunities.assign(all.begin() + static_cast<std::ptrdiff_t>(_around.before.size()), all.end());
}

int RichTextLineBreaker::estimate(float runWidth, float space, std::size_t count, float fontSize)
{
    double guess = 0.0;
    if (runWidth > 0.0f) {
        guess = static_cast<double>(space) / runWidth * static_cast<double>(count);
    } else if (fontSize > 0.0f) {
        guess = static_cast<double>(space) / fontSize;
    }
    // A font size of zero or below, or a vast free width, must not make the cast undefined.
    if (!std::isfinite(guess) || guess <= 0.0) {
        return 0;
    }
    return static_cast<int>(std::min(guess, static_cast<double>(std::numeric_limits<int>::max() / 2)));
}

float RichTextLineBreaker::widthOf(int count) const
{
    return _measure(static_cast<std::size_t>(std::clamp(count, 0, _count)));
}

// How many leading characters fit, searched from the estimate; 0 when not even one does.
int RichTextLineBreaker::fittingCount(int estimate) const
{
    int i = std::clamp(estimate, 0, _count);
    float width = widthOf(i);
    if (width > _space) {
        while (width > _space && i > 0) {
            --i;
            width = widthOf(i);
        }
    } else {
        while (width < _space && i < _count) {
            width = widthOf(i + 1);
            if (width <= _space) {
                ++i;
            }
        }
    }
    return std::max(i, 0);
}

int RichTextLineBreaker::splitByCharacter(int estimate) const
{
    const int fitting = fittingCount(estimate);
    if (fitting > 0) {
        return fitting;
    }
    return _emptyLine ? 1 : 0;
}

int RichTextLineBreaker::previousOpportunity(int index) const
{
    for (int i = std::min(index, _count); i > 0; --i) {
        if (_opportunities[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return 0;
}

int RichTextLineBreaker::nextOpportunity(int index) const
{
    for (int i = std::max(index + 1, 1); i < _count; ++i) {
        if (_opportunities[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return _count;
}

// The longest prefix that ends where a line may break and still fits; searched forward or back
// from the estimate, one opportunity at a time.
int RichTextLineBreaker::splitByWord(int estimate) const
{
    int best = 0;
    const int start = previousOpportunity(estimate);
    if (start == 0 || fitsWithHangingEnd(start)) {
        best = start;
        for (int j = nextOpportunity(start); best < _count && fitsWithHangingEnd(j); j = nextOpportunity(j)) {
            best = j;
        }
    } else {
        for (int j = previousOpportunity(start - 1); j > 0 && best == 0; j = previousOpportunity(j - 1)) {
            if (fitsWithHangingEnd(j)) {
                best = j;
            }
        }
    }
    if (best > 0 || !_emptyLine) {
        return best;
    }
    return forcedSplit(estimate);
}

// The spaces a piece ends with, or an ideographic stop, may stand past the line's edge rather
// than send the piece down.
bool RichTextLineBreaker::fitsWithHangingEnd(int count) const
{
    int shown = count;
    while (shown > 0 &&
           LineBreaks::isBreakingSpace(LineBreaks::codePointOf(_chars[static_cast<std::size_t>(shown - 1)]))) {
        --shown;
    }
    if (shown == count && count > 1 && mayHangPastLineEnd(_chars[static_cast<std::size_t>(count - 1)])) {
        --shown;
    }
    return widthOf(shown) <= _space;
}

// Nothing that ends at an opportunity fits an empty line. The first piece of a Chinese or
// Japanese run is cut as LineBreaks cuts a piece too wide for any line, behind as many of its
// characters as fit; a word of any other text goes whole, past the line's edge.
int RichTextLineBreaker::forcedSplit(int estimate) const
{
    const int piece = nextOpportunity(0);
    if (!_hanOrKana) {
        return piece;
    }
    const std::vector<std::string> head(_chars.begin(), _chars.begin() + piece);
    const int fitting = std::min(fittingCount(std::min(estimate, piece)), piece);
    return static_cast<int>(LineBreaks::cutInside(LineBreaks::codePointsOf(head), static_cast<std::size_t>(fitting),
                                                  _unit, _around.language));
}

} // namespace engine::ui
