// TGA files: the header, colour-map skipping, raw and run-length pixel data.
#include "engine/base/TGALoader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::ImageTGA* image = engine::tgaLoadBuffer(data, size);
    if (image == nullptr) {
        return 0;
    }
    if (image->status == engine::TgaOk) {
        // Touch every pixel byte, so a short buffer shows up under the sanitizer.
        const std::size_t bytes =
            std::size_t(image->width) * std::size_t(image->height) * (image->pixelDepth / 8);
        volatile unsigned sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            sum = sum + image->imageData[i];
        }
    } else if (image->imageData != nullptr) {
        std::abort();
    }
    engine::tgaDestroy(image);
    return 0;
}
