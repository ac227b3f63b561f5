#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

namespace engine::backend {

// Framebuffers by the identity of the textures they draw into, so that a render pass binds
// one instead of making one. A framebuffer goes when any of its textures does.
class FramebufferCacheGL {
public:
    FramebufferCacheGL() = default;
    FramebufferCacheGL(const FramebufferCacheGL&) = delete;
    FramebufferCacheGL& operator=(const FramebufferCacheGL&) = delete;
    ~FramebufferCacheGL();

    // 0 stands for "no such attachment". A texture given as both depth and stencil is
    // attached once, as the combined depth-stencil attachment.
    GLuint get(GLuint color, GLuint depth, GLuint stencil);
    void forgetTexture(GLuint texture);
    void clear();

    std::size_t size() const { return _entries.size(); }

private:
    struct Entry {
        GLuint color;
        GLuint depth;
        GLuint stencil;
        GLuint framebuffer;
    };

    std::vector<Entry> _entries;
};

}  // namespace engine::backend
