#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/LineBreaks.h"
#include "tests/engine/ui/FreeTypeWidths.h"

namespace engine::test {
namespace {

// The text with a "|" at every place a line may break.
std::string withBreaks(const std::string& text, LineBreaks::Unit unit)
{
    const std::vector<std::string> chars = charactersOf(text);
    const std::vector<bool> breaks = LineBreaks::opportunities(chars, unit);
    EXPECT_EQ(breaks.size(), chars.size() + 1);
    EXPECT_FALSE(breaks.front());
    EXPECT_TRUE(breaks.back());
    std::string marked;
    for (std::size_t i = 0; i < chars.size(); ++i)
        marked += (i > 0 && breaks[i] ? "|" : "") + chars[i];
    return marked;
}

TEST(LineBreaksTest, JapaneseKeepsPhrasesThenWordsAndNeverBreaksBeforeItsNonStarters)
{
    using Unit = LineBreaks::Unit;
    struct Case {
        const char* text;
        Unit unit;
        const char* expected;
    };
    const Case cases[] = {
        {"今の手はマッチしたので、戻せません。", Unit::phrase, "今の|手は|マッチしたので、|戻せません。"},
        {"チュートリアルクリア！", Unit::word, "チュートリアル|クリア！"},
        // The strict rules alone: between any two characters but before ー, a small kana or a
        // closing mark.
        {"カウンター、ちょっと", Unit::character, "カ|ウ|ン|ター、|ちょっ|と"},
        // Chinese keeps to the strict rules whatever is asked.
        {"从现在起，没有上限。", Unit::phrase, "从|现|在|起，|没|有|上|限。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withBreaks(c.text, c.unit), c.expected) << c.text;
}

TEST(LineBreaksTest, MarksThatMayNotBeginALine)
{
    for (char32_t c : {U'.', U',', U'!', U'?', U':', U';', U')', U']', U'}', U'\u3001', U'\u3002', U'\u300D', U'\u30FC',
                       U'\u3063', U'\u30A1', U'\uFF01', U'\uFF1F', U'\u060C'})
        EXPECT_FALSE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'a', U'(', U' ', U'-', U'\u300C', U'\u4E00', U'\u30A2', U'\u0645'})
        EXPECT_TRUE(LineBreaks::mayStartLine(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(LineBreaks::hasHanOrKana(charactersOf("Tilvan マスター")));
    EXPECT_FALSE(LineBreaks::hasHanOrKana(charactersOf("타일 Tilvan")));
}

} // namespace
} // namespace engine::test
