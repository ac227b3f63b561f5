#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class Buffer;
class DepthStencilState;
class ProgramState;
class RenderPipeline;

// Records the draws of one frame. Frames are paced by the backend: beginFrame may wait until
// an earlier frame has left the GPU.
class CommandBuffer : public Ref {
public:
    // Pixels top row first, width, height; null pixels with 0 x 0 when the capture failed.
    using CaptureCallback = std::function<void(const unsigned char*, int, int)>;

    virtual void beginFrame() = 0;
    virtual void beginRenderPass(const RenderPassDescriptor& descriptor) = 0;
    virtual void setRenderPipeline(RenderPipeline* pipeline) = 0;
    virtual void setViewport(int x, int y, unsigned int width, unsigned int height) = 0;
    virtual void setCullMode(CullMode mode) = 0;
    virtual void setWinding(Winding winding) = 0;
    virtual void setVertexBuffer(Buffer* buffer) = 0;
    virtual void setProgramState(ProgramState* programState) = 0;
    virtual void setIndexBuffer(Buffer* buffer) = 0;
    virtual void drawArrays(PrimitiveType type, std::size_t start, std::size_t count) = 0;
    // `offset` is in bytes into the index buffer.
    virtual void drawElements(PrimitiveType type, IndexFormat format, std::size_t count,
                              std::size_t offset) = 0;
    virtual void endRenderPass() = 0;
    virtual void endFrame() = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setScissorRect(bool isEnabled, float x, float y, float width,
                                float height) = 0;
    virtual void setDepthStencilState(DepthStencilState* state) = 0;
    virtual void captureScreen(CaptureCallback callback) = 0;
    // In the pass open now, sets the stencil bits of `writeMask` to those of `value` over the
    // viewport, inside the scissor rectangle when the scissor is on: what a quad over the whole
    // viewport whose every fragment fails the stencil test with that write leaves behind.
    virtual void clearStencil(unsigned int writeMask, unsigned int value) = 0;

    // Both faces use the same reference.
    void setStencilReferenceValue(unsigned int value)
    {
        _stencilReferenceValueFront = value;
        _stencilReferenceValueBack = value;
    }
    unsigned int getStencilReferenceValueFront() const { return _stencilReferenceValueFront; }
    unsigned int getStencilReferenceValueBack() const { return _stencilReferenceValueBack; }

protected:
    CommandBuffer() = default;

    unsigned int _stencilReferenceValueFront = 0;
    unsigned int _stencilReferenceValueBack = 0;
};

}  // namespace engine::backend
