/*
 * Holds stateless helpers for numbers, text, time and language codes, plus two that build sprites
 * from base64 images. Number parsing copies the text into a fixed buffer, shortens its fraction
 * and reads it under a private "C" locale. Both sprite helpers decode through imageFromBase64 and
 * release the image themselves; one makes a new texture per call, the other goes through the
 * director's texture cache.
 */
#include "engine/base/Utils.h"

#include <sys/time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <locale.h>

#include "engine/base/Base64.h"
#include "engine/content/Image.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureCache.h"
#include "engine/core/Director.h"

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
    // Built on first use, so parsing from another static object's constructor finds it ready too.
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Ends the text 7 digits after the first point: "0.123456789" becomes "0.1234567". The point is at
// index 247 at most, so the terminator lands no further than index 255, the last of the buffer.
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

// Copies the highest set bit of n - 1 into all lower bits, then adds 1: 100 gives 99, 127, 128.
// Starting from n - 1 keeps exact powers unchanged, as 64 gives 63 and then 64.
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
    // strncpy leaves no terminator when the text fills the space, hence the explicit one below.
    // For short text it zero-fills the rest, so cutAfterPoint may write beyond the text's own end.
    std::strncpy(buffer, text, kParseBufferSize - 1);
    buffer[kParseBufferSize - 1] = '\0';
    cutAfterPoint(buffer);
    return strtod_l(buffer, nullptr, numericLocale());
}

int64_t currentTimeMillis()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    // Widened before multiplying, so that a 32-bit time_t cannot overflow. The clock can be set
    // back, so differences may be negative.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_usec / 1000;
}

EngineLanguage languageFromCode(const char* code)
{
    if (code == nullptr) {
        return EngineLanguage::Other;
    }
    for (const LanguageCode& entry : kLanguageCodes) {
        // Case-sensitive. A one-letter code matches nothing, because its terminator is compared as
        // the second character.
        if (std::strncmp(code, entry.code, 2) == 0) {
            return entry.language;
        }
    }
    return EngineLanguage::Other;
}

// strtol skips the whitespace before each number, and the loop ends once it consumes nothing: "1
// 2,3" gives 1 and 2, as the comma starts no number.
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
        // Clears the range error so that it does not linger in errno after the call.
        if (errno == ERANGE) {
            errno = 0;
        }
        numbers.push_back(static_cast<int32_t>(value));
        cursor = end;
    }
    return numbers;
}

namespace {

// Null when the text or the image it holds cannot be decoded; the caller releases the image.
Image* imageFromBase64(const char* base64)
{
    if (base64 == nullptr)
        return nullptr;
    unsigned char* bytes = nullptr;
    const int length = Base64Utils(reinterpret_cast<const unsigned char*>(base64),
                                   static_cast<unsigned int>(std::strlen(base64)), &bytes);
    auto* image = new (std::nothrow) Image();
    // The order matters: initWithImageData runs only with an image and a non-empty decoded buffer.
    const bool decoded = image != nullptr && bytes != nullptr && length > 0 &&
                         image->initWithImageData(bytes, length);
    // The decoded bytes belong to this function and are freed on success and failure alike.
    std::free(bytes);
    if (!decoded && image != nullptr) {
        image->release();
        return nullptr;
    }
    return image;
}

}  // namespace

Sprite* makeSpriteFromBase64(const char* base64)
{
    Image* image = imageFromBase64(base64);
    if (image == nullptr)
        return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    if (texture != nullptr) {
        texture->initWithImage(image);
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
        // Gives up the reference held since new, whether or not a sprite was made.
        texture->release();
    }
    image->release();
    return sprite;
}

Sprite* makeCachedSpriteFromBase64(const char* base64, const char* key)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (cache == nullptr || key == nullptr)
        return nullptr;
    // On a hit the base64 text is not looked at, so it may even be null. A failed decode stores
    // nothing, and the next call with that key tries again.
    Texture2D* texture = cache->getTextureForKey(key);
    if (texture == nullptr) {
        Image* image = imageFromBase64(base64);
        if (image == nullptr)
            return nullptr;
        texture = cache->addImageWithKey(image, key);
        image->release();
    }
    return Sprite::createWithTexture(texture);
}

}  // namespace engine::utils
