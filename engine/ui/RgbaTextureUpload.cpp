/*
 * Puts RGBA pixels on a texture, reusing the given one when its size matches and making a new one
 * otherwise.
 */
#include "engine/ui/RgbaTextureUpload.h"

#include <cstddef>

#include "engine/content/Texture2D.h"

namespace engine::ui {

Texture2D* uploadRgbaPicture(Texture2D* texture, const void* pixels, int width, int height)
{
    if (texture != nullptr && texture->getPixelsWide() == width && texture->getPixelsHigh() == height) {
        texture->updateWithData(const_cast<void*>(pixels), 0, 0, width, height);
        return texture;
    }
    auto* made = new Texture2D();
    const auto format = backend::PixelFormat::RGBA8888;
    // Widened before multiplying, so a large picture does not overflow int; each pixel takes four
    // bytes.
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (!made->initWithData(pixels, bytes, format, format, width, height, Size(float(width), float(height)), false)) {
        made->release();
        return texture;
    }
    // Released only once the new texture is ready, so a failure above leaves the old one usable.
    if (texture != nullptr)
        texture->release();
    return made;
}

}  // namespace engine::ui
