/*
 * Keeps one GL 2D texture in step with its descriptor and passes uploads and reads to UtilsGL. The
 * four upload methods all end in updateSubData, which checks the region, gives the level its
 * storage on first use and then copies the pixels. _madeLevels records which levels have storage,
 * and _hasMipmaps stops generateMipmaps from running over levels that are already filled.
 */
#include "engine/renderer/gl/TextureGL.h"

#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {
namespace {

// Formats outside the list keep only the levels uploaded to them. ETC has to stay out because GL
// cannot generate levels for compressed textures.
bool canGenerateMipmaps(PixelFormat format)
{
    switch (format) {
    case PixelFormat::RGBA8888:
    case PixelFormat::RGB888:
    case PixelFormat::RGB565:
    case PixelFormat::RGBA4444:
    case PixelFormat::RGB5A1:
    case PixelFormat::MTL_B5G6R5:
    case PixelFormat::MTL_BGR5A1:
    case PixelFormat::MTL_ABGR4:
    case PixelFormat::AI88:
        return true;
    default:
        return false;
    }
}

}  // namespace

TextureGL::TextureGL(const TextureDescriptor& descriptor) : Texture2DBackend(descriptor)
{
    updateTextureDescriptor(descriptor);
}

TextureGL::~TextureGL()
{
    UtilsGL::deleteTexture(_texture);
}

void TextureGL::updateTextureDescriptor(const TextureDescriptor& descriptor)
{
    TextureBackend::updateTextureDescriptor(descriptor);
    UtilsGL::replaceTexture(_texture, GL_TEXTURE_2D, _textureFormat, _width, _height);
    // A new texture has room for level 0 only, which is bit 0.
    _madeLevels = 1;
    updateSamplerDescriptor(descriptor.samplerDescriptor);
    // Stored with four bytes a pixel.
    if (_textureFormat == PixelFormat::RGB888)
        _bitsPerElement = 32;
}

void TextureGL::updateSamplerDescriptor(const SamplerDescriptor& sampler)
{
    _sampler.update(sampler, GL_TEXTURE_2D, _texture);
    noteContentChanged();
}

void TextureGL::getBytes(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                         bool topRowFirst, BytesCallback callback)
{
    std::vector<uint8_t> pixels;
    // When the region does not fit, pixels stays empty and deliverRows calls back with null, so
    // the caller still gets an answer.
    if (UtilsGL::regionFits(x, y, width, height, _width, _height, 0))
        pixels = UtilsGL::readRegion(_texture, GL_TEXTURE_2D, _textureFormat,
                                     static_cast<GLint>(x), static_cast<GLint>(y),
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    UtilsGL::deliverRows(std::move(pixels), width, height, topRowFirst, callback);
}

void TextureGL::generateMipmaps()
{
    if (_textureUsage == TextureUsage::RENDER_TARGET || _hasMipmaps || !_texture ||
        !canGenerateMipmaps(_textureFormat))
        return;
    _hasMipmaps = true;
    // glGenerateMipmap defines the whole chain, so no level needs makeLevel afterwards.
    _madeLevels = ~0u;
    glBindTexture(GL_TEXTURE_2D, _texture);
    glGenerateMipmap(GL_TEXTURE_2D);
    noteContentChanged();
}

void TextureGL::updateData(uint8_t* data, std::size_t width, std::size_t height,
                           std::size_t level)
{
    updateSubData(0, 0, width, height, level, data);
}

void TextureGL::updateCompressedData(uint8_t* data, std::size_t width, std::size_t height,
                                     std::size_t dataLen, std::size_t level)
{
    updateCompressedSubData(0, 0, width, height, dataLen, level, data);
}

void TextureGL::updateSubData(std::size_t xoffset, std::size_t yoffset, std::size_t width,
                              std::size_t height, std::size_t level, uint8_t* data)
{
    // This check also keeps level below 32, which the shifts below depend on.
    if (!_texture || !UtilsGL::regionFits(xoffset, yoffset, width, height, _width, _height, level))
        return;
    glBindTexture(GL_TEXTURE_2D, _texture);
    // A first upload to level 2 turns the mask from 1 into 5. Compressed textures get their bit
    // too, though makeLevel does nothing for them: their whole chain was allocated at creation.
    if (!(_madeLevels & (1u << level))) {
        UtilsGL::makeLevel(GL_TEXTURE_2D, _textureFormat, static_cast<GLint>(level), _width,
                           _height);
        _madeLevels |= 1u << level;
    }
    UtilsGL::uploadRegion(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(xoffset),
                          static_cast<GLint>(yoffset), static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height), _textureFormat, data);
    // A level filled by hand counts as mipmaps, so a later generateMipmaps leaves it as it is.
    if (level > 0)
        _hasMipmaps = true;
    noteContentChanged();
}

void TextureGL::updateCompressedSubData(std::size_t xoffset, std::size_t yoffset,
                                        std::size_t width, std::size_t height,
                                        std::size_t dataLen, std::size_t level, uint8_t* data)
{
    // uploadRegion chooses the compressed call from the texture's format and works out the byte
    // size from width and height.
    updateSubData(xoffset, yoffset, width, height, level, data);
}

}  // namespace engine::backend
