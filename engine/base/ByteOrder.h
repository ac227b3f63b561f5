#pragma once

#include <cstdint>

namespace engine {

// The 32-bit big-endian number stored at p, as texture and archive headers keep their sizes.
inline std::uint32_t readBigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

}  // namespace engine
