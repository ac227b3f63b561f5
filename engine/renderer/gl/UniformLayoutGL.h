#pragma once

#include <cstdint>
#include <string>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// Byte layout of the uniforms of one stage, element by element as the renderer's buffers
// hold them: a 3-component vector takes 16 bytes, a 3x3 matrix three such columns, a bool one
// byte and a 3-component bool vector four. Every uniform starts at its type's alignment and
// arrays step by the element size rounded up to that alignment.
class UniformLayoutGL {
public:
    struct Shape {
        UniformBaseType base = UniformBaseType::NONE;
        uint32_t components = 0;  // per column
        uint32_t columns = 0;
    };

    // The shape of a GL uniform type; base NONE for samplers and types this layout lacks.
    static Shape shapeOf(uint32_t glType);
    // A uniform's name as GL reports it, without the "[0]" it gives an array.
    static std::string baseName(const char* glName);
    static uint32_t alignmentOf(const Shape& shape);
    // Bytes from one array element to the next.
    static uint32_t strideOf(const Shape& shape);

    // Places a uniform of `count` elements after the ones placed so far and returns its info.
    UniformInfo place(const Shape& shape, int32_t count);
    // The stage's buffer size: the end of the last uniform, rounded up to the largest
    // alignment placed.
    uint32_t getBufferSize() const;

private:
    uint32_t _end = 0;
    uint32_t _maxAlignment = 1;
};

}  // namespace engine::backend
