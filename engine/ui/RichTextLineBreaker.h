#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine::ui {

// A place where a line may break: a space, most punctuation, any byte of 128 or more that is
// not part of a longer character, and every CJK character. Letters, digits and ! + - . '
// never offer one, so contractions, +5 and 3.5 stay whole. c is one UTF-8 character.
bool isBreakCharacter(const std::string& c);
// False for the punctuation and small kana that must not begin a line.
bool mayStartLine(const std::string& c);

// Decides how many leading characters of a run go onto the current line. Widths come from
// the caller, who measures real text: measure(count) is the width of the first count
// characters (count never exceeds the run).
class RichTextLineBreaker {
public:
    using Measure = std::function<float(std::size_t count)>;

    // chars: the run, one UTF-8 character each. space: the width still free on the line.
    // emptyLine: nothing is on the line yet, so something must be placed.
    RichTextLineBreaker(const std::vector<std::string>& chars, float space, bool emptyLine, Measure measure);

    // Where the search starts: the share of the run that the free space would hold at the
    // run's average width, or, for a run without width, space over the font size.
    static int estimate(float runWidth, float space, std::size_t count, float fontSize);

    // Between any two characters; a line always takes at least one character.
    int splitByCharacter(int estimate) const;
    // Between words; a run without any break character is never cut.
    int splitByWord(int estimate) const;

private:
    float widthOf(int count) const;
    int next(int index) const;
    int jump(int index) const;
    bool breaksAt(int index) const;
    bool startsLineAt(int index) const;
    int backOff(int index, float width) const;
    int moveOn(int index) const;

    const std::vector<std::string>& _chars;
    int _count;
    float _space;
    bool _emptyLine;
    Measure _measure;
};

} // namespace engine::ui
