// Cursor-style UTF-8 <-> UTF-32 conversion accepting only well-formed UTF-8: no overlong
// forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstdint>

namespace engine {

enum class Utf8ConversionResult : int {
    Ok = 0,
    SourceExhausted = 1,  // the input ends inside a sequence
    TargetExhausted = 2,  // no room for the next character
    SourceIllegal = 3,    // ill-formed sequence, surrogate or code point above U+10FFFF
};

enum class Utf8ConversionFlag : int {
    Strict = 0,
    Lenient = 1,  // lets surrogates through when encoding UTF-32
};

// Both move the cursors past what they converted. On a failure the source cursor rests on
// the character that could not be converted.
Utf8ConversionResult convertUtf8ToUtf32(const uint8_t** sourceStart, const uint8_t* sourceEnd,
                                        char32_t** targetStart, char32_t* targetEnd,
                                        Utf8ConversionFlag flag);
Utf8ConversionResult convertUtf32ToUtf8(const char32_t** sourceStart, const char32_t* sourceEnd,
                                        uint8_t** targetStart, uint8_t* targetEnd,
                                        Utf8ConversionFlag flag);

bool isLegalUtf8Sequence(const uint8_t* source, int length);

// Length the lead byte announces (1 to 6); only 1 to 4 can ever be legal.
int getNumBytesForUtf8(uint8_t leadByte);

// Characters in a zero-terminated text, or 0 when any sequence is truncated or ill-formed.
long getUtf8StringLength(const uint8_t* text);

}  // namespace engine
