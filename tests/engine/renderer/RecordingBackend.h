// A device whose command buffer writes down what the renderer asks of it, so draw order,
// pass state and batching can be checked without a graphics context.
#pragma once

#include <string>
#include <vector>

#include "engine/renderer/backend/CommandBuffer.h"
#include "engine/renderer/backend/RenderPipeline.h"
#include "tests/engine/renderer/backend/FakeBackend.h"

namespace engine::backend::test {

// One draw with the state its pass was opened with.
struct RecordedDraw {
    bool indexed = false;
    std::size_t count = 0;
    std::size_t offset = 0;  // bytes for indexed draws, the first vertex otherwise
    Buffer* vertexBuffer = nullptr;
    Buffer* indexBuffer = nullptr;
    ProgramState* programState = nullptr;
    RenderPassDescriptor pass;
    CullMode cullMode = CullMode::NONE;
    bool hasDepthStencilState = false;
    DepthStencilDescriptor depthStencil;
    unsigned int stencilRef = 0;
    int viewport[4] = {};
};

class RecordingCommandBuffer : public CommandBuffer {
public:
    void beginFrame() override { log.push_back("beginFrame"); }
    void beginRenderPass(const RenderPassDescriptor& descriptor) override
    {
        passes.push_back(descriptor);
        current = RecordedDraw();
        current.pass = descriptor;
    }
    void setRenderPipeline(RenderPipeline*) override {}
    void setViewport(int x, int y, unsigned int w, unsigned int h) override
    {
        current.viewport[0] = x;
        current.viewport[1] = y;
        current.viewport[2] = static_cast<int>(w);
        current.viewport[3] = static_cast<int>(h);
    }
    void setCullMode(CullMode mode) override { current.cullMode = mode; }
    void setWinding(Winding) override {}
    void setVertexBuffer(Buffer* buffer) override { current.vertexBuffer = buffer; }
    void setProgramState(ProgramState* state) override { current.programState = state; }
    void setIndexBuffer(Buffer* buffer) override { current.indexBuffer = buffer; }
    void drawArrays(PrimitiveType, std::size_t start, std::size_t count) override
    {
        current.indexed = false;
        current.offset = start;
        current.count = count;
        record();
    }
    void drawElements(PrimitiveType, IndexFormat, std::size_t count, std::size_t offset) override
    {
        current.indexed = true;
        current.offset = offset;
        current.count = count;
        record();
    }
    void endRenderPass() override {}
    void endFrame() override { log.push_back("endFrame"); }
    void setLineWidth(float) override {}
    void setScissorRect(bool, float, float, float, float) override {}
    void setDepthStencilState(DepthStencilState* state) override
    {
        current.hasDepthStencilState = state != nullptr;
        if (state != nullptr)
            current.depthStencil = state->getDepthStencilDescriptor();
    }
    void captureScreen(CaptureCallback) override { log.push_back("capture"); }
    void clearStencil(unsigned int writeMask, unsigned int value) override
    {
        log.push_back("clearStencil " + std::to_string(writeMask) + " " + std::to_string(value));
    }

    std::vector<RecordedDraw> draws;
    std::vector<RenderPassDescriptor> passes;
    std::vector<std::string> log;

private:
    void record()
    {
        current.stencilRef = getStencilReferenceValueFront();
        draws.push_back(current);
    }

    RecordedDraw current;
};

class RecordingPipeline : public RenderPipeline {
public:
    void update(const PipelineDescriptor&, const RenderPassDescriptor&) override {}
};

class RecordingDevice : public FakeDevice {
public:
    CommandBuffer* newCommandBuffer() override
    {
        commandBuffer = new RecordingCommandBuffer();
        return commandBuffer;
    }
    RenderPipeline* newRenderPipeline() override { return new RecordingPipeline(); }
    DepthStencilState* createDepthStencilState(const DepthStencilDescriptor& d) override
    {
        auto* state = new FakeDepthStencilState(d);
        state->autorelease();
        return state;
    }
    Buffer* newBuffer(std::size_t size, BufferType type, BufferUsage usage) override
    {
        ++buffersMade;
        return FakeDevice::newBuffer(size, type, usage);
    }

    RecordingCommandBuffer* commandBuffer = nullptr;  // owned by the renderer
    int buffersMade = 0;
};

}  // namespace engine::backend::test
