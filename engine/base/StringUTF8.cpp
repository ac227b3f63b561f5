/*
 * Splits UTF-8 text into one small string per character, so that lengths and ranges count
 * characters and not bytes. The text is checked as a whole before it is split.
 */
#include "engine/base/StringUTF8.h"

#include <algorithm>

#include "engine/base/UtfConversion.h"

namespace engine::StringUtils {

StringUTF8::StringUTF8(const std::string& text)
{
    replace(text);
}

StringUTF8::~StringUTF8() = default;

void StringUTF8::replace(const std::string& text)
{
    _str.clear();
    const auto* cursor = reinterpret_cast<const uint8_t*>(text.c_str());
    // Zero covers both malformed and empty text; the old content is already gone by then.
    if (getUtf8StringLength(cursor) == 0) {
        return;
    }
    // The length check has proven every sequence complete and legal up to the zero byte.
    while (*cursor != 0) {
        // The lead byte alone gives the length: 0xC3 starts a two-byte character.
        const int length = getNumBytesForUtf8(*cursor);
        _str.push_back(CharUTF8{std::string(reinterpret_cast<const char*>(cursor), length)});
        cursor += length;
    }
}

std::size_t StringUTF8::length() const
{
    return _str.size();
}

std::string StringUTF8::getAsCharSequence() const
{
    return getAsCharSequence(0, _str.size());
}

std::string StringUTF8::getAsCharSequence(std::size_t pos, std::size_t len) const
{
    std::string out;
    if (pos >= _str.size()) {
        return out;
    }
    // Capping len by what remains keeps pos + len from overflowing: pos 2 of 5 with a huge len
    // ends at 5.
    const std::size_t end = pos + std::min(len, _str.size() - pos);
    for (std::size_t i = pos; i < end; ++i) {
        out += _str[i]._char;
    }
    return out;
}

}  // namespace engine::StringUtils
