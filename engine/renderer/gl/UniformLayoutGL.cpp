/*
 * Assigns byte offsets to uniforms in the order they are passed to place. shapeOf turns a GL type
 * into a shape, alignment and stride follow from the shape, and place moves _end past the new
 * uniform. Offsets therefore depend on the call order, and getBufferSize is final only after the
 * last place.
 */
#include "engine/renderer/gl/UniformLayoutGL.h"

#include <GLES3/gl3.h>

#include <algorithm>

namespace engine::backend {
namespace {

uint32_t roundUp(uint32_t value, uint32_t alignment)
{
    // Works for alignments that are not powers of two as well; 20 rounded up to 16 gives 35 / 16 *
    // 16 = 32.
    return (value + alignment - 1) / alignment * alignment;
}

uint32_t componentBytes(UniformBaseType base)
{
    return base == UniformBaseType::BOOL ? 1 : 4;
}

// A column (or vector) of three is laid out as four.
uint32_t paddedComponents(uint32_t components)
{
    return components == 3 ? 4 : components;
}

}  // namespace

std::string UniformLayoutGL::baseName(const char* glName)
{
    std::string text(glName);
    // An array reported as "weights[0]" becomes "weights".
    const std::size_t bracket = text.find('[');
    return bracket == std::string::npos ? text : text.substr(0, bracket);
}

UniformLayoutGL::Shape UniformLayoutGL::shapeOf(uint32_t glType)
{
    using B = UniformBaseType;
    switch (glType) {
    case GL_FLOAT: return {B::FLOAT, 1, 1};
    case GL_FLOAT_VEC2: return {B::FLOAT, 2, 1};
    case GL_FLOAT_VEC3: return {B::FLOAT, 3, 1};
    case GL_FLOAT_VEC4: return {B::FLOAT, 4, 1};
    case GL_FLOAT_MAT2: return {B::FLOAT, 2, 2};
    case GL_FLOAT_MAT3: return {B::FLOAT, 3, 3};
    case GL_FLOAT_MAT4: return {B::FLOAT, 4, 4};
    case GL_INT: return {B::INT, 1, 1};
    case GL_INT_VEC2: return {B::INT, 2, 1};
    case GL_INT_VEC3: return {B::INT, 3, 1};
    case GL_INT_VEC4: return {B::INT, 4, 1};
    case GL_BOOL: return {B::BOOL, 1, 1};
    case GL_BOOL_VEC2: return {B::BOOL, 2, 1};
    case GL_BOOL_VEC3: return {B::BOOL, 3, 1};
    case GL_BOOL_VEC4: return {B::BOOL, 4, 1};
    default: return {};
    }
}

uint32_t UniformLayoutGL::alignmentOf(const Shape& shape)
{
    return componentBytes(shape.base) * paddedComponents(shape.components);
}

uint32_t UniformLayoutGL::strideOf(const Shape& shape)
{
    // A 3x3 float matrix has 16-byte columns and a stride of 48. A plain float keeps a stride of
    // 4, unlike in std140, where array elements take 16.
    const uint32_t column = alignmentOf(shape);
    return roundUp(column * shape.columns, column);
}

UniformInfo UniformLayoutGL::place(const Shape& shape, int32_t count)
{
    const uint32_t alignment = std::max(alignmentOf(shape), 1u);
    const uint32_t elements = static_cast<uint32_t>(std::max(count, 1));
    // After one float _end is 4, so a vec3 starts at 16 and moves _end to 32.
    const uint32_t offset = roundUp(_end, alignment);
    UniformInfo info;
    info.count = static_cast<int32_t>(elements);
    info.location = static_cast<int32_t>(offset);
    info.type = static_cast<uint32_t>(shape.base);
    info.isArray = true;
    info.size = strideOf(shape) * elements;
    info.bufferOffset = offset;
    info.isMatrix = shape.columns > 1;
    // Three-component columns are padded to four, so tightly packed values cannot be copied in
    // unchanged.
    info.needConvert = shape.components == 3;
    _end = offset + info.size;
    _maxAlignment = std::max(_maxAlignment, alignment);
    return info;
}

uint32_t UniformLayoutGL::getBufferSize() const
{
    // With _end at 33 and a largest alignment of 16 the size is 48; with nothing placed it is 0.
    return roundUp(_end, _maxAlignment);
}

}  // namespace engine::backend
