#pragma once

#include <cstddef>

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

protected:
    Buffer(std::size_t size, BufferType type, BufferUsage usage)
        : _usage(usage), _type(type), _size(size)
    {
    }

    BufferUsage _usage;
    BufferType _type;
    std::size_t _size;
};

}  // namespace engine::backend
