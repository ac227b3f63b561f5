/*
 * Checks the free functions of engine::utils: rounding up to a power of two, reading numbers and
 * number lists, the clock, and picking a language from a code. Tables pair an input with its
 * expected result, and a loop streams the input into the failure message so the broken row can be
 * found. The locale test changes process-wide state and puts it back before checking its result.
 */
#include "engine/base/Utils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using engine::EngineLanguage;

TEST(UtilsTest, NextPowerOfTwo)
{
    // Zero and negative inputs give 0. The largest power of two an int32_t can hold is 1 << 30, so
    // one more rounds up to bit 31, which reads back as INT32_MIN.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {1024, 1024}, {1025, 2048},
        {-5, 0}, {INT32_MIN, 0}, {1 << 30, 1 << 30}, {(1 << 29) + 1, 1 << 30},
        {(1 << 30) + 1, INT32_MIN},
    };
    for (const auto& [n, expected] : cases) {
        EXPECT_EQ(engine::utils::nextPowerOfTwo(n), expected) << n;
    }
}

TEST(UtilsTest, ParseDouble)
{
    // Only the first 255 digits count: 255 ones make 1.11e254, where 300 would make 1.11e299.
    // Decimals after the seventh are cut, not rounded, so 3.14159265358 gives 3.1415926.
    const std::string longDigits(300, '1');
    const std::vector<std::pair<const char*, double>> cases = {
        {nullptr, 0.0},
        {"", 0.0},
        {"12", 12.0},
        {"3.14159265358", 3.1415926},
        {"-0.5", -0.5},
        {"  2.25xyz", 2.25},
        {"abc", 0.0},
        {"1e3", 1000.0},
        {"7.123456789e5", 7.1234567},  // the exponent is beyond the kept digits
        {longDigits.c_str(), 1.1111111111111111e254},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_DOUBLE_EQ(engine::utils::parseDouble(text), expected) << (text ? text : "null");
    }
}

TEST(UtilsTest, ParseDoubleIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string returned by this one.
    const std::string saved = previous ? previous : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "no German locale installed";
    }
    const double value = engine::utils::parseDouble("1.5");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(value, 1.5);
}

TEST(UtilsTest, CurrentTimeMillisFollowsTheWallClock)
{
    const int64_t first = engine::utils::currentTimeMillis();
    EXPECT_GT(first, 1600000000000);  // after September 2020
    // Equality is allowed, since two calls can fall within the same millisecond.
    EXPECT_GE(engine::utils::currentTimeMillis(), first);
}

TEST(UtilsTest, LanguageFromCodeMatchesTheFirstTwoLetters)
{
    // Text after the second letter is ignored. A null or one-letter code gives Other, and so does
    // "no", although "nb" is Norwegian.
    const std::vector<std::pair<const char*, EngineLanguage>> cases = {
        {"en", EngineLanguage::Other},      {"zh", EngineLanguage::Chinese},
        {"zh-Hans", EngineLanguage::Chinese}, {"ja", EngineLanguage::Japanese},
        {"fr", EngineLanguage::French},     {"it", EngineLanguage::Italian},
        {"de", EngineLanguage::German},     {"es", EngineLanguage::Spanish},
        {"nl", EngineLanguage::Dutch},      {"ru", EngineLanguage::Russian},
        {"ko", EngineLanguage::Korean},     {"hu", EngineLanguage::Hungarian},
        {"pt", EngineLanguage::Portuguese}, {"pt-PT", EngineLanguage::Portuguese},
        {"ar", EngineLanguage::Arabic},     {"nb", EngineLanguage::Norwegian},
        {"no", EngineLanguage::Other},      {"pl", EngineLanguage::Polish},
        {"tr", EngineLanguage::Turkish},    {"uk", EngineLanguage::Ukrainian},
        {"ro", EngineLanguage::Romanian},   {"bg", EngineLanguage::Bulgarian},
        {"be", EngineLanguage::Belarusian}, {"b", EngineLanguage::Other},
        {"", EngineLanguage::Other},        {nullptr, EngineLanguage::Other},
    };
    for (const auto& [code, expected] : cases) {
        EXPECT_EQ(engine::utils::languageFromCode(code), expected) << (code ? code : "null");
    }
}

TEST(UtilsTest, ParseIntList)
{
    // Reading ends at the first thing that is not a number, so the x hides the 5 behind it and the
    // comma leaves only the 1. An oversized number does not end it: 2^63 - 1 cut to 32 bits is -1,
    // and the 3 still follows.
    const std::vector<std::pair<std::string, std::vector<int32_t>>> cases = {
        {"", {}},
        {"  4 -7\t9 x 5", {4, -7, 9}},
        {"1 2 3", {1, 2, 3}},
        {"1,2", {1}},
        {"+8\n-0 12", {8, 0, 12}},
        {"4294967297", {1}},  // low 32 bits of the reading
        {"99999999999999999999 3", {-1, 3}},  // clamped to the 64-bit maximum, then cut
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(engine::utils::parseIntList(text), expected) << text;
    }
}

}  // namespace
