/*
 * Owns the references to a command's vertex and index buffers and passes writes on to them. The
 * create methods and setVertexBuffer replace a buffer, copying shares it, and the destructor lets
 * go of it; retainBuffer and releaseBuffer keep the count even on each path. The update methods
 * all end in updateRange, which clips the write and notes it in the buffer's stamp. FrameRecord
 * later reads that stamp in place of the bytes, so a write that went round updateRange would leave
 * it without a true picture of the contents.
 */
#include "engine/renderer/CustomCommand.h"

#include <algorithm>

#include "engine/renderer/BlendFunc.h"
#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/TypeUtils.h"

namespace engine {
namespace {

void retainBuffer(backend::Buffer* buffer)
{
    if (buffer)
        buffer->retain();
}

// Takes the pointer by reference and leaves it null, so a second release of the same field does
// nothing.
void releaseBuffer(backend::Buffer*& buffer)
{
    if (buffer)
        buffer->release();
    buffer = nullptr;
}

backend::Buffer* newBuffer(std::size_t size, backend::BufferType type,
                           backend::BufferUsage usage)
{
    backend::Device* device = backend::Device::getInstance();
    return device ? device->newBuffer(size, type, usage) : nullptr;
}

// Every write is noted, so the buffer's stamp says when its bytes change. A dynamic buffer
// moves to a fresh slot of its ring at its first write of a frame and must then be written
// whole, so only writes to other buffers are left out when they change nothing.
void updateRange(backend::Buffer* buffer, void* data, std::size_t offset, std::size_t length)
{
    // The offset test also keeps the unsigned subtraction below from wrapping round to a huge
    // length.
    if (!buffer || !data || offset >= buffer->getSize())
        return;
    // With 64 bytes in the buffer, an offset of 48 and a length of 32, only 16 bytes are written.
    length = std::min(length, buffer->getSize() - offset);
    // Must run for dynamic buffers too: testing the usage first and skipping this call would leave
    // the stamp behind the bytes.
    const bool changes = buffer->noteWrite(data, offset, length);
    if (changes || buffer->getUsage() == backend::BufferUsage::DYNAMIC)
        buffer->updateSubData(data, offset, length);
}

void updateWhole(backend::Buffer* buffer, void* data, std::size_t length)
{
    updateRange(buffer, data, 0, length);
}

}  // namespace

CustomCommand::CustomCommand() : RenderCommand(Type::CUSTOM_COMMAND) {}

CustomCommand::CustomCommand(const CustomCommand& other) : RenderCommand(other)
{
    copyFrom(other);
}

CustomCommand& CustomCommand::operator=(const CustomCommand& other)
{
    // Copying a command to itself would otherwise go through a needless round of retains and
    // releases.
    if (this == &other)
        return *this;
    // Released only after the new ones are retained: they may be the same buffers.
    backend::Buffer* oldVertexBuffer = _vertexBuffer;
    // copyFrom overwrites both pointers without releasing them, so the old ones are saved here or
    // their references would be lost.
    backend::Buffer* oldIndexBuffer = _indexBuffer;
    RenderCommand::operator=(other);
    copyFrom(other);
    releaseBuffer(oldVertexBuffer);
    releaseBuffer(oldIndexBuffer);
    return *this;
}

CustomCommand::~CustomCommand()
{
    releaseBuffer(_vertexBuffer);
    releaseBuffer(_indexBuffer);
}

// Retains what it takes but releases nothing, so the caller must hold no buffers or have saved
// them. Both commands then share the buffers, and a write through one is seen by the other. A
// field added to the class must be added here as well.
void CustomCommand::copyFrom(const CustomCommand& other)
{
    _vertexBuffer = other._vertexBuffer;
    _indexBuffer = other._indexBuffer;
    retainBuffer(_vertexBuffer);
    retainBuffer(_indexBuffer);
    _vertexDrawStart = other._vertexDrawStart;
    _vertexDrawCount = other._vertexDrawCount;
    _indexDrawOffset = other._indexDrawOffset;
    _indexDrawCount = other._indexDrawCount;
    _drawType = other._drawType;
    _primitiveType = other._primitiveType;
    _indexFormat = other._indexFormat;
    _lineWidth = other._lineWidth;
    _indexSize = other._indexSize;
    _vertexCapacity = other._vertexCapacity;
    _indexCapacity = other._indexCapacity;
    _beforeCallback = other._beforeCallback;
    _afterCallback = other._afterCallback;
    _callbackState = other._callbackState;
    _callbacksDescribed = other._callbacksDescribed;
    _coversViewport = other._coversViewport;
}

void CustomCommand::init(float globalOrder)
{
    _globalOrder = globalOrder;
}

void CustomCommand::init(float globalOrder, const BlendFunc& blendFunc)
{
    _globalOrder = globalOrder;
    enableBlending(blendFunc);
}

void CustomCommand::initWithTransform(float globalOrder, const Mat4& modelViewTransform,
                                      uint32_t flags)
{
    RenderCommand::init(globalOrder, modelViewTransform, flags);
}

void CustomCommand::createVertexBuffer(std::size_t vertexSize, std::size_t capacity,
                                       backend::BufferUsage usage)
{
    releaseBuffer(_vertexBuffer);
    _vertexCapacity = capacity;
    // The whole buffer is drawn unless setVertexDrawInfo narrows it afterwards; the draw start
    // stays as it was.
    _vertexDrawCount = capacity;
    // Stored without a retain: the reference the buffer is created with becomes the command's.
    _vertexBuffer = newBuffer(vertexSize * capacity, backend::BufferType::VERTEX, usage);
}

void CustomCommand::createIndexBuffer(backend::IndexFormat format, std::size_t capacity,
                                      backend::BufferUsage usage)
{
    releaseBuffer(_indexBuffer);
    _indexFormat = format;
    // Needed before the allocation: at 2 bytes an index, a capacity of 300 asks for 600 bytes.
    _indexSize = backend::getIndexSize(format);
    _indexCapacity = capacity;
    _indexDrawCount = capacity;
    _indexBuffer = newBuffer(_indexSize * capacity, backend::BufferType::INDEX, usage);
}

void CustomCommand::updateVertexBuffer(void* data, std::size_t length)
{
    updateWhole(_vertexBuffer, data, length);
}

void CustomCommand::updateIndexBuffer(void* data, std::size_t length)
{
    updateWhole(_indexBuffer, data, length);
}

void CustomCommand::updateVertexBufferRange(void* data, std::size_t offset, std::size_t length)
{
    updateRange(_vertexBuffer, data, offset, length);
}

// Null detaches the current buffer. The capacity and the draw range are not touched, so a caller
// switching to a buffer of another length sets them itself.
void CustomCommand::setVertexBuffer(backend::Buffer* buffer)
{
    if (buffer == _vertexBuffer)
        return;
    retainBuffer(buffer);
    releaseBuffer(_vertexBuffer);
    _vertexBuffer = buffer;
}

void CustomCommand::setVertexDrawInfo(std::size_t start, std::size_t count)
{
    _vertexDrawStart = start;
    _vertexDrawCount = count;
}

void CustomCommand::setIndexDrawInfo(std::size_t offset, std::size_t count)
{
    _indexDrawOffset = offset;
    _indexDrawCount = count;
}

}  // namespace engine
