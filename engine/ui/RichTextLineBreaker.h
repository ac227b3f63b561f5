#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/LineBreaks.h"

namespace engine::ui {

// True for the ideographic and full-width comma and full stop, which may stand past the end of
// a full line, as Japanese and Chinese are set, rather than take a word down with them.
bool mayHangPastLineEnd(const std::string& c);

// Decides how many leading characters of a run go onto the current line. Widths come from
// the caller, who measures real text: measure(count) is the width of the first count
// characters (count never exceeds the run).
class RichTextLineBreaker {
public:
    using Measure = std::function<float(std::size_t count)>;

    // What the run is read with: the text in front of it on its line, and the language it is
    // written in.
    struct Around {
        std::vector<std::string> before;
        std::string language;
    };

    // chars: the run, one UTF-8 character each. space: the width still free on the line.
    // emptyLine: nothing on the line may be left behind, so something must be placed. unit:
    // what a Japanese run keeps whole where it fits a line.
    RichTextLineBreaker(const std::vector<std::string>& chars, float space, bool emptyLine, Measure measure,
                        LineBreaks::Unit unit = LineBreaks::Unit::phrase, Around around = {});

    // Where the search starts: the share of the run that the free space would hold at the
    // run's average width, or, for a run without width, space over the font size.
    static int estimate(float runWidth, float space, std::size_t count, float fontSize);

    // Between any two characters; a line always takes at least one character.
    int splitByCharacter(int estimate) const;
    // The longest piece that ends where a line may break (LineBreaks) and fits; spaces and an
    // ideographic stop at its end may stand past the line's edge. On a line that must take
    // something and holds no such piece, a Chinese or Japanese piece is cut where LineBreaks
    // cuts one too wide for any line; any other word goes whole, past the line's edge.
    int splitByWord(int estimate) const;

private:
    float widthOf(int count) const;
    int fittingCount(int estimate) const;
    int previousOpportunity(int index) const;
    int nextOpportunity(int index) const;
    int forcedSplit(int estimate) const;
    bool fitsWithHangingEnd(int count) const;

    const std::vector<std::string>& _chars;
    int _count;
    float _space;
    bool _emptyLine;
    Measure _measure;
    LineBreaks::Unit _unit;
    Around _around;
    // Whether a line may break in front of each character and at the end, read with the text
    // before the run.
    std::vector<bool> _opportunities;
    // Only a Chinese or Japanese run is cut inside a piece.
    bool _hanOrKana;
};

} // namespace engine::ui
