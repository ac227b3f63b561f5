#pragma once

#include <string>
#include <vector>

namespace engine {

// Where lines of Chinese and Japanese may break. These scripts put no spaces between words, so
// the places come from the Unicode line-breaking rules in their strict form (no line starts
// with a closing mark, a small kana or the prolonged sound mark, none ends with an opening one),
// and Japanese keeps its phrases whole: a particle stays with its word.
class LineBreaks {
public:
    // The one code point of c, or 0 when c is not exactly one valid UTF-8 character.
    static char32_t codePointOf(const std::string& c);
    // A Han character or a kana: a run with one breaks by these rules.
    static bool isHanOrKana(char32_t c);
    // chars: one UTF-8 character each.
    static bool hasHanOrKana(const std::vector<std::string>& chars);

    // What a Japanese line keeps whole: a phrase (a word with its particles and endings), a
    // word, or nothing beyond the strict rules. Chinese keeps only to the strict rules.
    enum class Unit { phrase, word, character };

    // For each index i from 0 to chars.size(), whether a line may break in front of character
    // i; the end of the run always may, its start never.
    static std::vector<bool> opportunities(const std::vector<std::string>& chars, Unit unit);

    // False for closing punctuation and brackets, stops, exclamation and question marks, small
    // kana and the prolonged sound mark: the marks no line may begin with, in any script.
    static bool mayStartLine(char32_t c);
};

} // namespace engine
