#include "engine/base/LineBreaks.h"

#include <algorithm>
#include <memory>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "engine/base/StringUtils.h"

namespace engine {

namespace {

UScriptCode scriptOf(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

bool hasKana(const std::u32string& text)
{
    return std::any_of(text.begin(), text.end(), [](char32_t c) {
        const UScriptCode script = scriptOf(c);
        return script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA;
    });
}

bool isLanguage(const std::string& language, const char* code)
{
    const std::size_t length = std::char_traits<char>::length(code);
    return language.compare(0, length, code) == 0 &&
           (language.size() == length || language[length] == '-' || language[length] == '_');
}

// Kanji alone do not tell Japanese from Chinese; the language shown does, and without one the
// kana in the text.
bool breaksAsJapanese(const std::u32string& text, const std::string& language)
{
    if (isLanguage(language, "ja")) {
        return true;
    }
    return !isLanguage(language, "zh") && hasKana(text);
}

bool isAsciiLetterOrDigit(char32_t c)
{
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

bool isHangul(char32_t c)
{
    return scriptOf(c) == USCRIPT_HANGUL;
}

// A character that text without Han or kana may break at: a space, most punctuation, a byte
// that was no character, and every CJK character but Korean's. Letters, digits and ! + - . '
// never offer one, so contractions, +5 and 3.5 stay whole.
bool isBreakCharacter(char32_t c)
{
    if (c < 0x80) {
        return !isAsciiLetterOrDigit(c) && c != U'!' && c != U'+' && c != U'-' && c != U'.' && c != U'\'';
    }
    // Korean puts spaces between its words, and a particle belongs to the word it follows.
    return c == 0xFFFD || (StringUtils::isCJKUnicode(c) && !isHangul(c));
}

// Text without Han or kana breaks behind its spaces, and in front of and behind other break
// characters but where they touch a Korean word, which keeps its marks; never in front of a
// mark no line may begin with, nor behind one no line may end with.
std::vector<bool> breaksBetweenWords(const std::u32string& text)
{
    std::vector<bool> found(text.size() + 1, false);
    found.back() = true;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char32_t before = text[i - 1];
        const char32_t at = text[i];
        if (!LineBreaks::mayStartLine(at) || !LineBreaks::mayEndLine(before) || LineBreaks::isBreakingSpace(at)) {
            continue;
        }
        found[i] = LineBreaks::isBreakingSpace(before) ||
                   ((isBreakCharacter(before) || isBreakCharacter(at)) && !isHangul(before) && !isHangul(at));
    }
    return found;
}

// Making an iterator reads ICU's rules and, for phrases and words, its dictionary: each kind is
// made once per thread and given new text for every run.
icu::BreakIterator* iteratorFor(const char* locale, bool words)
{
    struct Made {
        std::string locale;
        bool words;
        std::unique_ptr<icu::BreakIterator> iterator;
    };
    thread_local std::vector<Made> made;
    for (const Made& m : made) {
        if (m.locale == locale && m.words == words) {
            return m.iterator.get();
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(words ? icu::BreakIterator::createWordInstance(icu::Locale(locale), status)
                                                       : icu::BreakIterator::createLineInstance(icu::Locale(locale), status));
    if (U_FAILURE(status)) {
        iterator.reset();
    }
    made.push_back({locale, words, std::move(iterator)});
    return made.back().iterator.get();
}

// The boundaries the iterator finds, by character index; none at all when ICU has no rules.
std::vector<bool> breaksFound(const std::u32string& text, const char* locale, bool words = false)
{
    std::vector<bool> found(text.size() + 1, false);
    found.back() = true;
    icu::BreakIterator* iterator = iteratorFor(locale, words);
    if (iterator == nullptr) {
        return found;
    }
    icu::UnicodeString units;
    std::vector<int32_t> startOf;  // UTF-16 offset of each character
    startOf.reserve(text.size());
    for (const char32_t c : text) {
        startOf.push_back(units.length());
        units.append(static_cast<UChar32>(c));
    }
    iterator->setText(units);
    std::size_t index = 0;
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        while (index < startOf.size() && startOf[index] < at) {
            ++index;
        }
        if (index > 0 && index < startOf.size() && startOf[index] == at) {
            found[index] = true;
        }
    }
    return found;
}

// A combining mark or a joiner belongs to the letter in front of it.
bool joinsPrevious(char32_t c)
{
    const auto kind = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK);
    return kind == U_LB_COMBINING_MARK || kind == U_LB_ZWJ;
}

bool mayCutInFront(const std::u32string& text, std::size_t i)
{
    return LineBreaks::mayStartLine(text[i]) && LineBreaks::mayEndLine(text[i - 1]) && !joinsPrevious(text[i]);
}

} // namespace

char32_t LineBreaks::codePointOf(const std::string& c)
{
    std::u32string points;
    if (!StringUtils::utf8ToUtf32(c, points) || points.size() != 1) {
        return 0;
    }
    return points[0];
}

std::u32string LineBreaks::codePointsOf(const std::vector<std::string>& chars)
{
    std::u32string text;
    text.reserve(chars.size());
    for (const std::string& c : chars) {
        const char32_t point = codePointOf(c);
        text.push_back(point != 0 ? point : char32_t{0xFFFD});
    }
    return text;
}

bool LineBreaks::isHanOrKana(char32_t c)
{
    const UScriptCode script = scriptOf(c);
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
           script == USCRIPT_KATAKANA_OR_HIRAGANA;
}

bool LineBreaks::hasHanOrKana(const std::u32string& text)
{
    return std::any_of(text.begin(), text.end(), isHanOrKana);
}

bool LineBreaks::hasHanOrKana(const std::vector<std::string>& chars)
{
    return std::any_of(chars.begin(), chars.end(), [](const std::string& c) { return isHanOrKana(codePointOf(c)); });
}

std::vector<bool> LineBreaks::opportunities(const std::u32string& text, Unit unit, const std::string& language)
{
    if (!hasHanOrKana(text)) {
        return breaksBetweenWords(text);
    }
    const bool japanese = breaksAsJapanese(text, language);
    std::vector<bool> strict = breaksFound(text, japanese ? "ja@lb=strict" : "zh@lb=strict");
    if (!japanese || unit == Unit::character) {
        return strict;
    }
    // Phrase and word ends are only taken where the strict rules allow a break too, so a phrase
    // that starts with a mark no line may begin with still does not begin one.
    const std::vector<bool> kept =
        unit == Unit::phrase ? breaksFound(text, "ja@lb=strict;lw=phrase") : breaksFound(text, "ja", true);
    for (std::size_t i = 0; i < strict.size(); ++i) {
        strict[i] = strict[i] && kept[i];
    }
    return strict;
}

std::vector<bool> LineBreaks::opportunities(const std::vector<std::string>& chars, Unit unit,
                                            const std::string& language)
{
    return opportunities(codePointsOf(chars), unit, language);
}

std::size_t LineBreaks::lastOpportunity(const std::vector<std::string>& text,
                                        const std::vector<std::string>& following, Unit unit,
                                        const std::string& language)
{
    std::vector<std::string> joined = text;
    joined.insert(joined.end(), following.begin(), following.end());
    const std::vector<bool> breaks = opportunities(joined, unit, language);
    for (std::size_t i = text.size(); i > 0; --i) {
        if (breaks[i]) {
            return i;
        }
    }
    return 0;
}

std::size_t LineBreaks::cutInside(const std::u32string& piece, std::size_t fitting, Unit unit,
                                  const std::string& language)
{
    if (piece.size() < 2) {
        return piece.size();
    }
    const std::size_t last = std::min(fitting, piece.size() - 1);
    for (Unit finer = unit; finer != Unit::character;) {
        finer = finer == Unit::phrase ? Unit::word : Unit::character;
        const std::vector<bool> breaks = opportunities(piece, finer, language);
        for (std::size_t i = last; i > 0; --i) {
            if (breaks[i]) {
                return i;
            }
        }
    }
    for (std::size_t i = last; i > 0; --i) {
        if (mayCutInFront(piece, i)) {
            return i;
        }
    }
    for (std::size_t i = last + 1; i < piece.size(); ++i) {
        if (mayCutInFront(piece, i)) {
            return i;
        }
    }
    return piece.size();
}

bool LineBreaks::mayStartLine(char32_t c)
{
    switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
        return false;
    default:
        return true;
    }
}

void LineBreaks::prepare(const std::string& language)
{
    // A dictionary is read when the iterator first meets a word of it, so each is given one.
    if (isLanguage(language, "ja")) {
        const std::u32string sample = U"\u65E5\u672C\u8A9E\u306E\u6587\u3092\u8AAD\u3080";  // 日本語の文を読む
        for (const Unit unit : {Unit::phrase, Unit::word}) {
            opportunities(sample, unit, language);
        }
    } else if (isLanguage(language, "zh")) {
        opportunities(std::u32string(U"\u6C49\u5B57"), Unit::phrase, language);  // 汉字
    }
}

bool LineBreaks::mayEndLine(char32_t c)
{
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) != U_LB_OPEN_PUNCTUATION;
}

bool LineBreaks::isBreakingSpace(char32_t c)
{
    return StringUtils::isUnicodeSpace(c) && !StringUtils::isUnicodeNonBreaking(c);
}

} // namespace engine
