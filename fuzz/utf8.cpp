// Feeds arbitrary bytes to the UTF-8 conversions and the base64 decoder and checks that what
// they accept survives a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Base64.h"
#include "engine/base/StringUTF8.h"
#include "engine/base/StringUtils.h"
#include "engine/base/UtfConversion.h"

namespace {

void checkUtf8(const std::string& bytes)
{
    // The sentinel shows whether a refused conversion left its output untouched, which the next
    // check demands.
    std::u32string wide = U"sentinel";
    if (!engine::StringUtils::utf8ToUtf32(bytes, wide)) {
        if (wide != U"sentinel") std::abort();
        return;
    }
    std::string back;
    if (!engine::StringUtils::utf32ToUtf8(wide, back) || back != bytes) std::abort();

    // c_str() cuts the bytes at their first zero: "ab\0c" becomes "ab". StringUTF8 must make the
    // same cut, and both length counts must agree on what is left.
    const std::string upToZero(bytes.c_str());
    const engine::StringUtils::StringUTF8 split(bytes);
    if (split.getAsCharSequence() != upToZero) std::abort();
    const long length = engine::getUtf8StringLength(reinterpret_cast<const uint8_t*>(upToZero.c_str()));
    if (static_cast<size_t>(length) != split.length()) std::abort();
}

void checkUtf32(const uint8_t* data, size_t size)
{
    // The division drops a tail shorter than one unit, so 10 bytes give 2 units. Copying with
    // memcpy avoids reading char32_t through a pointer that may not be aligned for it.
    std::u32string wide(size / sizeof(char32_t), U'\0');
    std::memcpy(wide.data(), data, wide.size() * sizeof(char32_t));
    std::string narrow = "sentinel";
    if (!engine::StringUtils::utf32ToUtf8(wide, narrow)) {
        if (narrow != "sentinel") std::abort();
        return;
    }
    std::u32string back;
    if (!engine::StringUtils::utf8ToUtf32(narrow, back) || back != wide) std::abort();
}

void checkBase64(const uint8_t* data, size_t size)
{
    unsigned char* out = nullptr;
    const int length = engine::Base64Utils(data, static_cast<unsigned int>(size), &out);
    // The limit counts three bytes for each full group of four characters and one more: 8 bytes of
    // input allow a length up to 7.
    if (length < 0 || static_cast<size_t>(length) > size / 4 * 3 + 1) std::abort();
    std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkUtf8(std::string(reinterpret_cast<const char*>(data), size));
    checkUtf32(data, size);
    checkBase64(data, size);
    return 0;
}
