/*
 * Packs a render target's attachments into one byte, with helpers to join flags and to test them.
 */
#pragma once

#include <cstdint>

namespace engine {

// Which attachments the current render target has.
enum class RenderTargetFlag : uint8_t {
    NONE = 0,
    COLOR = 1,
    DEPTH = 1 << 1,
    STENCIL = 1 << 2,
    ALL = COLOR | DEPTH | STENCIL,
};

constexpr RenderTargetFlag operator|(RenderTargetFlag a, RenderTargetFlag b)
{
    return static_cast<RenderTargetFlag>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}

// With several bits in `bit`, one match is enough; NONE gives false.
constexpr bool hasFlag(RenderTargetFlag flags, RenderTargetFlag bit)
{
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(bit)) != 0;
}

}  // namespace engine
