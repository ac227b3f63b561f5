#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

enum TgaStatus : std::int32_t {
    TgaOk = 0,
    TgaReadError = 2,
    TgaIndexedColor = 3,
    TgaMemoryError = 4,
    TgaUnsupportedType = 5,
};

// Allocated with malloc. The pixel buffer is set only when status is TgaOk; the caller then
// owns it. tgaDestroy releases both.
struct ImageTGA {
    std::int32_t status;
    std::uint8_t type;
    std::uint8_t pixelDepth;
    std::int16_t width;
    std::int16_t height;
    unsigned char* imageData;
    std::int32_t flipped;
};

// Null only for a null buffer; otherwise a record whose status tells whether imageData is
// usable (rows bottom to top, red-green-blue(-alpha) for 24 and 32 bits).
ImageTGA* tgaLoadBuffer(const unsigned char* buffer, std::size_t length);
void tgaDestroy(ImageTGA* image);

}  // namespace engine
