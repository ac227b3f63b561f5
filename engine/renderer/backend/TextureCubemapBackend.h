/*
 * Adds to the common texture interface an upload that replaces one cube face per call, without a
 * size argument.
 */
#pragma once

#include "engine/renderer/backend/TextureBackend.h"

namespace engine::backend {

class TextureCubemapBackend : public TextureBackend {
public:
    virtual void updateFaceData(TextureCubeFace side, void* data) = 0;

protected:
    explicit TextureCubemapBackend(const TextureDescriptor& descriptor)
        : TextureBackend(descriptor)
    {
    }
};

}  // namespace engine::backend
