/*
 * Builds opaque colours from the four-channel types, copying byte channels, converting float ones
 * through Color4F::channelToByte and ignoring alpha.
 */
#include "engine/base/Color3B.h"

#include "engine/base/Color4B.h"
#include "engine/base/Color4F.h"

namespace engine {

Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}

Color3B::Color3B(const Color4F& c)
    : r(Color4F::channelToByte(c.r)), g(Color4F::channelToByte(c.g)), b(Color4F::channelToByte(c.b))
{
}

} // namespace engine
