#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// Vertex or index storage the GPU reads; usage, type and size are fixed at creation.
class Buffer : public Ref {
public:
    virtual void updateData(void* data, std::size_t size) = 0;
    virtual void updateSubData(void* data, std::size_t offset, std::size_t size) = 0;
    virtual void setStoredDataEnabled(bool enabled) {}

    BufferUsage getUsage() const { return _usage; }
    BufferType getType() const { return _type; }
    std::size_t getSize() const { return _size; }

    // For buffers whose writes all go through here (a custom command's): compares the bytes
    // with what the buffer already holds and returns false when the write would change
    // nothing, so it can be left out; otherwise keeps the bytes and a new content stamp.
    bool noteWrite(const void* data, std::size_t offset, std::size_t size);
    // 0 until the first noted write: the content is then unknown to the stamp.
    uint64_t getContentStamp() const { return _contentStamp; }

protected:
    Buffer(std::size_t size, BufferType type, BufferUsage usage)
        : _usage(usage), _type(type), _size(size)
    {
    }

    BufferUsage _usage;
    BufferType _type;
    std::size_t _size;

private:
    // A copy of the bytes written, valid from the start up to `_knownBytes`.
    std::vector<unsigned char> _written;
    std::size_t _knownBytes = 0;
    uint64_t _contentStamp = 0;
};

}  // namespace engine::backend
