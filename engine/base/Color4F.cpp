/*
 * Converts colour channels between bytes and floats with a factor of 255. Going to bytes truncates
 * and wraps; going to floats divides, and the comparison with a byte colour is done exactly on
 * that quotient.
 */
#include "engine/base/Color4F.h"

#include "engine/base/Color3B.h"
#include "engine/base/Color4B.h"

#include <cstdint>

namespace engine {

uint8_t Color4F::channelToByte(float channel)
{
    const float scaled = channel * 255.0f;
    // Converting a float outside the int32 range is undefined, so clamp before truncating.
    int32_t whole = 0;
    // As a float this constant rounds to 2147483648, the first value that no longer fits.
    if (scaled >= 2147483647.0f) {
        whole = INT32_MAX;
    } else if (scaled <= -2147483648.0f) {
        whole = INT32_MIN;
    } else if (scaled == scaled) {
        // NaN is unequal to itself, so it does not get here and whole stays 0.
        whole = static_cast<int32_t>(scaled);
    }
    // Wraps instead of clamping: 2.0 scales to 510 and gives 254, and -1.0 scales to -255 and
    // gives 1.
    return static_cast<uint8_t>(static_cast<uint32_t>(whole) & 0xFFu);
}

Color4F::Color4F(const Color3B& c, float alpha)
    : r(byteToChannel(c.r)), g(byteToChannel(c.g)), b(byteToChannel(c.b)), a(alpha)
{
}

Color4F::Color4F(const Color4B& c)
    : r(byteToChannel(c.r)), g(byteToChannel(c.g)), b(byteToChannel(c.b)), a(byteToChannel(c.a))
{
}

bool Color4F::operator!=(const Color4B& c) const
{
    return r != byteToChannel(c.r) || g != byteToChannel(c.g) || b != byteToChannel(c.b) ||
           a != byteToChannel(c.a);
}

} // namespace engine
