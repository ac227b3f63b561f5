#include "engine/base/LineBreaks.h"

#include <memory>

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

std::vector<bool> LineBreaks::opportunities(const std::vector<std::string>& chars, Unit unit)
{
    const bool japanese = hasKana(chars);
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
