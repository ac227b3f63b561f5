/*
 * Covers the text helpers: printf-style formatting, code point classes, conversion between UTF-8
 * and UTF-32, and a string split into whole characters. The string-level converters work all or
 * nothing and keep the caller's output on failure, whereas the pointer-based ones stop or
 * substitute and report how they ended. StringUTF8 differs from both in that ill-formed text
 * leaves it empty. Much of the input is written as raw byte escapes so that the exact sequences
 * are visible.
 */
#include "engine/base/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/StringUTF8.h"
#include "engine/base/UtfConversion.h"

namespace {

using engine::StringUtils::StringUTF8;

TEST(StringUtilsTest, EngineVersionIsFixedText)
{
    EXPECT_STREQ(engine::engineVersion(), "engine-1.0");
}

TEST(StringUtilsTest, FormatReturnsWholeResultAroundTheFirstBufferSize)
{
    // The lengths around 512 check that neither the last character nor the terminator is lost when
    // the result only just fits or only just does not. The largest needs a far bigger buffer.
    for (int length : {0, 1, 511, 512, 513, 2000, 100000}) {
        const std::string expected(static_cast<size_t>(length), 'x');
        const std::string result = engine::StringUtils::format("%s", expected.c_str());
        EXPECT_EQ(result.size(), expected.size()) << "length " << length;
        EXPECT_EQ(result, expected) << "length " << length;
    }
}

TEST(StringUtilsTest, FormatUsesEveryArgumentWhenWritingTwice)
{
    // The padding alone overflows the first buffer, so the arguments are read a second time. An
    // argument list that was already used up would give wrong values for the ones after the
    // padding.
    const std::string padding(600, '-');
    EXPECT_EQ(engine::StringUtils::format("%s|%d|%.2f|%c", padding.c_str(), -42, 2.5, 'z'),
              padding + "|-42|2.50|z");
}

TEST(StringUtilsTest, FormatGivesEmptyStringWhenTheCLibraryKeepsFailing)
{
    // A lone surrogate cannot be encoded as a multibyte character in any locale.
    const wchar_t unencodable[] = {0xD800, 0};
    // The C library reports an error here, not a needed size, so growing the buffer cannot help
    // and the retries must end. The text before the failing conversion is dropped too.
    EXPECT_EQ(engine::StringUtils::format("before %ls after", unencodable), "");
}

TEST(StringUtilsTest, CodePointClasses)
{
    using namespace engine::StringUtils;
    struct Case {
        bool (*test)(char32_t);
        const char* name;
        char32_t ch;
        bool expected;
    };
    // Many entries sit at the edge of a range, with the last accepted code point next to the first
    // refused one: 0x0D and 0x0E, 0x200A and 0x200B, 0x1F682 and 0x1F683, 0x06FF and 0x0700.
    const std::vector<Case> cases = {
        {isUnicodeSpace, "space", 0x0009, true},        {isUnicodeSpace, "space", 0x000D, true},
        {isUnicodeSpace, "space", 0x000E, false},       {isUnicodeSpace, "space", 0x0085, true},
        {isUnicodeSpace, "space", 0x200A, true},        {isUnicodeSpace, "space", 0x200B, false},
        {isUnicodeSpace, "space", 0x3000, true},        {isUnicodeSpace, "space", U'a', false},
        {isCJKUnicode, "cjk", 0x3042, true},            {isCJKUnicode, "cjk", 0x1F600, true},
        {isCJKUnicode, "cjk", 0x1F682, true},           {isCJKUnicode, "cjk", 0x1F683, false},
        {isCJKUnicode, "cjk", 0x2FE0, false},           {isCJKUnicode, "cjk", 0x9FBF, true},
        {isKoreanUnicode, "korean", 0xAC00, true},      {isKoreanUnicode, "korean", 0xD7B0, false},
        {isKoreanUnicode, "korean", 0x3100, true},      {isKoreanUnicode, "korean", 0x4E00, false},
        {isArabicUnicode, "arabic", 0x0600, true},      {isArabicUnicode, "arabic", 0x06FF, true},
        {isArabicUnicode, "arabic", 0x0700, false},     {isUnicodeNonBreaking, "nbsp", 0x00A0, true},
        {isUnicodeNonBreaking, "nbsp", 0x2060, true},   {isUnicodeNonBreaking, "nbsp", 0x0020, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.test(c.ch), c.expected) << c.name << " U+" << std::hex << static_cast<unsigned>(c.ch);
    }
}

TEST(StringUtilsTest, Utf8ToUtf32DecodesEveryLength)
{
    // The old content shows that a successful conversion replaces the output and does not append
    // to it.
    std::u32string out = U"old";
    ASSERT_TRUE(engine::StringUtils::utf8ToUtf32("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", out));
    // The input has sequences of one to four bytes. C3 A9, for example, gives (0x03 << 6) | 0x29 =
    // 0xE9, and the last sequence is the highest valid code point.
    EXPECT_EQ(out, (std::u32string{U'A', 0xE9, 0x20AC, 0x1F600, 0x10FFFF}));

    ASSERT_TRUE(engine::StringUtils::utf8ToUtf32("", out));
    EXPECT_TRUE(out.empty());
}

TEST(StringUtilsTest, Utf8ToUtf32RejectsIllFormedInputAndKeepsOutput)
{
    // Overlong forms spell a value in more bytes than it needs, as E0 80 AF does for 0x2F. ED A0
    // 80 would decode to the surrogate 0xD800 and F4 90 80 80 to 0x110000, one past the limit. The
    // literal with C3 is split because the A would otherwise be read as part of the hex escape.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"overlong zero", "\xC0\x80"},
        {"overlong three-byte slash", "\xE0\x80\xAF"},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF"},
        {"surrogate", "\xED\xA0\x80"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"lead byte above F4", "\xF5\x80\x80\x80"},
        {"lone continuation", "\x80"},
        {"ends inside three-byte sequence", "ab\xE2\x82"},
        {"missing continuation", "\xC3" "A"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80"},
    };
    for (const auto& [name, bytes] : cases) {
        std::u32string out = U"keep";
        // The valid prefix means two characters are decoded before the error, so a converter that
        // wrote straight into the output would be caught.
        EXPECT_FALSE(engine::StringUtils::utf8ToUtf32("ok" + bytes, out)) << name;
        EXPECT_EQ(out, U"keep") << name;
    }
}

TEST(StringUtilsTest, Utf32ToUtf8EncodesAndRejects)
{
    std::string out = "old";
    ASSERT_TRUE(engine::StringUtils::utf32ToUtf8(std::u32string{0x10FFFF}, out));
    EXPECT_EQ(out, "\xF4\x8F\xBF\xBF");
    ASSERT_TRUE(engine::StringUtils::utf32ToUtf8(U"A\u00E9\u20AC\U0001F600", out));
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");

    // Both ends of the surrogate range, the first value past the Unicode limit and the largest
    // 32-bit value, each after a valid character.
    for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000), char32_t(0xFFFFFFFF)}) {
        std::string kept = "keep";
        EXPECT_FALSE(engine::StringUtils::utf32ToUtf8(std::u32string{U'a', bad}, kept)) << std::hex << static_cast<unsigned>(bad);
        EXPECT_EQ(kept, "keep");
    }
}

