// Conversion of uncompressed pixel blocks between texture formats, in one pass.
#pragma once

#include <cstddef>

#include "engine/renderer/backend/Types.h"

namespace engine {

// Converts `length` bytes of `from` pixels to `to`. A new buffer comes from malloc and the
// caller frees it (it tells by comparing *outData with data). A pair that needs no work or is
// not supported hands back `data` itself with *outLength = length. The result is the format
// the bytes at *outData are in: the caller compares it with `to` to learn whether it worked.
backend::PixelFormat convertPixelData(unsigned char* data, std::size_t length,
                                      backend::PixelFormat from, backend::PixelFormat to,
                                      unsigned char** outData, std::size_t* outLength);

// The per-source halves of convertPixelData, one table of targets each.
backend::PixelFormat convertI8Pixels(unsigned char* data, std::size_t length,
                                     backend::PixelFormat to, unsigned char** outData,
                                     std::size_t* outLength);
backend::PixelFormat convertAI88Pixels(unsigned char* data, std::size_t length,
                                       backend::PixelFormat to, unsigned char** outData,
                                       std::size_t* outLength);
backend::PixelFormat convertRGB888Pixels(unsigned char* data, std::size_t length,
                                         backend::PixelFormat to, unsigned char** outData,
                                         std::size_t* outLength);
backend::PixelFormat convertRGBA8888Pixels(unsigned char* data, std::size_t length,
                                           backend::PixelFormat to, unsigned char** outData,
                                           std::size_t* outLength);

}  // namespace engine
