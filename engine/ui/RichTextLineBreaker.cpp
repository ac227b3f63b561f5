#include "engine/ui/RichTextLineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/LineBreaks.h"

namespace engine::ui {

bool isBreakCharacter(const std::string& c)
{
    return LineBreaks::isBreakCharacter(c);
}

bool mayStartLine(const std::string& c)
{
    const char32_t point = LineBreaks::codePointOf(c);
    return point == 0 || LineBreaks::mayStartLine(point);
}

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

bool RichTextLineBreaker::mayBreakInFront() const
{
    return _opportunities.front();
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

bool RichTextLineBreaker::breaksAt(int index) const
{
    return index >= 0 && index < _count && isBreakCharacter(_chars[static_cast<std::size_t>(index)]);
}

bool RichTextLineBreaker::startsLineAt(int index) const
{
    return index < 0 || index >= _count || mayStartLine(_chars[static_cast<std::size_t>(index)]);
}

int RichTextLineBreaker::next(int index) const
{
    for (int i = index + 1; i < _count; ++i) {
        if (breaksAt(i)) {
            return i;
        }
    }
    return _count;
}

// A character that may not begin a line stays with the ones before it, so the line may end
// just behind it; that is only a break when the character is itself a break opportunity
// (the closing marks of CJK text). A full stop or exclamation mark inside a word ("3.5")
// gives no place to end the line, and the search goes on to the next break character.
int RichTextLineBreaker::jump(int index) const
{
    if (startsLineAt(index) || !breaksAt(index)) {
        return next(index);
    }
    return index + 1;
}

int RichTextLineBreaker::splitByCharacter(int estimate) const
{
    int i = estimate;
    float width = widthOf(i);
    if (width > _space) {
        while (width > _space) {
            if (i < 1) {
                i = -1;
                break;
            }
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
    if (i > 0) {
        return i;
    }
    return _emptyLine ? 1 : 0;
}

// Too wide at index: step back a word at a time, keeping the break character in front of
// each word on this line.
int RichTextLineBreaker::backOff(int index, float width) const
{
    int i = index;
    while (width > _space) {
        if (i < 1) {
            return _emptyLine ? i : 0;
        }
        int q = i - 1;
        while (q > 0 && !breaksAt(q - 1)) {
            --q;
        }
        if (q == 0 || !startsLineAt(q)) {
            return _emptyLine ? i : 0;
        }
        i = q;
        width = widthOf(i);
    }
    return i;
}

// Room left at index: step forward a word at a time, breaking in front of the next break
// character.
int RichTextLineBreaker::moveOn(int index) const
{
    int i = index;
    for (;;) {
        const int j = i + 1 < _count ? jump(i) : _count;
        const float width = widthOf(j);
        if (width >= _space) {
            return width == _space ? j : i;
        }
        if (j == _count) {
            return _count;
        }
        i = j;
    }
}

int RichTextLineBreaker::splitByWord(int estimate) const
{
    if (_hanOrKana) {
        return splitAtOpportunities(estimate);
    }
    bool anyBreak = false;
    for (int i = 0; i < _count && !anyBreak; ++i) {
        anyBreak = breaksAt(i);
    }
    if (!anyBreak) {
        return _emptyLine ? _count : 0;
    }
    const int start = _count <= estimate + 1 ? _count : jump(estimate);
    const float width = widthOf(start);
    if (width > _space) {
        return atOpportunity(backOff(start, width));
    }
    if (width < _space) {
        return atOpportunity(moveOn(start));
    }
    return atOpportunity(start);
}

// The word search steps from break character to break character, and one that may not begin a
// line can be where it stops: the piece then ends at the last place before it where a line may
// break, or, on a line that must take something, at the next.
int RichTextLineBreaker::atOpportunity(int taken) const
{
    if (taken <= 0 || taken >= _count || _opportunities[static_cast<std::size_t>(taken)]) {
        return taken;
    }
    const int back = previousOpportunity(taken);
    if (back > 0 || !_emptyLine) {
        return back;
    }
    return nextOpportunity(taken);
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

// The longest prefix that ends where the script lets a line end and still fits; searched
// forward or back from the estimate, one opportunity at a time.
int RichTextLineBreaker::splitAtOpportunities(int estimate) const
{
    int best = 0;
    const int start = previousOpportunity(estimate);
    if (start == 0 || fitsWithHangingStop(start)) {
        best = start;
        for (int j = nextOpportunity(start); best < _count && fitsWithHangingStop(j); j = nextOpportunity(j)) {
            best = j;
        }
    } else {
        for (int j = previousOpportunity(start - 1); j > 0 && best == 0; j = previousOpportunity(j - 1)) {
            if (fitsWithHangingStop(j)) {
                best = j;
            }
        }
    }
    if (best > 0 || !_emptyLine) {
        return best;
    }
    return forcedSplit(estimate);
}

// A stop that ends the line may stand past its edge rather than send its phrase down.
bool RichTextLineBreaker::fitsWithHangingStop(int count) const
{
    const bool hangs = count > 1 && mayHangPastLineEnd(_chars[static_cast<std::size_t>(count - 1)]);
    return widthOf(hangs ? count - 1 : count) <= _space;
}

// Nothing that ends at an opportunity fits an empty line: a phrase wider than the line is
// broken between its words, a word between its characters where the strict rules allow, and a
// run those give no place in is cut between any characters, never in front of a mark that may
// not start a line.
int RichTextLineBreaker::forcedSplit(int estimate) const
{
    if (_unit != LineBreaks::Unit::character) {
        const auto smaller = _unit == LineBreaks::Unit::phrase ? LineBreaks::Unit::word : LineBreaks::Unit::character;
        const RichTextLineBreaker finer(_chars, _space, _emptyLine, _measure, smaller, _around);
        return finer.splitByWord(estimate);
    }
    int taken = splitByCharacter(estimate);
    if (taken >= _count || startsLineAt(taken)) {
        return taken;
    }
    for (int back = taken - 1; back > 0; --back) {
        if (startsLineAt(back)) {
            return back;
        }
    }
    while (taken < _count && !startsLineAt(taken)) {
        ++taken;
    }
    return taken;
}

} // namespace engine::ui
