/*
 * Formats text into strings of the right length, classifies code points by fixed ranges and
 * converts whole strings between UTF-8 and UTF-32. Formatting writes into a 512-character buffer
 * first and then trims it or writes again at the reported size. The conversions work in a local
 * buffer and move it to the caller only on success.
 */
#include "engine/base/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "engine/base/UtfConversion.h"

namespace engine {

const char* engineVersion()
{
    return "engine-1.0";
}

namespace StringUtils {

namespace {

// Most results fit in the first write; longer ones are written a second time at their size.
constexpr size_t kFirstWriteLength = 512;
// A vsnprintf that keeps failing (a character the locale cannot encode, say) would
// otherwise grow the buffer without end.
constexpr int kMaxErrorRetries = 8;

int writeInto(std::string& out, const char* format, va_list args)
{
    va_list copy;
    // vsnprintf uses up the list it is given, and the callers may write several times from the
    // same args, so each write consumes a copy.
    va_copy(copy, args);
    // The extra 1 is the string's own terminator slot, where vsnprintf puts its closing zero.
    const int written = std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    return written;
}

// Writes at the size vsnprintf reported, again when a larger size turns out to be needed.
void fitToCount(std::string& out, int written, const char* format, va_list args)
{
    const size_t count = static_cast<size_t>(written);
    // A count of 600 does not fit in 512, so the string grows and is written again; a count of 5
    // only cuts it down to 5.
    if (count > out.size()) {
        out.resize(count);
        writeInto(out, format, args);
    } else {
        out.resize(count);
    }
}

std::string formatArgs(const char* format, va_list args)
{
    std::string out(kFirstWriteLength, '\0');
    int written = writeInto(out, format, args);
    for (int retry = 0; written < 0 && retry < kMaxErrorRetries; ++retry) {
        // Grows by half on each retry: 512, 768, 1152 and so on, 13122 after the eighth.
        out.resize(out.size() * 3 / 2);
        written = writeInto(out, format, args);
    }
    if (written < 0) {
        return {};
    }
    fitToCount(out, written, format, args);
    return out;
}

bool inRange(char32_t ch, char32_t first, char32_t last)
{
    return ch >= first && ch <= last;
}

}  // namespace

std::string format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = formatArgs(format, args);
    va_end(args);
    return out;
}

bool isUnicodeSpace(char32_t ch)
{
    // Includes the no-break spaces 00A0, 2007 and 202F, so code that breaks lines at spaces must
    // also ask isUnicodeNonBreaking.
    return inRange(ch, 0x0009, 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || inRange(ch, 0x2000, 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char32_t ch)
{
    // Both ranges of isKoreanUnicode lie inside these, so Korean text also counts as CJK; test for
    // Korean first where the two differ.
    return inRange(ch, 0x2E80, 0x2FDF) || inRange(ch, 0x2FF0, 0x31BF) ||
           inRange(ch, 0x31C0, 0x4DFF) || inRange(ch, 0x4E00, 0x9FBF) ||
           inRange(ch, 0xAC00, 0xD7AF) || inRange(ch, 0xF900, 0xFAFF) ||
           inRange(ch, 0xFE30, 0xFE4F) || inRange(ch, 0x1F004, 0x1F682);
}

bool isKoreanUnicode(char32_t ch)
{
    return inRange(ch, 0x3100, 0x31BF) || inRange(ch, 0xAC00, 0xD7AF);
}

bool isArabicUnicode(char32_t ch)
{
    // Covers the basic Arabic block only; presentation forms such as FE8D give false.
    return inRange(ch, 0x0600, 0x06FF);
}

bool isUnicodeNonBreaking(char32_t ch)
{
    return ch == 0x00A0 || ch == 0x2007 || ch == 0x202F || ch == 0x2060;
}

bool utf8ToUtf32(const std::string& in, std::u32string& out)
{
    if (in.empty()) {
        out.clear();
        return true;
    }
    // Every character takes at least one byte, so one unit per byte always suffices.
    std::u32string working(in.size(), U'\0');
    const auto* source = reinterpret_cast<const uint8_t*>(in.data());
    char32_t* target = working.data();
    const Utf8ConversionResult result = convertUtf8ToUtf32(
        &source, source + in.size(), &target, target + working.size(), Utf8ConversionFlag::Strict);
    if (result != Utf8ConversionResult::Ok) {
        return false;
    }
    // Cuts off the unused units: a two-byte character followed by an ASCII letter reserves 3 units
    // and uses 2.
    working.resize(static_cast<size_t>(target - working.data()));
    out = std::move(working);
    return true;
}

bool utf32ToUtf8(const std::u32string& in, std::string& out)
{
    if (in.empty()) {
        out.clear();
        return true;
    }
    // A code point takes at most four bytes in UTF-8, so the target cannot run out of room.
    std::string working(in.size() * 4, '\0');
    const char32_t* source = in.data();
    auto* const begin = reinterpret_cast<uint8_t*>(working.data());
    uint8_t* target = begin;
    const Utf8ConversionResult result = convertUtf32ToUtf8(
        &source, source + in.size(), &target, begin + working.size(), Utf8ConversionFlag::Strict);
    if (result != Utf8ConversionResult::Ok) {
        return false;
    }
    working.resize(static_cast<size_t>(target - begin));
    out = std::move(working);
    return true;
}

}  // namespace StringUtils
}  // namespace engine
