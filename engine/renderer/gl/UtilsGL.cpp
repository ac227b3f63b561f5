/*
 * Translates the renderer's formats and states into GL ones and does the texture work shared by
 * TextureGL and TextureCubeGL. getTextureFormat is the centre of it: creation, upload and reading
 * all ask it how a PixelFormat is stored and which fix-ups it needs. Some differences are settled
 * by converting bytes on upload, others by a swizzle applied when shaders sample. defineLevel,
 * makeLevel, applySwizzle and uploadRegion act on the texture currently bound, so the caller binds
 * it first.
 */
#include "engine/renderer/gl/UtilsGL.h"

#include <algorithm>

#include "engine/renderer/backend/TypeUtils.h"
#include "engine/renderer/gl/DeviceGL.h"
#include "engine/renderer/gl/TextureCubeGL.h"
#include "engine/renderer/gl/TextureGL.h"

namespace engine::backend::UtilsGL {
namespace {

// Sets just the three GL names; getTextureFormat adds the flags a format needs afterwards.
TextureFormat plain(GLenum internalFormat, GLenum format, GLenum type)
{
    TextureFormat result;
    result.internalFormat = internalFormat;
    result.format = format;
    result.type = type;
    return result;
}

std::vector<uint8_t> expandRGB(const uint8_t* data, std::size_t pixels)
{
    std::vector<uint8_t> expanded(pixels * 4);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::copy_n(data + i * 3, 3, expanded.begin() + static_cast<std::ptrdiff_t>(i * 4));
        // The added alpha is opaque, since the source has none.
        expanded[i * 4 + 3] = 255;
    }
    return expanded;
}

std::vector<uint8_t> rotateAlphaLow(const uint8_t* data, std::size_t pixels)
{
    std::vector<uint8_t> rotated(pixels * 2);
    for (std::size_t i = 0; i < pixels; ++i) {
        const auto word = static_cast<uint16_t>(data[i * 2] | (data[i * 2 + 1] << 8));
        // Alpha moves from the top bit to the bottom one, where GL_UNSIGNED_SHORT_5_5_5_1 expects
        // it, and the colours move up by one. Opaque red 0xFC00 becomes 0xF801.
        const auto turned = static_cast<uint16_t>((word << 1) | (word >> 15));
        rotated[i * 2] = static_cast<uint8_t>(turned & 0xff);
        rotated[i * 2 + 1] = static_cast<uint8_t>(turned >> 8);
    }
    return rotated;
}

// ETC blocks are 8 bytes for 4 x 4 pixels.
GLsizei etcImageSize(GLsizei width, GLsizei height)
{
    // Partly covered blocks count in full: 5 x 5 pixels need 2 x 2 blocks, which is 32 bytes.
    return 8 * ((width + 3) / 4) * ((height + 3) / 4);
}

void storeWord(std::vector<uint8_t>& out, std::size_t pixel, unsigned word)
{
    // Low byte first, the same order rotateAlphaLow reads; 0xFC00 is stored as 00 FC.
    out[pixel * 2] = static_cast<uint8_t>(word & 0xff);
    out[pixel * 2 + 1] = static_cast<uint8_t>((word >> 8) & 0xff);
}

// Turns RGBA bytes read from GL into the format's own byte layout.
std::vector<uint8_t> packRead(std::vector<uint8_t> rgba, PixelFormat format)
{
    const std::size_t pixels = rgba.size() / 4;
    std::vector<uint8_t> out;
    switch (format) {
    // A8 is stored in the red channel, and glReadPixels ignores the texture's swizzle, so the
    // alpha value arrives as red.
    case PixelFormat::A8:
        out.resize(pixels);
        for (std::size_t i = 0; i < pixels; ++i)
            out[i] = rgba[i * 4];
        return out;
    case PixelFormat::AI88:
        out.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels; ++i) {
            // Grey was stored in red and alpha in green.
            out[i * 2] = rgba[i * 4];
            out[i * 2 + 1] = rgba[i * 4 + 1];
        }
        return out;
    case PixelFormat::BGRA8888:
        for (std::size_t i = 0; i < pixels; ++i)
            std::swap(rgba[i * 4], rgba[i * 4 + 2]);
        return rgba;
    case PixelFormat::MTL_B5G6R5:
    case PixelFormat::MTL_ABGR4:
    case PixelFormat::MTL_BGR5A1:
        out.resize(pixels * 2);
        for (std::size_t i = 0; i < pixels; ++i) {
            const unsigned r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2],
                           a = rgba[i * 4 + 3];
            // Dropping the low bits restores the stored value: 16 of 31 reads back as 132, and 132
            // >> 3 is 16. For B5G6R5, r 255, g 128, b 0 packs to 0xFC00. For ABGR4, the bytes 80
            // 40 20 FF pack to 0x842F. The last layout puts alpha back into the top bit, undoing
            // rotateAlphaLow.
            if (format == PixelFormat::MTL_B5G6R5)
                storeWord(out, i, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            else if (format == PixelFormat::MTL_ABGR4)
                storeWord(out, i, (r >> 4) << 12 | (g >> 4) << 8 | (b >> 4) << 4 | (a >> 4));
            else
                storeWord(out, i, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        }
        return out;
    default:
        return rgba;
    }
}

}  // namespace

