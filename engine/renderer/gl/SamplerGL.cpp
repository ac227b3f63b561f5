/*
 * Merges a sampler descriptor into the remembered filter and address modes, then writes the merged
 * set to the texture if there is one.
 */
#include "engine/renderer/gl/SamplerGL.h"

#include "engine/renderer/backend/TypeUtils.h"
#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {

void SamplerGL::update(const SamplerDescriptor& descriptor, GLenum target, GLuint texture)
{
    _minFilter = resolveSamplerFilter(descriptor.minFilter, _minFilter);
    _magFilter = resolveSamplerFilter(descriptor.magFilter, _magFilter);
    _sAddressMode = resolveSamplerAddressMode(descriptor.sAddressMode, _sAddressMode);
    _tAddressMode = resolveSamplerAddressMode(descriptor.tAddressMode, _tAddressMode);
    if (!texture)
        return;
    // Replaces what the active unit had bound at `target` and does not put it back. The four
    // parameters are sent each time, since the texture may differ from the last one.
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, UtilsGL::toGLFilter(_minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, UtilsGL::toGLFilter(_magFilter));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, UtilsGL::toGLAddressMode(_sAddressMode));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, UtilsGL::toGLAddressMode(_tAddressMode));
}

}  // namespace engine::backend
