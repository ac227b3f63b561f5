// Text helpers shared by the whole engine: printf-style formatting, code-point classes and
// whole-string UTF conversions.
#pragma once

#include <string>

namespace engine {

// The engine's version text, stored by the configuration and printed by the console.
const char* engineVersion();

namespace StringUtils {

// printf conventions; the result is never cut short. A format the C library cannot write
// (vsnprintf keeps failing) gives an empty string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool isUnicodeSpace(char32_t ch);
bool isCJKUnicode(char32_t ch);
bool isKoreanUnicode(char32_t ch);
bool isArabicUnicode(char32_t ch);
bool isUnicodeNonBreaking(char32_t ch);

// Both accept only well-formed input and return false otherwise; on failure `out` keeps
// exactly what it held before.
bool utf8ToUtf32(const std::string& in, std::u32string& out);
bool utf32ToUtf8(const std::u32string& in, std::string& out);

}  // namespace StringUtils
}  // namespace engine
