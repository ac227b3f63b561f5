#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Bytes of PVRTC data a level of this size needs.
std::size_t pvrtcDataLength(std::uint32_t width, std::uint32_t height, bool twoBitsPerPixel);

// Decodes one level into width x height red-green-blue-alpha pixels, top row first. False,
// with nothing written, when a side is not a power of two or the data is shorter than
// pvrtcDataLength.
bool decompressPvrtc(const unsigned char* data, std::size_t dataLength, std::uint32_t width,
                     std::uint32_t height, unsigned char* out, bool twoBitsPerPixel);

}  // namespace engine
