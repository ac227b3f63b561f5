#pragma once

#include <cstddef>
#include <vector>

namespace engine {

namespace backend {
class Buffer;
class Device;
}  // namespace backend

// The vertex and index buffer pairs that batched triangles are uploaded into during a frame.
// Pair i is vertex buffer i with index buffer i; the pool holds one reference to each.
class TriangleBufferPool {
public:
    static constexpr std::size_t VERTEX_BUFFER_BYTES = 65536 * 24;
    static constexpr std::size_t INDEX_BUFFER_BYTES = 98304 * 2;

    TriangleBufferPool() = default;
    TriangleBufferPool(const TriangleBufferPool&) = delete;
    TriangleBufferPool& operator=(const TriangleBufferPool&) = delete;
    ~TriangleBufferPool();

    // Appends a pair; false, with the pool unchanged, when either buffer cannot be made.
    bool createBufferPair(backend::Device* device);
    void releaseAll();

    std::size_t size() const { return _vertexBuffers.size(); }
    backend::Buffer* getVertexBuffer(std::size_t index) const { return _vertexBuffers[index]; }
    backend::Buffer* getIndexBuffer(std::size_t index) const { return _indexBuffers[index]; }

    int currentIndex = 0;

private:
    std::vector<backend::Buffer*> _vertexBuffers;
    std::vector<backend::Buffer*> _indexBuffers;
};

}  // namespace engine
