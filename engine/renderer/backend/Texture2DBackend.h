/*
 * Extends the common texture interface with uploads to a flat image, either a whole mipmap level
 * or a rectangle within one, from plain or compressed data.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/renderer/backend/TextureBackend.h"

namespace engine::backend {

class Texture2DBackend : public TextureBackend {
public:
    virtual void updateData(uint8_t* data, std::size_t width, std::size_t height,
                            std::size_t level) = 0;
    // The byte length is passed along because block-compressed data is not sized pixel by pixel.
    virtual void updateCompressedData(uint8_t* data, std::size_t width, std::size_t height,
                                      std::size_t dataLen, std::size_t level) = 0;
    // Here the data pointer comes last, whereas the whole-level uploads take it first.
    virtual void updateSubData(std::size_t xoffset, std::size_t yoffset, std::size_t width,
                               std::size_t height, std::size_t level, uint8_t* data) = 0;
    virtual void updateCompressedSubData(std::size_t xoffset, std::size_t yoffset,
                                         std::size_t width, std::size_t height,
                                         std::size_t dataLen, std::size_t level,
                                         uint8_t* data) = 0;

protected:
    explicit Texture2DBackend(const TextureDescriptor& descriptor) : TextureBackend(descriptor) {}
};

}  // namespace engine::backend
