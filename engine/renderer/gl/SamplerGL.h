#pragma once

#include <GLES3/gl3.h>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// The filtering and wrapping of one texture. Settings are kept so that DONT_CARE in a later
// descriptor leaves them as they were. Minification never uses mipmaps.
class SamplerGL {
public:
    // Applies to `texture` at `target`; a texture of 0 only remembers the settings.
    void update(const SamplerDescriptor& descriptor, GLenum target, GLuint texture);

    SamplerFilter getMinFilter() const { return _minFilter; }
    SamplerFilter getMagFilter() const { return _magFilter; }
    SamplerAddressMode getSAddressMode() const { return _sAddressMode; }
    SamplerAddressMode getTAddressMode() const { return _tAddressMode; }

private:
    SamplerFilter _minFilter = SamplerFilter::LINEAR;
    SamplerFilter _magFilter = SamplerFilter::LINEAR;
    SamplerAddressMode _sAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
    SamplerAddressMode _tAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
};

}  // namespace engine::backend
