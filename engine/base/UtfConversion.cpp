/*
 * Converts between UTF-8 and UTF-32 and measures UTF-8 text. On the UTF-8 side the lead byte gives
 * a length, the bytes are checked for legality, and only then is the sequence decoded or counted.
 * Encoding picks the shortest length for a code point, checks the room left and then writes. The
 * converters work on local cursors and store them back on every exit, so a caller can resume from
 * where they stopped.
 */
#include "engine/base/UtfConversion.h"

namespace engine {

namespace {

constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;

// Lead-byte marks for sequences of 1 to 4 bytes.
constexpr uint8_t kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

bool isContinuation(uint8_t byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

// The second byte's narrower range after E0, ED, F0 and F4 rules out overlong forms,
// surrogates and code points above U+10FFFF.
bool isLegalSecondByte(uint8_t lead, uint8_t second)
{
    switch (lead) {
    case 0xE0: return second >= 0xA0;
    case 0xED: return second <= 0x9F;
    case 0xF0: return second >= 0x90;
    case 0xF4: return second <= 0x8F;
    default: return true;
    }
}

// Takes the lead byte's payload bits, then appends 6 bits per continuation byte: E2 82 AC goes
// 0x2, 0x82, 0x20AC. The sequence must already have passed isLegalUtf8Sequence, since nothing is
// checked here.
char32_t decodeUtf8(const uint8_t* source, int length)
{
    static constexpr uint8_t kPayloadMask[5] = {0x00, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t ch = source[0] & kPayloadMask[length];
    for (int i = 1; i < length; ++i) {
        ch = (ch << 6) | (source[i] & 0x3F);
    }
    return ch;
}

int bytesForCodePoint(char32_t ch)
{
    if (ch < 0x80) return 1;
    if (ch < 0x800) return 2;
    if (ch < 0x10000) return 3;
    return 4;
}

// Fills from the last byte backwards so that the bits left at the end belong to the lead byte:
// 0x20AC with length 3 writes AC, then 82, then E2. The length must come from bytesForCodePoint,
// or high bits would spill into the mark.
void encodeUtf8(char32_t ch, int length, uint8_t* target)
{
    for (int i = length - 1; i > 0; --i) {
        target[i] = static_cast<uint8_t>(0x80 | (ch & 0x3F));
        ch >>= 6;
    }
    target[0] = static_cast<uint8_t>(ch | kFirstByteMark[length]);
}

}  // namespace

int getNumBytesForUtf8(uint8_t leadByte)
{
    // Continuation bytes 80 to BF also land here with length 1; isLegalUtf8Sequence refuses them
    // later.
    if (leadByte < 0xC0) return 1;
    if (leadByte < 0xE0) return 2;
    if (leadByte < 0xF0) return 3;
    if (leadByte < 0xF8) return 4;
    if (leadByte < 0xFC) return 5;
    return 6;
}

// Reads `length` bytes, so the caller must know they exist, and the length must be the one the
// lead byte announces.
bool isLegalUtf8Sequence(const uint8_t* source, int length)
{
    if (length < 1 || length > 4) {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(source[i])) {
            return false;
        }
    }
    if (length > 1 && !isLegalSecondByte(source[0], source[1])) {
        return false;
    }
    // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF.
    return !(source[0] >= 0x80 && source[0] <= 0xC1) && source[0] <= 0xF4;
}

long getUtf8StringLength(const uint8_t* text)
{
    if (text == nullptr) {
        return 0;
    }
    long count = 0;
    while (*text != 0) {
        const int length = getNumBytesForUtf8(*text);
        // Looks for the terminator inside the sequence first, so that the legality check cannot
        // read past the end of the text.
        for (int i = 1; i < length; ++i) {
            if (text[i] == 0) {
                return 0;
            }
        }
        if (!isLegalUtf8Sequence(text, length)) {
            return 0;
        }
        ++count;
        text += length;
    }
    return count;
}

Utf8ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                        char32_t** targetStart, char32_t* targetEnd,
                                        Utf8ConversionFlag /*flag*/)
{
    // A legal sequence always decodes to a scalar value, so strictness changes nothing here.
    const uint8_t* source = *sourceStart;
    char32_t* target = *targetStart;
    Utf8ConversionResult result = Utf8ConversionResult::Ok;
    while (source < sourceEnd) {
        const int length = getNumBytesForUtf8(*source);
        // Must precede the legality check, which reads all `length` bytes. A lead byte announcing
        // more than is left therefore reports exhaustion, even if it could never be legal.
        if (length > sourceEnd - source) {
            result = Utf8ConversionResult::SourceExhausted;
            break;
        }
        if (!isLegalUtf8Sequence(source, length)) {
            result = Utf8ConversionResult::SourceIllegal;
            break;
        }
        // Tested after legality, so an ill-formed sequence is reported even when the target is
        // full.
        if (target >= targetEnd) {
            result = Utf8ConversionResult::TargetExhausted;
            break;
        }
        *target++ = decodeUtf8(source, length);
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

Utf8ConversionResult convertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                        uint8_t** targetStart, uint8_t* targetEnd,
                                        Utf8ConversionFlag flag)
{
    const char32_t* source = *sourceStart;
    uint8_t* target = *targetStart;
    Utf8ConversionResult result = Utf8ConversionResult::Ok;
    while (source < sourceEnd) {
        char32_t ch = *source;
        if (flag == Utf8ConversionFlag::Strict && ch >= kSurrogateFirst && ch <= kSurrogateLast) {
            result = Utf8ConversionResult::SourceIllegal;
            break;
        }
        bool replaced = false;
        // A value above the limit does not stop the loop: U+FFFD is written in its place and both
        // cursors move on. SourceIllegal is recorded after the write and stays unless a later stop
        // sets another result.
        if (ch > kMaxCodePoint) {
            ch = kReplacementCharacter;
            replaced = true;
        }
        const int length = bytesForCodePoint(ch);
        // Checked before any byte is written, so the target never ends in half a character.
        if (length > targetEnd - target) {
            result = Utf8ConversionResult::TargetExhausted;
            break;
        }
        encodeUtf8(ch, length, target);
        target += length;
        ++source;
        if (replaced) {
            result = Utf8ConversionResult::SourceIllegal;
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

}  // namespace engine
