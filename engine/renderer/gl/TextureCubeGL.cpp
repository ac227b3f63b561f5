/*
 * Keeps one GL cube texture in step with its descriptor, using the helpers in UtilsGL. A
 * descriptor update replaces the GL texture and then sets its sampling state, so the GL name can
 * change and the faces must be uploaded again. Uploads, sampler updates and mipmap generation
 * finish with noteContentChanged.
 */
#include "engine/renderer/gl/TextureCubeGL.h"

#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {

TextureCubeGL::TextureCubeGL(const TextureDescriptor& descriptor)
    : TextureCubemapBackend(descriptor)
{
    updateTextureDescriptor(descriptor);
}

TextureCubeGL::~TextureCubeGL()
{
    UtilsGL::deleteTexture(_texture);
}

void TextureCubeGL::updateTextureDescriptor(const TextureDescriptor& descriptor)
{
    TextureBackend::updateTextureDescriptor(descriptor);
    // Faces are square: the edge is the width.
    UtilsGL::replaceTexture(_texture, GL_TEXTURE_CUBE_MAP, _textureFormat, _width, _width);
    // Filtering and wrapping belong to the GL texture object, so a new one needs them set again.
    updateSamplerDescriptor(descriptor.samplerDescriptor);
    // RGB888 is stored as RGBA8, so a pixel counts 32 bits instead of 24.
    if (_textureFormat == PixelFormat::RGB888)
        _bitsPerElement = 32;
}

void TextureCubeGL::updateSamplerDescriptor(const SamplerDescriptor& sampler)
{
    _sampler.update(sampler, GL_TEXTURE_CUBE_MAP, _texture);
    noteContentChanged();
}

void TextureCubeGL::getBytes(std::size_t x, std::size_t y, std::size_t width,
                             std::size_t height, bool topRowFirst, BytesCallback callback)
{
    std::vector<uint8_t> pixels;
    if (UtilsGL::regionFits(x, y, width, height, _width, _width, 0))
        pixels = UtilsGL::readRegion(_texture, GL_TEXTURE_CUBE_MAP_POSITIVE_X, _textureFormat,
                                     static_cast<GLint>(x), static_cast<GLint>(y),
                                     static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    UtilsGL::deliverRows(std::move(pixels), width, height, topRowFirst, callback);
}

void TextureCubeGL::generateMipmaps()
{
    if (_textureUsage == TextureUsage::RENDER_TARGET || _hasMipmaps || !_texture)
        return;
    _hasMipmaps = true;
    // GL builds the smaller levels from level 0 as it stands now, so all six faces must be filled
    // first.
    glBindTexture(GL_TEXTURE_CUBE_MAP, _texture);
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    noteContentChanged();
}

void TextureCubeGL::updateFaceData(TextureCubeFace side, void* data)
{
    const auto face = static_cast<int32_t>(side);
    if (!_texture || face < 0 || face > 5)
        return;
    // The data is already four bytes a pixel; naming it RGB888 would make uploadRegion expand it
    // from three.
    const PixelFormat layout =
        _textureFormat == PixelFormat::RGB888 ? PixelFormat::RGBA8888 : _textureFormat;
    glBindTexture(GL_TEXTURE_CUBE_MAP, _texture);
    UtilsGL::uploadRegion(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, 0, 0,
                          static_cast<GLsizei>(_width), static_cast<GLsizei>(_width), layout,
                          static_cast<const uint8_t*>(data));
    noteContentChanged();
}

}  // namespace engine::backend