TEST(StringUtilsTest, LowLevelConversionStopsAtTheCharacterThatDoesNotFit)
{
    const uint8_t text[] = {'a', 0xE2, 0x82, 0xAC};
    // There is room for the letter but not for the three-byte character after it. The source
    // pointer must stop before that character's lead byte, so that a caller can continue from
    // there with a new buffer.
    char32_t target[1];
    const uint8_t* source = text;
    char32_t* cursor = target;
    EXPECT_EQ(engine::convertUtf8ToUtf32(&source, text + 4, &cursor, target + 1,
                                         engine::Utf8ConversionFlag::Strict),
              engine::Utf8ConversionResult::TargetExhausted);
    EXPECT_EQ(source, text + 1);
    EXPECT_EQ(cursor, target + 1);

    // Above U+10FFFF the character is replaced and the conversion goes on.
    const char32_t wide[] = {0x110000, U'b'};
    uint8_t bytes[8];
    const char32_t* wideCursor = wide;
    uint8_t* byteCursor = bytes;
    EXPECT_EQ(engine::convertUtf32ToUtf8(&wideCursor, wide + 2, &byteCursor, bytes + 8,
                                         engine::Utf8ConversionFlag::Strict),
              engine::Utf8ConversionResult::SourceIllegal);
    // EF BF BD is U+FFFD, the replacement character. The result still says the source was illegal,
    // although everything was converted.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), byteCursor - bytes), "\xEF\xBF\xBD" "b");

    // Lenient lets a surrogate through as a three-byte form.
    const char32_t surrogate[] = {0xD800};
    // The calls advance both cursors, so they are set back before the next conversion.
    wideCursor = surrogate;
    byteCursor = bytes;
    EXPECT_EQ(engine::convertUtf32ToUtf8(&wideCursor, surrogate + 1, &byteCursor, bytes + 8,
                                         engine::Utf8ConversionFlag::Lenient),
              engine::Utf8ConversionResult::Ok);
    EXPECT_EQ(byteCursor - bytes, 3);
}

TEST(StringUtilsTest, Utf8StringLength)
{
    // Characters are counted, not bytes: the third text has nine bytes and three characters.
    // Ill-formed text gives 0, the same as an empty string, so the result alone cannot tell them
    // apart. In the truncated case the terminator stands where a continuation byte should be, and
    // reading must not go beyond it.
    const std::vector<std::pair<const char*, long>> cases = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3},
        {"ab\xE2\x82", 0},  // truncated by the terminator
        {"ab\xC0\x80", 0},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(engine::getUtf8StringLength(reinterpret_cast<const uint8_t*>(text)), expected) << text;
    }
}

TEST(StringUTF8Test, SplitsIntoWholeCharacters)
{
    const StringUTF8 text("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text.getAsCharSequence(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Start and count are in characters. A count beyond the end is cut to what is left, and a
    // start at or past the end gives an empty string.
    EXPECT_EQ(text.getAsCharSequence(1, 100), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text.getAsCharSequence(1, 1), "\xE2\x82\xAC");
    EXPECT_EQ(text.getAsCharSequence(3, 1), "");
    EXPECT_EQ(text.getAsCharSequence(7, 1), "");
}

TEST(StringUTF8Test, IllFormedTextLeavesItEmpty)
{
    // Starts with valid text to show that a failed replace discards the old characters and does
    // not keep them.
    StringUTF8 text("abc");
    text.replace("ab\xFF" "c");
    EXPECT_EQ(text.length(), 0u);
    EXPECT_EQ(text.getAsCharSequence(), "");

    text.replace(std::string("ab\0cd", 5));  // read up to the first zero byte
    EXPECT_EQ(text.getAsCharSequence(), "ab");
}

}  // namespace
