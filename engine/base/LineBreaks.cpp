#include "engine/base/LineBreaks.h"

#include <memory>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "engine/base/StringUtils.h"

namespace engine {

namespace {

bool hasKana(const std::vector<std::string>& chars)
{
    for (const std::string& c : chars) {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(static_cast<UChar32>(LineBreaks::codePointOf(c)), &status);
        if (script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA) {
            return true;
        }
    }
    return false;
}

bool isLanguage(const std::string& language, const char* code)
{
    const std::size_t length = std::char_traits<char>::length(code);
    return language.compare(0, length, code) == 0 &&
           (language.size() == length || language[length] == '-' || language[length] == '_');
}

// Kanji alone do not tell Japanese from Chinese; the language shown does, and without one the
// kana in the run.
bool breaksAsJapanese(const std::vector<std::string>& chars, const std::string& language)
{
    if (isLanguage(language, "ja")) {
        return true;
    }
    return !isLanguage(language, "zh") && hasKana(chars);
}

bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHangul(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(static_cast<UChar32>(c), &status) == USCRIPT_HANGUL && U_SUCCESS(status);
}

bool mayBeginLine(const std::string& c)
{
    const char32_t point = LineBreaks::codePointOf(c);
    return point == 0 || LineBreaks::mayStartLine(point);
}

// Text without Han or kana breaks in front of a break character and behind one, never in front
// of a mark no line may begin with.
std::vector<bool> breaksBetweenWords(const std::vector<std::string>& chars)
{
    std::vector<bool> found(chars.size() + 1, false);
    found.back() = true;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        found[i] = mayBeginLine(chars[i]) &&
                   (LineBreaks::isBreakCharacter(chars[i]) || LineBreaks::isBreakCharacter(chars[i - 1]));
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
std::vector<bool> breaksFound(const std::vector<std::string>& chars, const char* locale, bool words = false)
{
    std::vector<bool> found(chars.size() + 1, false);
    found.back() = true;
    icu::BreakIterator* iterator = iteratorFor(locale, words);
    if (iterator == nullptr) {
        return found;
    }
    icu::UnicodeString text;
    std::vector<int32_t> startOf;  // UTF-16 offset of each character
    startOf.reserve(chars.size());
    for (const std::string& c : chars) {
        startOf.push_back(text.length());
        text.append(icu::UnicodeString::fromUTF8(c));
    }
    iterator->setText(text);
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

} // namespace

char32_t LineBreaks::codePointOf(const std::string& c)
{
    std::u32string points;
    if (!StringUtils::utf8ToUtf32(c, points) || points.size() != 1) {
        return 0;
    }
    return points[0];
}

bool LineBreaks::isHanOrKana(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    return U_SUCCESS(status) && (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA ||
                                 script == USCRIPT_KATAKANA_OR_HIRAGANA);
}

bool LineBreaks::hasHanOrKana(const std::vector<std::string>& chars)
{
    for (const std::string& c : chars) {
        if (isHanOrKana(LineBreaks::codePointOf(c))) {
            return true;
        }
    }
    return false;
}

bool LineBreaks::isBreakCharacter(const std::string& c)
{
    if (c.size() == 1) {
        const auto byte = static_cast<unsigned char>(c[0]);
        if (isAsciiLetterOrDigit(byte)) {
            return false;
        }
        return byte != '!' && byte != '+' && byte != '-' && byte != '.' && byte != '\'';
    }
    // Korean puts spaces between its words, and a particle belongs to the word it follows.
    const char32_t point = codePointOf(c);
    return point != 0 && StringUtils::isCJKUnicode(point) && !isHangul(point);
}

std::vector<bool> LineBreaks::opportunities(const std::vector<std::string>& chars, Unit unit,
                                            const std::string& language)
{
    if (!hasHanOrKana(chars)) {
        return breaksBetweenWords(chars);
    }
    const bool japanese = breaksAsJapanese(chars, language);
    std::vector<bool> strict = breaksFound(chars, japanese ? "ja@lb=strict" : "zh@lb=strict");
    if (!japanese || unit == Unit::character) {
        return strict;
    }
    // Phrase and word ends are only taken where the strict rules allow a break too, so a phrase
    // that starts with a mark no line may begin with still does not begin one.
    const std::vector<bool> kept =
        unit == Unit::phrase ? breaksFound(chars, "ja@lb=strict;lw=phrase") : breaksFound(chars, "ja", true);
    for (std::size_t i = 0; i < strict.size(); ++i) {
        strict[i] = strict[i] && kept[i];
    }
    return strict;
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

} // namespace engine
