// Image files as the texture cache reads them: gzip and EGZ unwrapping, detection by magic
// bytes, PNG, JPEG, WebP and TGA decoding (and the containers, on a device without
// compressed formats), then a nine-patch scan over whatever was decoded.
#include <cstddef>
#include <cstdint>

#include "engine/base/Rect.h"
#include "engine/content/Image.h"
#include "engine/content/NinePatchImageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    engine::Image::detectFormat(data, static_cast<int64_t>(size));
    auto* image = new engine::Image();
    if (image->initWithImageData(data, static_cast<int64_t>(size))) {
        // Touch every byte the image claims, so a short buffer shows up under the sanitizer.
        volatile unsigned sum = 0;
        for (int64_t i = 0; i < image->getDataLen(); ++i) {
            sum = sum + image->getData()[i];
        }
        const engine::Rect frame(0.0f, 0.0f, float(image->getWidth()), float(image->getHeight()));
        engine::NinePatchImageParser(image, frame, false).parseCapInsets();
        engine::NinePatchImageParser(image, frame, true).parseCapInsets();
    }
    image->release();
    return 0;
}