// On false, out is left as it was. On true it is overwritten whole, so no flag survives from an
// earlier format.
bool getTextureFormat(PixelFormat format, TextureFormat& out)
{
    switch (format) {
    case PixelFormat::AUTO:
    case PixelFormat::BGRA8888:
        out = plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        out.swapRedBlue = true;
        return true;
    // GL stores RGB888 with four bytes a pixel, so uploadRegion expands three-byte input before
    // handing it over.
    case PixelFormat::RGBA8888:
    case PixelFormat::RGB888:
        out = plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        return true;
    case PixelFormat::A8:
        out = plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        out.redAsAlpha = true;
        return true;
    case PixelFormat::AI88:
        out = plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        out.greyAlphaInRedGreen = true;
        return true;
    case PixelFormat::ETC:
        // ETC2 decodes every ETC1 block unchanged.
        out = plain(GL_COMPRESSED_RGB8_ETC2, 0, 0);
        // The format and type are 0 because compressed uploads do not use them; createTexture and
        // uploadRegion branch on this flag.
        out.compressed = true;
        return true;
    case PixelFormat::MTL_B5G6R5:
        out = plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    case PixelFormat::MTL_ABGR4:
        out = plain(GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
        return true;
    case PixelFormat::MTL_BGR5A1:
        out = plain(GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
        // The channels sit in a different bit order from GL's, which a swizzle cannot mend, so
        // uploadRegion rotates each word.
        out.rotateAlphaBitLow = true;
        return true;
    case PixelFormat::D24S8:
        out = plain(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        // uploadRegion and readRegion both refuse textures with this flag.
        out.depthStencil = true;
        return true;
    default:
        // The 16-bit layouts of the plain names, grey without alpha and every block format
        // but ETC: callers convert those before they make a texture.
        return false;
    }
}

GLsizei getFullLevelCount(uint32_t width, uint32_t height)
{
    GLsizei levels = 1;
    // The longer side decides: 300 x 200 halves through 150, 75, 37, 18, 9, 4 and 2 down to 1,
    // giving 9 levels.
    for (uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

bool regionFits(std::size_t x, std::size_t y, std::size_t width, std::size_t height,
                uint32_t textureWidth, uint32_t textureHeight, std::size_t level)
{
    // Tested before the shifts below, which would be undefined for a level of 32 or more.
    if (level >= static_cast<std::size_t>(getFullLevelCount(textureWidth, textureHeight)))
        return false;
    const std::size_t levelWidth = std::max<std::size_t>(1, textureWidth >> level);
    const std::size_t levelHeight = std::max<std::size_t>(1, textureHeight >> level);
    // Subtracting from the level's size instead of adding x and width keeps huge values from
    // wrapping round and passing. Empty regions do not fit. Level 2 of a 256 x 64 texture is 64 x
    // 16, so x 60 leaves room for a width of 4.
    return width > 0 && height > 0 && x <= levelWidth && width <= levelWidth - x &&
           y <= levelHeight && height <= levelHeight - y;
}

void applySwizzle(GLenum target, const TextureFormat& format)
{
    // Starts from the identity mapping. getTextureFormat sets at most one of the three flags
    // tested below, so their order does not matter.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // The bytes come blue first but are uploaded as RGBA, so the red channel holds blue and the
    // two trade places when sampled.
    if (format.swapRedBlue)
        std::swap(swizzle[0], swizzle[2]);
    if (format.redAsAlpha) {
        // Alpha-only textures sample as black with the stored value as alpha.
        swizzle[0] = swizzle[1] = swizzle[2] = GL_ZERO;
        swizzle[3] = GL_RED;
    }
    if (format.greyAlphaInRedGreen) {
        // Grey is repeated into all three colours and alpha comes from the second byte.
        swizzle[0] = swizzle[1] = swizzle[2] = GL_RED;
        swizzle[3] = GL_GREEN;
    }
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_R, swizzle[0]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_G, swizzle[1]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_B, swizzle[2]);
    glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, swizzle[3]);
}

namespace {

void defineLevel(GLenum target, const TextureFormat& format, GLint level, uint32_t width,
                 uint32_t height)
{
    // A side stops at 1 while the longer one goes on shrinking: level 7 of 256 x 64 is 2 x 1.
    const auto w = static_cast<GLsizei>(std::max<uint32_t>(1, width >> level));
    const auto h = static_cast<GLsizei>(std::max<uint32_t>(1, height >> level));
    if (target != GL_TEXTURE_CUBE_MAP) {
        glTexImage2D(target, level, static_cast<GLint>(format.internalFormat), w, h, 0,
                     format.format, format.type, nullptr);
        return;
    }
    // The six face targets have consecutive values starting at POSITIVE_X. Each face needs its own
    // image at this level before the cube is complete. The null data reserves room and leaves the
    // contents undefined.
    for (GLenum face = 0; face < 6; ++face)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level,
                     static_cast<GLint>(format.internalFormat), w, h, 0, format.format,
                     format.type, nullptr);
}

}  // namespace

GLuint createTexture(GLenum target, const TextureFormat& format, uint32_t width,
                     uint32_t height)
{
    // A texture without area gets no GL object; 0 is what the callers test for.
    if (width == 0 || height == 0)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(target, texture);
    // Compressed textures get their whole chain at once as immutable storage. The others get level
    // 0 alone, and makeLevel adds further levels when they are first uploaded to.
    if (format.compressed)
        glTexStorage2D(target, getFullLevelCount(width, height), format.internalFormat,
                       static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    else
        defineLevel(target, format, 0, width, height);
    applySwizzle(target, format);
    return texture;
}

void makeLevel(GLenum target, PixelFormat format, GLint level, uint32_t width, uint32_t height)
{
    TextureFormat info;
    // Level 0 exists since createTexture, and compressed storage is immutable, so defining a level
    // there would be a GL error.
    if (level <= 0 || !getTextureFormat(format, info) || info.compressed)
        return;
    defineLevel(target, info, level, width, height);
}

// Contents, swizzle and sampling settings do not carry over to the new texture, so callers apply
// the sampler again and upload afresh. The reference receives the new name, or 0 when a side is 0.
void replaceTexture(GLuint& texture, GLenum target, PixelFormat format, uint32_t width,
                    uint32_t height)
{
    TextureFormat info;
    if (!getTextureFormat(format, info))
        return;
    deleteTexture(texture);
    texture = createTexture(target, info, width, height);
}

void deleteTexture(GLuint texture)
{
    if (!texture)
        return;
    // Comes before the delete because GL may hand the same name to the next texture created.
    DeviceGL::forgetTexture(texture);
    glDeleteTextures(1, &texture);
}

// The data must hold width x height pixels in the layout of pixelFormat, with no gaps between
// rows. The caller has already bound the texture and checked the region with regionFits.
void uploadRegion(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                  PixelFormat pixelFormat, const uint8_t* data)
{
    TextureFormat format;
    if (!data || width <= 0 || height <= 0 || !getTextureFormat(pixelFormat, format) ||
        format.depthStencil)
        return;
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (format.compressed) {
        glCompressedTexSubImage2D(target, level, x, y, width, height, format.internalFormat,
                                  etcImageSize(width, height), data);
        return;
    }
    // Stays empty for formats that need no conversion, and the caller's pointer then goes to GL
    // directly.
    std::vector<uint8_t> converted;
    if (pixelFormat == PixelFormat::RGB888)
        converted = expandRGB(data, pixels);
    else if (format.rotateAlphaBitLow)
        converted = rotateAlphaLow(data, pixels);
    glTexSubImage2D(target, level, x, y, width, height, format.format, format.type,
                    converted.empty() ? data : converted.data());
}

// Reads level 0 through a temporary framebuffer, as GL ES has no call that reads a texture
// directly. For a cube, target names one face. Returns an empty vector when the format cannot be
// read or the framebuffer is incomplete.
std::vector<uint8_t> readRegion(GLuint texture, GLenum target, PixelFormat format, GLint x,
                                GLint y, GLsizei width, GLsizei height)
{
    TextureFormat info;
    if (!texture || width <= 0 || height <= 0 || !getTextureFormat(format, info) ||
        info.compressed || info.depthStencil)
        return {};
    // The current framebuffer is remembered so that reading does not redirect later drawing.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    std::vector<uint8_t> rgba;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // GL is asked for four bytes a pixel whatever the format, so rows need no padding at the
        // default pack alignment; packRead narrows the result afterwards.
        rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return rgba.empty() ? rgba : packRead(std::move(rgba), format);
}

void deliverRows(std::vector<uint8_t> pixels, std::size_t width, std::size_t height,
                 bool topRowFirst,
                 const std::function<void(const unsigned char*, std::size_t, std::size_t)>& done)
{
    if (!done)
        return;
    // A failed read is reported as a null pointer along with the requested size.
    if (pixels.empty() || height == 0) {
        done(nullptr, width, height);
        return;
    }
    if (!topRowFirst) {
        // Taken from the data because pixel sizes differ: 4 x 3 pixels of AI88 are 24 bytes, so a
        // row is 8, and row 0 moves to row 2.
        const std::size_t stride = pixels.size() / height;
        std::vector<uint8_t> flipped(pixels.size());
        for (std::size_t row = 0; row < height; ++row)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * stride), stride,
                        flipped.begin() + static_cast<std::ptrdiff_t>((height - 1 - row) * stride));
        pixels.swap(flipped);
    }
    // The bytes belong to this call, so the callback must copy what it wants to keep.
    done(pixels.data(), width, height);
}

// A null pointer or another kind of texture gives 0, because the casts then yield null.
GLuint getGLTexture(const TextureBackend* texture)
{
    if (auto* texture2D = dynamic_cast<const TextureGL*>(texture))
        return texture2D->getGLTexture();
    if (auto* cube = dynamic_cast<const TextureCubeGL*>(texture))
        return cube->getGLTexture();
    return 0;
}

// Everything that is not a TextureCubeGL, null included, counts as 2D.
GLenum getGLTarget(const TextureBackend* texture)
{
    return dynamic_cast<const TextureCubeGL*>(texture) ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

// Like the mappings below that resolve their value first, the switch works on the resolved value,
// and whatever it does not list falls to the default, here GL_NEVER.
GLenum toGLCompareFunction(CompareFunction function)
{
    switch (resolveCompareFunction(function)) {
    case CompareFunction::LESS: return GL_LESS;
    case CompareFunction::LESS_EQUAL: return GL_LEQUAL;
    case CompareFunction::GREATER: return GL_GREATER;
    case CompareFunction::GREATER_EQUAL: return GL_GEQUAL;
    case CompareFunction::EQUAL: return GL_EQUAL;
    case CompareFunction::NOT_EQUAL: return GL_NOTEQUAL;
    case CompareFunction::ALWAYS: return GL_ALWAYS;
    default: return GL_NEVER;
    }
}

GLenum toGLStencilOperation(StencilOperation operation)
{
    switch (resolveStencilOperation(operation)) {
    case StencilOperation::ZERO: return GL_ZERO;
    case StencilOperation::REPLACE: return GL_REPLACE;
    case StencilOperation::INVERT: return GL_INVERT;
    case StencilOperation::INCREMENT_WRAP: return GL_INCR_WRAP;
    case StencilOperation::DECREMENT_WRAP: return GL_DECR_WRAP;
    // KEEP and unlisted values leave the stencil as it is.
    default: return GL_KEEP;
    }
}

GLenum toGLBlendFactor(BlendFactor factor)
{
    switch (resolveBlendFactor(factor)) {
    case BlendFactor::ONE: return GL_ONE;
    case BlendFactor::SRC_COLOR: return GL_SRC_COLOR;
    case BlendFactor::ONE_MINUS_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SRC_ALPHA: return GL_SRC_ALPHA;
    case BlendFactor::ONE_MINUS_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DST_COLOR: return GL_DST_COLOR;
    case BlendFactor::ONE_MINUS_DST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::DST_ALPHA: return GL_DST_ALPHA;
    case BlendFactor::ONE_MINUS_DST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::CONSTANT_ALPHA: return GL_CONSTANT_ALPHA;
    case BlendFactor::SRC_ALPHA_SATURATE: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::ONE_MINUS_CONSTANT_ALPHA: return GL_ONE_MINUS_CONSTANT_ALPHA;
    // BLEND_COLOR and the two constant alpha factors all draw on the one colour set with
    // glBlendColor.
    case BlendFactor::BLEND_COLOR: return GL_CONSTANT_COLOR;
    default: return GL_ZERO;
    }
}

GLenum toGLBlendOperation(BlendOperation operation)
{
    switch (resolveBlendOperation(operation)) {
    case BlendOperation::SUBTRACT: return GL_FUNC_SUBTRACT;
    case BlendOperation::REVERSE_SUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    default: return GL_FUNC_ADD;
    }
}

GLenum toGLPrimitiveType(PrimitiveType type)
{
    switch (resolvePrimitiveType(type)) {
    case PrimitiveType::POINT: return GL_POINTS;
    case PrimitiveType::LINE: return GL_LINES;
    case PrimitiveType::LINE_STRIP: return GL_LINE_STRIP;
    case PrimitiveType::TRIANGLE_STRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLES;
    }
}

GLenum toGLIndexType(IndexFormat format)
{
    // Everything other than U_SHORT is read as 32-bit indices.
    return resolveIndexFormat(format) == IndexFormat::U_SHORT ? GL_UNSIGNED_SHORT
                                                              : GL_UNSIGNED_INT;
}

GLenum toGLAddressMode(SamplerAddressMode mode)
{
    // The mode is used without a resolve step; unlisted values repeat.
    switch (mode) {
    case SamplerAddressMode::MIRROR_REPEAT: return GL_MIRRORED_REPEAT;
    case SamplerAddressMode::CLAMP_TO_EDGE: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

GLenum toGLFilter(SamplerFilter filter)
{
    // Names no mipmap mode, so used alone as a minifying filter it samples level 0 only.
    return filter == SamplerFilter::NEAREST ? GL_NEAREST : GL_LINEAR;
}

VertexAttributeFormat toGLVertexFormat(VertexFormat format)
{
    const VertexFormat resolved = resolveVertexFormat(format);
    const auto components = static_cast<GLint>(getVertexFormatComponents(resolved));
    // The switch picks only the component type, as the count is already known. Unlisted formats
    // are read as floats, so a new integer format needs its own case here.
    switch (resolved) {
    case VertexFormat::INT4:
    case VertexFormat::INT3:
    case VertexFormat::INT2:
    case VertexFormat::INT:
        return {components, GL_INT};
    case VertexFormat::USHORT4:
    case VertexFormat::USHORT2:
        return {components, GL_UNSIGNED_SHORT};
    case VertexFormat::UBYTE4:
        return {components, GL_UNSIGNED_BYTE};
    default:
        return {components, GL_FLOAT};
    }
}

}  // namespace engine::backend::UtilsGL
