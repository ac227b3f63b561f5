#pragma once

#include <GLES3/gl3.h>

#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/renderer/gl/SamplerGL.h"

namespace engine::backend {

// A 2D texture: one GL texture with its sampling settings, or no GL texture when the format
// has no GL counterpart (uploads then do nothing).
class TextureGL : public Texture2DBackend {
public:
    explicit TextureGL(const TextureDescriptor& descriptor);
    ~TextureGL() override;

    void updateTextureDescriptor(const TextureDescriptor& descriptor) override;
    void updateSamplerDescriptor(const SamplerDescriptor& sampler) override;
    // Calls back before returning (see UtilsGL::deliverRows).
    void getBytes(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                  bool topRowFirst, BytesCallback callback) override;
    void generateMipmaps() override;

    void updateData(uint8_t* data, std::size_t width, std::size_t height,
                    std::size_t level) override;
    void updateCompressedData(uint8_t* data, std::size_t width, std::size_t height,
                              std::size_t dataLen, std::size_t level) override;
    void updateSubData(std::size_t xoffset, std::size_t yoffset, std::size_t width,
                       std::size_t height, std::size_t level, uint8_t* data) override;
    void updateCompressedSubData(std::size_t xoffset, std::size_t yoffset, std::size_t width,
                                 std::size_t height, std::size_t dataLen, std::size_t level,
                                 uint8_t* data) override;

    GLuint getGLTexture() const { return _texture; }
    const SamplerGL& getSampler() const { return _sampler; }

private:
    GLuint _texture = 0;
    SamplerGL _sampler;
    uint32_t _madeLevels = 1;  // one bit a level that has its room
};

}  // namespace engine::backend
