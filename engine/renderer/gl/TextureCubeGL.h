#pragma once

#include <GLES3/gl3.h>

#include "engine/renderer/backend/TextureCubemapBackend.h"
#include "engine/renderer/gl/SamplerGL.h"

namespace engine::backend {

// A cube texture of six square faces, filled one face at a time.
class TextureCubeGL : public TextureCubemapBackend {
public:
    explicit TextureCubeGL(const TextureDescriptor& descriptor);
    ~TextureCubeGL() override;

    void updateTextureDescriptor(const TextureDescriptor& descriptor) override;
    void updateSamplerDescriptor(const SamplerDescriptor& sampler) override;
    // Reads the first face; calls back before returning (see UtilsGL::deliverRows).
    void getBytes(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                  bool topRowFirst, BytesCallback callback) override;
    void generateMipmaps() override;
    // `data` already has the stored pixel size: RGB888 faces come with four bytes a pixel.
    void updateFaceData(TextureCubeFace side, void* data) override;

    GLuint getGLTexture() const { return _texture; }
    const SamplerGL& getSampler() const { return _sampler; }

private:
    GLuint _texture = 0;
    SamplerGL _sampler;
};

}  // namespace engine::backend
