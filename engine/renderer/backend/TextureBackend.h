#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// Pixels on the GPU. Rows are addressed top row first, as on every render target.
class TextureBackend : public Ref {
public:
    using BytesCallback = std::function<void(const unsigned char*, std::size_t, std::size_t)>;

    virtual void updateSamplerDescriptor(const SamplerDescriptor& sampler) = 0;
    // Hands the callback the `width` x `height` pixels whose top-left one is (`x`, `y`): x counts
    // columns from the left and y rows from the top, whatever `topRowFirst` asks, which only
    // orders the rows delivered (false: the region's bottom row first). A region whose top edge
    // the scene places `top` pixels above the texture's bottom (y up) starts at y = height - top.
    // A region not wholly inside the texture is refused: null pixels, with the size asked.
    virtual void getBytes(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                          bool topRowFirst, BytesCallback callback) = 0;
    virtual void generateMipmaps() = 0;
    // Overrides call this first.
    virtual void updateTextureDescriptor(const TextureDescriptor& descriptor);

    uint8_t getBitsPerElement() const { return _bitsPerElement; }
    bool hasMipmaps() const { return _hasMipmaps; }
    uint32_t getWidth() const { return _width; }
    uint32_t getHeight() const { return _height; }
    TextureType getTextureType() const { return _textureType; }
    PixelFormat getTextureFormat() const { return _textureFormat; }
    TextureUsage getTextureUsage() const { return _textureUsage; }
    // Every texel's alpha is one, as whoever filled the texture found it; false until told.
    // Draws of it with an opaque colour need no blending.
    bool isOpaque() const { return _opaque; }
    void setOpaque(bool opaque) { _opaque = opaque; }
    // Every texel is opaque white (the stretched pixel behind plain rectangles), as whoever
    // filled the texture found it; false until told. A draw of it shows its vertex colours.
    bool isPlainWhite() const { return _plainWhite; }
    void setPlainWhite(bool white) { _plainWhite = white; }

    // Changes whenever the pixels or the way they are sampled may have changed: uploads,
    // mipmaps, sampler and descriptor changes, and passes that draw into the texture. A frame
    // whose commands and textures' stamps equal the last shown frame's shows the same picture.
    uint64_t getContentStamp() const { return _contentStamp; }
    void noteContentChanged();

protected:
    explicit TextureBackend(const TextureDescriptor& descriptor);

    uint8_t _bitsPerElement = 0;
    bool _hasMipmaps = false;
    uint32_t _width = 0;
    uint32_t _height = 0;
    TextureType _textureType = TextureType::TEXTURE_2D;
    PixelFormat _textureFormat = PixelFormat::NONE;
    TextureUsage _textureUsage = TextureUsage::READ;
    uint64_t _contentStamp = 0;
    bool _opaque = false;
    bool _plainWhite = false;
};

}  // namespace engine::backend
