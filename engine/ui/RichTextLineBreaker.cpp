#include "engine/ui/RichTextLineBreaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/StringUtils.h"

namespace engine::ui {

namespace {

bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The one code point of c, or 0 when c is not exactly one valid character.
char32_t codePointOf(const std::string& c)
{
    std::u32string points;
    if (!StringUtils::utf8ToUtf32(c, points) || points.size() != 1) {
        return 0;
    }
    return points[0];
}

} // namespace

bool isBreakCharacter(const std::string& c)
{
    if (c.size() == 1) {
        const auto byte = static_cast<unsigned char>(c[0]);
        if (isAsciiLetterOrDigit(byte)) {
            return false;
        }
        return byte != '!' && byte != '+' && byte != '-' && byte != '.' && byte != '\'';
    }
    const char32_t point = codePointOf(c);
    return point != 0 && StringUtils::isCJKUnicode(point);
}

bool mayStartLine(const std::string& c)
{
    if (c.size() == 1) {
        return c != "." && c != "!" && c != ";" && c != ":";
    }
    switch (codePointOf(c)) {
    case 0x3001: // ideographic comma
    case 0x3002: // ideographic full stop
    case 0x3083: // small ya, yu, yo, tsu (hiragana)
    case 0x3085:
    case 0x3087:
    case 0x3063:
    case 0x30E3: // and katakana
    case 0x30E5:
    case 0x30E7:
    case 0x30C3:
    case 0xFF01: // full-width exclamation mark
    case 0xFF0C: // full-width comma
        return false;
    default:
        return true;
    }
}

RichTextLineBreaker::RichTextLineBreaker(const std::vector<std::string>& chars, float space, bool emptyLine,
                                         Measure measure)
    : _chars(chars),
      _count(static_cast<int>(chars.size())),
      _space(space),
      _emptyLine(emptyLine),
      _measure(std::move(measure))
{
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
        return backOff(start, width);
    }
    if (width < _space) {
        return moveOn(start);
    }
    return start;
}

} // namespace engine::ui
