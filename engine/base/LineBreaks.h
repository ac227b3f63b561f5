#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Where a line may break: the one answer every part of text layout asks, also across the
// pieces of a styled text. Text in Han or kana follows the Unicode line-breaking rules in their
// strict form (no line starts with a closing mark, a small kana or the prolonged sound mark,
// none ends with an opening one), and Japanese keeps its phrases whole: a particle stays with
// its word. Other text breaks at spaces and most punctuation; letters, Korean included, join
// into words.
class LineBreaks {
public:
    // The one code point of c, or 0 when c is not exactly one valid UTF-8 character.
    static char32_t codePointOf(const std::string& c);
    // A Han character or a kana: a run with one breaks by these rules.
    static bool isHanOrKana(char32_t c);
    // chars: one UTF-8 character each.
    static bool hasHanOrKana(const std::vector<std::string>& chars);

    // A character a line may break at in text without Han or kana: a space, most punctuation,
    // any byte of 128 or more that is not part of a longer character, and every CJK character
    // but Korean's. Letters, digits and ! + - . ' never offer one, so contractions, +5 and 3.5
    // stay whole. c is one UTF-8 character.
    static bool isBreakCharacter(const std::string& c);

    // What a Japanese line keeps whole: a phrase (a word with its particles and endings), a
    // word, or nothing beyond the strict rules. Chinese keeps only to the strict rules.
    enum class Unit { phrase, word, character };

    // For each index i from 0 to chars.size(), whether a line may break in front of character
    // i; the end of the run always may, its start never. language is the language the text is
    // written in ("ja", "zh-Hans", ...): Han without kana breaks as Japanese only in Japanese.
    // When it is neither, kana in the run tell Japanese from Chinese.
    static std::vector<bool> opportunities(const std::vector<std::string>& chars, Unit unit,
                                           const std::string& language = {});

    // The last place in text where a line may break with following read behind it:
    // text.size() when it may break right behind text, 0 when nowhere.
    static std::size_t lastOpportunity(const std::vector<std::string>& text, const std::vector<std::string>& following,
                                       Unit unit, const std::string& language = {});

    // False for closing punctuation and brackets, stops, exclamation and question marks, small
    // kana and the prolonged sound mark: the marks no line may begin with, in any script.
    static bool mayStartLine(char32_t c);
};

} // namespace engine
