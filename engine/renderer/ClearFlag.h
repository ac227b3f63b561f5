/*
 * Gives each buffer a bit of its own, so that operator| joins choices and hasFlag tests them.
 */
#pragma once

#include <cstdint>

namespace engine {

// Which buffers a clear touches.
enum class ClearFlag : uint8_t {
    NONE = 0,
    COLOR = 1,
    DEPTH = 1 << 1,
    STENCIL = 1 << 2,
    ALL = COLOR | DEPTH | STENCIL,
};

constexpr ClearFlag operator|(ClearFlag a, ClearFlag b)
{
    return static_cast<ClearFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

constexpr bool hasFlag(ClearFlag flags, ClearFlag bit)
{
    // One shared bit is enough, so testing for NONE gives false.
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(bit)) != 0;
}

}  // namespace engine
