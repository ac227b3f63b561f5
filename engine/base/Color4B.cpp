/*
 * Builds byte colours from the other two colour types and compares them with float colours at byte
 * precision.
 */
#include "engine/base/Color4B.h"

#include "engine/base/Color3B.h"
#include "engine/base/Color4F.h"

namespace engine {

Color4B::Color4B(const Color3B& c, uint8_t alpha) : r(c.r), g(c.g), b(c.b), a(alpha) {}

Color4B::Color4B(const Color4F& c)
    : r(Color4F::channelToByte(c.r)), g(Color4F::channelToByte(c.g)),
      b(Color4F::channelToByte(c.b)), a(Color4F::channelToByte(c.a))
{
}

// Because the floats are narrowed first, 127 matches 0.5 here, while Color4F::operator!= widens
// the byte and finds them different.
bool Color4B::operator!=(const Color4F& c) const
{
    return !(*this == Color4B(c));
}

} // namespace engine
