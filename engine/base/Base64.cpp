/*
 * Turns Base64 text into bytes in a single pass. A table built at compile time maps each input
 * byte to its 6-bit value or to a marker for bytes to skip; DecodeState gathers four values into
 * 24 bits and writes them out as three bytes. base64Decode runs this into the caller's buffer, and
 * Base64Utils wraps it with an allocated one.
 */
#include "engine/base/Base64.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies outside the digit values 0 to 63, so it cannot be mistaken for one.
constexpr unsigned char kNotADigit = 0xFF;

// Built at compile time so that decoding shares no mutable state between threads.
constexpr std::array<unsigned char, 256> makeDigitTable()
{
    std::array<unsigned char, 256> table{};
    table.fill(kNotADigit);
    // Stopping at 64 leaves out the string's terminating zero, so a zero byte in the input is
    // skipped like other non-digits.
    for (unsigned char value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kAlphabet[value])] = value;
    }
    return table;
}

constexpr std::array<unsigned char, 256> kDigitValues = makeDigitTable();

struct DecodeState {
    unsigned char* out;
    unsigned int written = 0;
    // Between digits this is already shifted left by six, ready for the next one; finishPadded
    // relies on that.
    unsigned long accumulator = 0;
    int digitsInGroup = 0;

    void put(unsigned long byte) { out[written++] = static_cast<unsigned char>(byte & 0xFF); }

    // The digits of "TWFu" are 19, 22, 5 and 46, which join to 0x4D616E and come out as the bytes
    // of "Man".
    void addDigit(unsigned char value)
    {
        accumulator |= value;
        if (++digitsInGroup == 4) {
            put(accumulator >> 16);
            put(accumulator >> 8);
            put(accumulator);
            accumulator = 0;
            digitsInGroup = 0;
        } else {
            accumulator <<= 6;
        }
    }

    // Called at '=': the digits of the unfinished group still carry whole bytes.
    bool finishPadded()
    {
        switch (digitsInGroup) {
        case 1:
            // One digit carries only six bits, too few for a byte.
            return false;
        case 2:
            // Two digits plus the pending shift fill 18 bits, so the byte starts at bit 10: "TQ=="
            // gives 19 and 16, then 78848 >> 10 = 77, 'M'.
            put(accumulator >> 10);
            break;
        case 3:
            // Three digits and the shift fill 24 bits, which puts the two whole bytes where a full
            // group has them.
            put(accumulator >> 16);
            put(accumulator >> 8);
            break;
        // No digits are pending when '=' comes first or right after a full group, and that counts
        // as success.
        default:
            break;
        }
        return true;
    }
};

}  // namespace

int base64Decode(const unsigned char* in, unsigned int length, unsigned char* out,
                 unsigned int* outLength)
{
    DecodeState state{out};
    for (unsigned int i = 0; i < length; ++i) {
        if (in[i] == '=') {
            const bool complete = state.finishPadded();
            *outLength = state.written;
            if (!complete) {
                std::fputs("base64Decode: encoding incomplete: at least 2 bits missing", stderr);
                return 1;
            }
            return 0;
        }
        const unsigned char value = kDigitValues[in[i]];
        // A skipped byte leaves the state alone, so a line break may fall inside a group.
        if (value != kNotADigit) {
            state.addDigit(value);
        }
    }
    // Digits of a group the text leaves unfinished without padding are dropped.
    *outLength = state.written;
    return 0;
}

int Base64Utils(const unsigned char* in, unsigned int length, unsigned char** out)
{
    *out = static_cast<unsigned char*>(std::malloc(length / 4 * 3 + 1));
    // The extra byte keeps the request above zero for text shorter than four bytes, so null here
    // means the allocation failed.
    if (*out == nullptr) {
        return 0;
    }
    unsigned int outLength = 0;
    if (base64Decode(in, length, *out, &outLength) != 0) {
        std::fputs("Base64Utils: error decoding", stdout);
        std::fflush(stdout);
        std::free(*out);
        *out = nullptr;
        return 0;
    }
    // May also be 0 on success, when the text holds no whole byte; a null *out is what marks
    // failure.
    return static_cast<int>(outLength);
}

}  // namespace engine
