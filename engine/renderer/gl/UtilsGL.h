// Conversions from the backend vocabulary to GL ES 3, and the pixel transfers that textures,
// the drawable and screen captures share.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class TextureBackend;

namespace UtilsGL {

// How a pixel format is stored. Formats GL holds in another channel or bit order are
// stored as-is and read through a swizzle, or reordered on upload.
struct TextureFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    bool swapRedBlue = false;         // BGRA bytes in an RGBA texture, swizzled back
    bool redAsAlpha = false;          // one alpha byte in a red texture, swizzled to (0,0,0,a)
    bool greyAlphaInRedGreen = false; // grey and alpha bytes in a red-green texture, swizzled to (g,g,g,a)
    bool rotateAlphaBitLow = false;   // alpha-high 1-5-5-5 words into GL's 5-5-5-1 order
    bool depthStencil = false;
};

// False when the format has no GL counterpart: such a texture gets no GL object.
bool getTextureFormat(PixelFormat format, TextureFormat& out);
// Levels down to 1 x 1, as for a texture that may get mipmaps later.
GLsizei getFullLevelCount(uint32_t width, uint32_t height);
// Sets the swizzle the format is read through.
void applySwizzle(GLenum target, const TextureFormat& format);
// Whether a region lies inside mipmap level `level` of a texture of this level-0 size, with no
// sum that could wrap: GL refuses a region outside with an error, and a read would deliver
// pixels from outside the texture.
bool regionFits(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                uint32_t textureWidth, uint32_t textureHeight, std::size_t level);
// Makes a texture with room for level 0 (a compressed one, whose levels arrive as data and
// cannot be grown, for every level); 0 when the size is empty. Mipmap levels get their room
// where they are made: glGenerateMipmap, or makeLevel before a level is uploaded.
GLuint createTexture(GLenum target, const TextureFormat& format, uint32_t width,
                     uint32_t height);
// Gives mipmap level `level` (> 0) of a texture of this format and level-0 size its room; for
// compressed formats it is there already.
void makeLevel(GLenum target, PixelFormat format, GLint level, uint32_t width, uint32_t height);
// Makes `texture` anew for the format and size, deleting the old one; when the format has no
// GL counterpart, nothing is made and the old texture stays.
void replaceTexture(GLuint& texture, GLenum target, PixelFormat format, uint32_t width,
                    uint32_t height);
// Deletes the texture and every framebuffer that draws into it.
void deleteTexture(GLuint texture);
// Uploads a region given in the engine's byte layout of the format.
void uploadRegion(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                  PixelFormat pixelFormat, const uint8_t* data);

// Reads a region of a colour texture, top row first, in the engine's byte layout of the format
// (BGRA as RGBA). Empty when the format cannot be read. `target` is the 2D target or a face.
std::vector<uint8_t> readRegion(GLuint texture, GLenum target, PixelFormat format, GLint x,
                                GLint y, GLsizei width, GLsizei height);

// Hands read pixels to a read-back callback, bottom row first when asked; null pixels (with
// the size asked for) when nothing could be read. Runs on the calling thread: GL read-backs
// finish before glReadPixels returns, so there is no completion thread to call back from.
void deliverRows(std::vector<uint8_t> pixels, std::size_t width, std::size_t height,
                 bool topRowFirst,
                 const std::function<void(const unsigned char*, std::size_t, std::size_t)>& done);

// The GL texture of an engine texture of this backend; 0 for null or none.
GLuint getGLTexture(const TextureBackend* texture);
GLenum getGLTarget(const TextureBackend* texture);

GLenum toGLCompareFunction(CompareFunction function);
GLenum toGLStencilOperation(StencilOperation operation);
GLenum toGLBlendFactor(BlendFactor factor);
GLenum toGLBlendOperation(BlendOperation operation);
GLenum toGLPrimitiveType(PrimitiveType type);
GLenum toGLIndexType(IndexFormat format);
GLenum toGLAddressMode(SamplerAddressMode mode);
GLenum toGLFilter(SamplerFilter filter);

struct VertexAttributeFormat {
    GLint components;
    GLenum type;
};
VertexAttributeFormat toGLVertexFormat(VertexFormat format);

}  // namespace UtilsGL
}  // namespace engine::backend
