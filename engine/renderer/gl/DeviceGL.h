#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>

#include "engine/renderer/backend/Device.h"
#include "engine/renderer/gl/FramebufferCacheGL.h"

namespace engine {
class GLContext;
}

namespace engine::backend {

class TextureGL;

// The GL ES 3 device. Headless, it draws into an off-screen drawable (an RGBA8 colour texture
// with a D24S8 texture of the same size). With a window whose framebuffer matches the drawable
// in size and format, frames are drawn straight into the window's framebuffer, upright, and
// presented by swapping; otherwise they are drawn into the drawable and presented by copying
// it, y flipped, into the window.
class DeviceGL : public Device {
public:
    // Makes DeviceGL the device that Device::getInstance creates.
    static void install();
    // The window host's context, handed over before the device is first asked for. Without
    // one the device makes a headless context with a 1 x 1 drawable.
    static void setContext(GLContext* context);
    // Drops every framebuffer that draws into the texture, which is about to go.
    static void forgetTexture(GLuint texture);

    CommandBuffer* newCommandBuffer() override;
    Buffer* newBuffer(std::size_t size, BufferType type, BufferUsage usage) override;
    TextureBackend* newTexture(const TextureDescriptor& descriptor) override;
    DepthStencilState* createDepthStencilState(const DepthStencilDescriptor& descriptor) override;
    RenderPipeline* newRenderPipeline() override;
    // The drawable is a texture and always readable, so this only records the wish.
    void setFrameBufferOnly(bool frameBufferOnly) override { _frameBufferOnly = frameBufferOnly; }
    Program* newProgram(const std::string& vertexShader,
                        const std::string& fragmentShader) override;
    ShaderModule* newShaderModule(ShaderStage stage, const std::string& source) override;

    // Remakes the drawable and the default depth-stencil texture at this size in pixels.
    void resizeDrawable(uint32_t width, uint32_t height);
    TextureGL* getDrawableTexture() const { return _drawable; }
    const TextureBackend* getFrameTexture() const override;
    TextureGL* getDefaultDepthStencilTexture() const { return _defaultDepthStencil; }
    FramebufferCacheGL& getFramebufferCache() { return _framebufferCache; }
    GLContext* getContext() const { return _context; }
    // True when this frame can be drawn straight into the window's framebuffer: there is a
    // window, its framebuffer has the drawable's size, and colour, depth and stencil bits.
    bool canDrawIntoWindow();
    // Shows the frame in the window, copying the drawable into it first unless the frame was
    // drawn into the window; nothing when headless.
    void present(bool drawnIntoWindow);

protected:
    ~DeviceGL() override;

private:
    static Device* create();
    DeviceGL(GLContext* context, std::unique_ptr<GLContext> ownedContext);

    std::unique_ptr<GLContext> _ownedContext;  // declared first: destroyed last
    GLContext* _context;
    FramebufferCacheGL _framebufferCache;
    TextureGL* _drawable = nullptr;
    TextureGL* _defaultDepthStencil = nullptr;
    bool _frameBufferOnly = true;
    int _windowFormatMatches = -1;  // -1: not asked yet
};

}  // namespace engine::backend
