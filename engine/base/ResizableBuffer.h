#pragma once

#include <cstdint>

namespace engine {

// A byte sink that file reading fills without knowing the container behind it.
class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    virtual void resize(uint64_t size) = 0;
    // May be null when the size is 0, or when growing failed.
    virtual void* buffer() const = 0;
};

} // namespace engine
