/*
 * Keeps one GL framebuffer for each combination of colour, depth and stencil texture names. get
 * searches the list and makes a framebuffer on a miss; forgetTexture and clear delete the GL
 * objects together with their entries. Texture names can be reused by GL, so a texture has to be
 * forgotten when it is deleted, or a later texture with the same name would match an old entry.
 */
#include "engine/renderer/gl/FramebufferCacheGL.h"

#include <algorithm>

namespace engine::backend {
namespace {

GLuint makeFramebuffer(GLuint color, GLuint depth, GLuint stencil)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // The new framebuffer stays bound, while a cache hit binds nothing, so callers of get bind the
    // result themselves.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (color)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    // The draw buffer is part of the framebuffer's own state, so setting it once here is enough.
    // Without a colour texture it is GL_NONE.
    const GLenum drawBuffer = color ? GL_COLOR_ATTACHMENT0 : GL_NONE;
    glDrawBuffers(1, &drawBuffer);
    if (depth && depth == stencil) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth,
                               0);
        return framebuffer;
    }
    if (depth)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    if (stencil)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil, 0);
    return framebuffer;
}

}  // namespace

FramebufferCacheGL::~FramebufferCacheGL()
{
    clear();
}

GLuint FramebufferCacheGL::get(GLuint color, GLuint depth, GLuint stencil)
{
    for (const Entry& entry : _entries)
        if (entry.color == color && entry.depth == depth && entry.stencil == stencil)
            return entry.framebuffer;
    const GLuint framebuffer = makeFramebuffer(color, depth, stencil);
    _entries.push_back({color, depth, stencil, framebuffer});
    return framebuffer;
}

void FramebufferCacheGL::forgetTexture(GLuint texture)
{
    // Expects a real texture name: 0 would match entries that merely lack an attachment.
    auto uses = [texture](const Entry& entry) {
        return entry.color == texture || entry.depth == texture || entry.stencil == texture;
    };
    for (const Entry& entry : _entries)
        if (uses(entry))
            glDeleteFramebuffers(1, &entry.framebuffer);
    std::erase_if(_entries, uses);
}

void FramebufferCacheGL::clear()
{
    for (const Entry& entry : _entries)
        glDeleteFramebuffers(1, &entry.framebuffer);
    _entries.clear();
}

}  // namespace engine::backend
