#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/gl/FrameFenceRingGL.h"

namespace engine::backend {

class BufferGL;
class DepthStencilStateGL;
class DeviceGL;
class RenderPipelineGL;
class TextureBackend;

// Records one frame at a time straight into the GL context. Render passes draw into
// framebuffers of the device's cache, where row 0 of every target is its top row; passes on
// the drawable go into the window's own framebuffer, upright, when the device can draw there.
class CommandBufferGL : public CommandBuffer {
public:
    explicit CommandBufferGL(DeviceGL* device);
    ~CommandBufferGL() override;

    void beginFrame() override;
    void beginRenderPass(const RenderPassDescriptor& descriptor) override;
    void setRenderPipeline(RenderPipeline* pipeline) override;
    void setViewport(int x, int y, unsigned int width, unsigned int height) override;
    void setCullMode(CullMode mode) override;
    void setWinding(Winding winding) override;
    void setVertexBuffer(Buffer* buffer) override;
    void setProgramState(ProgramState* programState) override;
    void setIndexBuffer(Buffer* buffer) override;
    void drawArrays(PrimitiveType type, std::size_t start, std::size_t count) override;
    void drawElements(PrimitiveType type, IndexFormat format, std::size_t count,
                      std::size_t offset) override;
    void endRenderPass() override;
    void endFrame() override;
    void setLineWidth(float width) override {}
    void setScissorRect(bool isEnabled, float x, float y, float width, float height) override;
    void setDepthStencilState(DepthStencilState* state) override;
    // The callback runs at the end of this frame, on the main thread, with the drawable's
    // pixels top row first (null when they could not be read), before the frame is shown.
    void captureScreen(CaptureCallback callback) override;
    void clearStencil(unsigned int writeMask, unsigned int value) override;

    uint32_t getRenderTargetWidth() const { return _renderTargetWidth; }
    uint32_t getRenderTargetHeight() const { return _renderTargetHeight; }
    const FrameFenceRingGL& getFrameFences() const { return _fences; }

private:
    void openRenderPass(const RenderPassDescriptor& descriptor);
    bool drawsIntoWindow(const RenderPassDescriptor& descriptor) const;
    void resetPassState();
    void clearAttachments(const RenderPassDescriptor& descriptor, bool hasDepthStencil);
    bool prepareDraw();
    void uploadUniforms();
    void bindTextures();
    void bindVertexAttributes();
    void runCaptures();
    bool readFrame();
    float uprightNudge() const;

    DeviceGL* _device;  // outlives its command buffers
    FrameFenceRingGL _fences;
    RenderPassDescriptor _prevRenderPassDescriptor;
    bool _passOpen = false;
    uint32_t _renderTargetWidth = 0;
    uint32_t _renderTargetHeight = 0;
    RenderPipelineGL* _renderPipeline = nullptr;  // retained
    ProgramState* _programState = nullptr;        // retained
    BufferGL* _vertexBuffer = nullptr;            // retained
    GLuint _vertexGLBuffer = 0;
    BufferGL* _indexBuffer = nullptr;             // retained
    GLuint _indexGLBuffer = 0;
    DepthStencilStateGL* _depthStencilState = nullptr;  // retained; null when inactive
    uint32_t _enabledAttributes = 0;
    std::vector<CaptureCallback> _captures;
    std::vector<uint8_t> _readBack;  // kept from frame to frame: captures are often regular
    bool _frameIntoWindow = false;   // decided at the start of each frame
    bool _passIntoWindow = false;    // the open pass draws upright into the window
    uint32_t _viewportHeight = 0;
};

}  // namespace engine::backend
