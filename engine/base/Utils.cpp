#include "engine/base/Utils.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace engine::utils {

namespace {

constexpr size_t kParseBufferSize = 256;
// A point this far in still leaves room for the 7 digits kept after it.
constexpr size_t kPointSearchLimit = kParseBufferSize - 8;
constexpr size_t kDigitsAfterPoint = 7;

// Numbers in data and console commands always use '.', whatever locale the process runs in.
// Kept for the whole process on purpose: parsing may run during static destruction.
locale_t numericLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

void cutAfterPoint(char* buffer)
{
    const char* point = static_cast<const char*>(std::memchr(buffer, '.', strnlen(buffer, kPointSearchLimit)));
    if (point != nullptr) {
        buffer[point - buffer + 1 + kDigitsAfterPoint] = '\0';
    }
}

struct LanguageCode {
    const char* code;
    EngineLanguage language;
};

constexpr LanguageCode kLanguageCodes[] = {
    {"zh", EngineLanguage::Chinese},   {"ja", EngineLanguage::Japanese},
    {"fr", EngineLanguage::French},    {"it", EngineLanguage::Italian},
    {"de", EngineLanguage::German},    {"es", EngineLanguage::Spanish},
    {"nl", EngineLanguage::Dutch},     {"ru", EngineLanguage::Russian},
    {"hu", EngineLanguage::Hungarian}, {"pt", EngineLanguage::Portuguese},
    {"ko", EngineLanguage::Korean},    {"ar", EngineLanguage::Arabic},
    {"nb", EngineLanguage::Norwegian}, {"pl", EngineLanguage::Polish},
    {"tr", EngineLanguage::Turkish},   {"uk", EngineLanguage::Ukrainian},
    {"ro", EngineLanguage::Romanian},  {"bg", EngineLanguage::Bulgarian},
    {"be", EngineLanguage::Belarusian},
};

}  // namespace

int32_t nextPowerOfTwo(int32_t n)
{
    // Checked first because n - 1 overflows for the most negative value.
    if (n <= 0) {
        return 0;
    }
    // Unsigned addition gives the wrap above 2^30 without signed overflow.
    int32_t x = n - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int32_t>(static_cast<uint32_t>(x) + 1u);
}

double parseDouble(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    char buffer[kParseBufferSize];
    std::strncpy(buffer, text, kParseBufferSize - 1);
    buffer[kParseBufferSize - 1] = '\0';
    cutAfterPoint(buffer);
    return strtod_l(buffer, nullptr, numericLocale());
}

int64_t currentTimeMillis()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

EngineLanguage languageFromCode(const char* code)
{
    if (code == nullptr) {
        return EngineLanguage::Other;
    }
    for (const LanguageCode& entry : kLanguageCodes) {
        if (std::strncmp(code, entry.code, 2) == 0) {
            return entry.language;
        }
    }
    return EngineLanguage::Other;
}

std::vector<int32_t> parseIntList(const std::string& text)
{
    std::vector<int32_t> numbers;
    const char* cursor = text.c_str();
    for (;;) {
        char* end = nullptr;
        errno = 0;
        const long value = std::strtol(cursor, &end, 10);
        if (end == cursor) {
            break;
        }
        if (errno == ERANGE) {
            errno = 0;
        }
        numbers.push_back(static_cast<int32_t>(value));
        cursor = end;
    }
    return numbers;
}

}  // namespace engine::utils
