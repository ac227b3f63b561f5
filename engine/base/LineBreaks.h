#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Where a line may break: the one answer every part of text layout asks (the rich text, the
// TrueType labels, the system font's lines and the fitting of labels), also across the pieces
// of a styled text. Text in Han or kana follows the Unicode line-breaking rules in their strict
// form (no line starts with a closing mark, a small kana or the prolonged sound mark, none ends
// with an opening one), and Japanese keeps its phrases whole: a particle stays with its word.
// Other text breaks behind its spaces and at most punctuation; letters, Korean included, join
// into words, and Korean keeps the punctuation it writes against a word with that word. In no
// text does a line begin with a closing mark or end with an opening one.
//
// Text comes as code points or as UTF-8 characters (one each); both give the same answers.
class LineBreaks {
public:
    // The one code point of c, or 0 when c is not exactly one valid UTF-8 character.
    static char32_t codePointOf(const std::string& c);
    // The code points of chars (one UTF-8 character each), U+FFFD for each that is none.
    static std::u32string codePointsOf(const std::vector<std::string>& chars);
    // A Han character or a kana: a run with one breaks by these rules.
    static bool isHanOrKana(char32_t c);
    static bool hasHanOrKana(const std::u32string& text);
    // chars: one UTF-8 character each.
    static bool hasHanOrKana(const std::vector<std::string>& chars);

    // What a Japanese line keeps whole: a phrase (a word with its particles and endings), a
    // word, or nothing beyond the strict rules. Chinese keeps only to the strict rules.
    enum class Unit { phrase, word, character };

    // For each index i from 0 to the text's length, whether a line may break in front of
    // character i; the end of the text always may, its start never. language is the language
    // the text is written in ("ja", "zh-Hans", ...): Han without kana breaks as Japanese only in
    // Japanese. When it is neither, kana in the text tell Japanese from Chinese.
    static std::vector<bool> opportunities(const std::u32string& text, Unit unit, const std::string& language = {});
    static std::vector<bool> opportunities(const std::vector<std::string>& chars, Unit unit,
                                           const std::string& language = {});

    // The last place in text where a line may break with following read behind it:
    // text.size() when it may break right behind text, 0 when nowhere.
    static std::size_t lastOpportunity(const std::vector<std::string>& text, const std::vector<std::string>& following,
                                       Unit unit, const std::string& language = {});

    // Where a line cuts a piece that no line holds whole (the text between two places to break
    // at the unit), of which the first `fitting` characters fit a line: at the last place
    // within them where the next finer unit breaks (a phrase between its words, a word where
    // the strict rules allow), else in front of the last character within them that may begin
    // a line, else in front of the first such character after them. Between 1 and the piece's
    // length, which means it is not cut at all.
    static std::size_t cutInside(const std::u32string& piece, std::size_t fitting, Unit unit,
                                 const std::string& language = {});

    // False for closing punctuation and brackets, stops, exclamation and question marks, small
    // kana and the prolonged sound mark: the marks no line may begin with, in any script.
    static bool mayStartLine(char32_t c);
    // False for opening brackets and quotation marks that only open ("(", "「", "„", "¿"): the
    // marks no line may end with.
    static bool mayEndLine(char32_t c);
    // A space a line may break behind, and which stands past the end of the line it ends: every
    // space but the no-break ones.
    static bool isBreakingSpace(char32_t c);

    // Has ICU load, on this thread, the rules and dictionaries that breaking the language's lines
    // takes (Japanese's phrases and words, Chinese's strict rules): some milliseconds once, which
    // the first text to wrap would otherwise add to the frame that shows it.
    static void prepare(const std::string& language);
};

} // namespace engine
