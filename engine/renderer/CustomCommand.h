#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/backend/Types.h"

namespace engine {

class Mat4;
struct BlendFunc;

namespace backend {
class Buffer;
}

// A draw with the command's own vertex buffer and, for indexed draws, index buffer. The
// command holds one reference to each buffer.
class CustomCommand : public RenderCommand {
public:
    enum class DrawType { ARRAY = 0, ELEMENT = 1 };
    using CallBackFunc = std::function<void()>;

    CustomCommand();
    CustomCommand(const CustomCommand& other);
    CustomCommand& operator=(const CustomCommand& other);
    ~CustomCommand() override;

    void init(float globalOrder);
    void init(float globalOrder, const BlendFunc& blendFunc);
    void initWithBlendFunc(float globalOrder, const BlendFunc& blendFunc)
    {
        init(globalOrder, blendFunc);
    }
    void initWithTransform(float globalOrder, const Mat4& modelViewTransform, uint32_t flags);

    // The new buffer (null when the device cannot make one) replaces the current one.
    void createVertexBuffer(std::size_t vertexSize, std::size_t capacity,
                            backend::BufferUsage usage);
    void createIndexBuffer(backend::IndexFormat format, std::size_t capacity,
                           backend::BufferUsage usage);
    // Copies from the start of the buffer, never past its end; nothing happens without one.
    void updateVertexBuffer(void* data, std::size_t length);
    void updateIndexBuffer(void* data, std::size_t length);
    void updateVertexBufferRange(void* data, std::size_t offset, std::size_t length);
    void setVertexBuffer(backend::Buffer* buffer);

    backend::Buffer* getVertexBuffer() const { return _vertexBuffer; }
    backend::Buffer* getIndexBuffer() const { return _indexBuffer; }
    void setDrawType(DrawType type) { _drawType = type; }
    DrawType getDrawType() const { return _drawType; }
    void setPrimitiveType(backend::PrimitiveType type) { _primitiveType = type; }
    backend::PrimitiveType getPrimitiveType() const { return _primitiveType; }
    backend::IndexFormat getIndexFormat() const { return _indexFormat; }
    void setLineWidth(float width) { _lineWidth = width; }
    float getLineWidth() const { return _lineWidth; }
    void setVertexDrawInfo(std::size_t start, std::size_t count);
    void setIndexDrawInfo(std::size_t offset, std::size_t count);
    std::size_t getVertexDrawStart() const { return _vertexDrawStart; }
    std::size_t getVertexDrawCount() const { return _vertexDrawCount; }
    std::size_t getIndexDrawOffset() const { return _indexDrawOffset; }
    std::size_t getIndexDrawCount() const { return _indexDrawCount; }
    std::size_t getVertexCapacity() const { return _vertexCapacity; }
    std::size_t getIndexCapacity() const { return _indexCapacity; }
    std::size_t getIndexSize() const { return _indexSize; }
    void setBeforeCallback(const CallBackFunc& callback)
    {
        _beforeCallback = callback;
        _callbacksDescribed = false;
    }
    void setAfterCallback(const CallBackFunc& callback)
    {
        _afterCallback = callback;
        _callbacksDescribed = false;
    }
    const CallBackFunc& getBeforeCallback() const { return _beforeCallback; }
    const CallBackFunc& getAfterCallback() const { return _afterCallback; }
    // Everything the callbacks' effect on the picture depends on beyond the commands drawn
    // before them, for telling whether a frame would draw what the last one drew. Until the
    // callbacks set last are described, a frame that queues them counts as changed.
    void describeCallbackState(uint64_t state)
    {
        _callbackState = state;
        _callbacksDescribed = true;
    }
    // The shape drawn covers the whole viewport (a quad from corner to corner of clip space).
    // Drawn where every fragment fails the stencil test, it only writes stencil bits, which
    // the renderer then sets by a clear: a rasteriser shades no pixel for it.
    void setCoversViewport(bool covers) { _coversViewport = covers; }
    bool coversViewport() const { return _coversViewport; }
    bool areCallbacksDescribed() const { return _callbacksDescribed || (!_beforeCallback && !_afterCallback); }
    uint64_t getCallbackState() const { return _callbackState; }

private:
    void copyFrom(const CustomCommand& other);

    backend::Buffer* _vertexBuffer = nullptr;
    backend::Buffer* _indexBuffer = nullptr;
    std::size_t _vertexDrawStart = 0;
    std::size_t _vertexDrawCount = 0;
    std::size_t _indexDrawOffset = 0;
    std::size_t _indexDrawCount = 0;
    DrawType _drawType = DrawType::ELEMENT;
    backend::PrimitiveType _primitiveType = backend::PrimitiveType::TRIANGLE;
    backend::IndexFormat _indexFormat = backend::IndexFormat::U_SHORT;
    float _lineWidth = 0.0f;
    std::size_t _indexSize = 0;
    std::size_t _vertexCapacity = 0;
    std::size_t _indexCapacity = 0;
    CallBackFunc _beforeCallback;
    CallBackFunc _afterCallback;
    uint64_t _callbackState = 0;
    bool _callbacksDescribed = false;
    bool _coversViewport = false;
};

}  // namespace engine
