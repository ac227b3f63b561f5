/*
 * Allocates GL buffers and fills them through the copy-write target. Dynamic buffers join a shared
 * list at construction, which resetUpdatedFlags walks when CommandBufferGL begins a frame. The
 * next accepted write then advances the ring before uploading, so a handle from getGLBuffer() must
 * be fetched after that write.
 */
#include "engine/renderer/gl/BufferGL.h"

#include <algorithm>
#include <vector>

#include "engine/renderer/backend/TypeUtils.h"

namespace engine::backend {
namespace {

// Every live dynamic buffer, in order of creation. Main thread only.
std::vector<BufferGL*>& dynamicBuffers()
{
    static std::vector<BufferGL*> buffers;
    return buffers;
}

GLuint makeGLBuffer(std::size_t size)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // The copy target leaves the vertex and index bindings of the draw state alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), nullptr, GL_DYNAMIC_DRAW);
    return buffer;
}

}  // namespace

BufferGL::BufferGL(std::size_t size, BufferType type, BufferUsage usage)
    : Buffer(size, type, resolveBufferUsage(usage))
{
    const unsigned count = isDynamic() ? kSlots : 1;
    for (unsigned i = 0; i < count; ++i)
        _buffers[i] = makeGLBuffer(size);
    if (isDynamic())
        dynamicBuffers().push_back(this);
}

BufferGL::~BufferGL()
{
    // A static buffer leaves the unused entries 0, which glDeleteBuffers ignores.
    glDeleteBuffers(static_cast<GLsizei>(_buffers.size()), _buffers.data());
    if (!isDynamic())
        return;
    auto& buffers = dynamicBuffers();
    auto it = std::find(buffers.begin(), buffers.end(), this);
    if (it != buffers.end())
        buffers.erase(it);
}

void BufferGL::updateData(void* data, std::size_t size)
{
    updateSubData(data, 0, size);
}

void BufferGL::updateSubData(void* data, std::size_t offset, std::size_t size)
{
    // Subtracting after the offset check cannot wrap, as offset + size could: with _size 100 and
    // offset 90, a size of 20 exceeds 10 and is refused.
    if (!data || offset > _size || size > _size - offset)
        return;
    moveToFrameSlot();
    glBindBuffer(GL_COPY_WRITE_BUFFER, getGLBuffer());
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(size), data);
}

void BufferGL::moveToFrameSlot()
{
    if (!isDynamic() || _indexUpdated)
        return;
    // Slots run 0, 1, 2, 0, so a new buffer's first write lands in slot 1.
    _currentFrameIndex = (_currentFrameIndex + 1) % kSlots;
    _indexUpdated = true;
}

void BufferGL::resetUpdatedFlags()
{
    for (BufferGL* buffer : dynamicBuffers())
        buffer->_indexUpdated = false;
}

}  // namespace engine::backend
