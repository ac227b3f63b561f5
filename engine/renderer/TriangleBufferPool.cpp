/*
 * Makes the pool's buffers in pairs and drops them all together. A pair is stored only once both
 * of its buffers exist, so the two vectors stay equally long and one index serves both.
 */
#include "engine/renderer/TriangleBufferPool.h"

#include "engine/renderer/backend/Buffer.h"
#include "engine/renderer/backend/Device.h"

namespace engine {

TriangleBufferPool::~TriangleBufferPool()
{
    releaseAll();
}

bool TriangleBufferPool::createBufferPair(backend::Device* device)
{
    if (device == nullptr)
        return false;
    backend::Buffer* vertices = device->newBuffer(VERTEX_BUFFER_BYTES, backend::BufferType::VERTEX,
                                                  backend::BufferUsage::DYNAMIC);
    if (vertices == nullptr)
        return false;
    backend::Buffer* indices = device->newBuffer(INDEX_BUFFER_BYTES, backend::BufferType::INDEX,
                                                 backend::BufferUsage::DYNAMIC);
    if (indices == nullptr) {
        // The vertex buffer is not in the pool yet, so releaseAll would never reach it.
        vertices->release();
        return false;
    }
    _vertexBuffers.push_back(vertices);
    _indexBuffers.push_back(indices);
    return true;
}

void TriangleBufferPool::releaseAll()
{
    for (backend::Buffer* buffer : _vertexBuffers)
        buffer->release();
    for (backend::Buffer* buffer : _indexBuffers)
        buffer->release();
    _vertexBuffers.clear();
    _indexBuffers.clear();
    // The vectors are empty now, so an index kept from before would point past their end.
    currentIndex = 0;
}

}  // namespace engine
