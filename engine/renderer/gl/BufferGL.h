#pragma once

#include <GLES3/gl3.h>

#include <array>

#include "engine/renderer/backend/Buffer.h"

namespace engine::backend {

// Vertex or index storage. A dynamic buffer is a ring of three GL buffers: each frame writes
// the next one while the GPU may still read the two before it, which the command buffer's
// three frames in flight make safe.
class BufferGL : public Buffer {
public:
    BufferGL(std::size_t size, BufferType type, BufferUsage usage);
    ~BufferGL() override;

    // Writes that would end past the buffer's size are refused.
    void updateData(void* data, std::size_t size) override;
    void updateSubData(void* data, std::size_t offset, std::size_t size) override;

    // The GL buffer that writes go to and draws read.
    GLuint getGLBuffer() const { return _buffers[_currentFrameIndex]; }
    // The ring slot in use; always 0 for a static buffer.
    unsigned getCurrentFrameIndex() const { return _currentFrameIndex; }

    // Lets every dynamic buffer move to its next slot at its first write of the new frame.
    static void resetUpdatedFlags();

private:
    static constexpr unsigned kSlots = 3;

    bool isDynamic() const { return _usage == BufferUsage::DYNAMIC; }
    void moveToFrameSlot();

    std::array<GLuint, kSlots> _buffers{};
    unsigned _currentFrameIndex = 0;
    bool _indexUpdated = false;
};

}  // namespace engine::backend
