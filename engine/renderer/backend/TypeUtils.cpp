/*
 * Turns stored enumeration values, which may be out of range, into ones a backend can act on. Most
 * resolvers test whether the number lies between the first and last enumerator and otherwise
 * return a fixed fallback, so they depend on the order in which Types.h declares the values. The
 * size and component queries resolve their argument first and therefore give an answer for any
 * input. Nothing here keeps state, and the name lookups return string literals that stay valid for
 * the whole run.
 */
#include "engine/renderer/backend/TypeUtils.h"

#include <array>

namespace engine::backend {
namespace {

template <typename E>
int32_t raw(E value)
{
    return static_cast<int32_t>(value);
}

// Both ends are included. The test is on the number alone, so the enumerators between the two must
// be contiguous and belong together.
template <typename E>
bool inRange(E value, E first, E last)
{
    return raw(value) >= raw(first) && raw(value) <= raw(last);
}

// Indexed by format value + 1, so that NONE (-1) is the first entry.
constexpr std::array<uint8_t, 26> kBitsPerElement = {
    0,                       // NONE
    0,                       // AUTO
    32, 32, 24, 16, 8, 8,    // BGRA8888 .. I8
    16, 16, 16,              // AI88, RGBA4444, RGB5A1
    4, 4, 2, 2, 4,           // PVRTC4 .. ETC
    4, 8, 8,                 // S3TC
    4, 8, 8,                 // ATC
    16, 16, 16,              // MTL_*
    64,                      // D24S8
};

}  // namespace

uint8_t getBitsPerElement(PixelFormat format)
{
    // This check keeps the table index within 0 to 25.
    if (!inRange(format, PixelFormat::NONE, PixelFormat::D24S8))
        return 0;
    // RGB565 has the value 4, so it reads entry 5, which is 16 bits.
    return kBitsPerElement[static_cast<std::size_t>(raw(format) + 1)];
}

bool isCompressedPixelFormat(PixelFormat format)
{
    // The compressed formats form one unbroken run, with ETC and the S3TC formats inside it. A
    // compressed format added outside the run would be reported as uncompressed.
    return inRange(format, PixelFormat::PVRTC4, PixelFormat::ATC_INTERPOLATED_ALPHA);
}

ColorWriteChannels getColorWriteChannels(ColorWriteMask mask)
{
    // RED | BLUE is 5: the tests against 1 and 4 succeed, those against 2 and 8 fail, so only red
    // and blue are written.
    const int32_t bits = raw(mask);
    return {(bits & raw(ColorWriteMask::RED)) != 0, (bits & raw(ColorWriteMask::GREEN)) != 0,
            (bits & raw(ColorWriteMask::BLUE)) != 0, (bits & raw(ColorWriteMask::ALPHA)) != 0};
}

SamplerFilter resolveSamplerFilter(SamplerFilter filter, SamplerFilter current)
{
    // Values 0 to 2 are the nearest family and 3 to 5 the linear one, so LINEAR_MIPMAP_NEAREST (5)
    // resolves to LINEAR.
    if (inRange(filter, SamplerFilter::NEAREST, SamplerFilter::NEAREST_MIPMAP_LINEAR))
        return SamplerFilter::NEAREST;
    if (inRange(filter, SamplerFilter::LINEAR, SamplerFilter::LINEAR_MIPMAP_NEAREST))
        return SamplerFilter::LINEAR;
    return current;
}

SamplerAddressMode resolveSamplerAddressMode(SamplerAddressMode mode, SamplerAddressMode current)
{
    // Must come before the range test: DONT_CARE lies just past CLAMP_TO_EDGE and would otherwise
    // turn into REPEAT.
    if (mode == SamplerAddressMode::DONT_CARE)
        return current;
    if (!inRange(mode, SamplerAddressMode::REPEAT, SamplerAddressMode::CLAMP_TO_EDGE))
        return SamplerAddressMode::REPEAT;
    return mode;
}

bool isValidTextureType(TextureType type)
{
    return type == TextureType::TEXTURE_2D || type == TextureType::TEXTURE_CUBE;
}

BufferUsage resolveBufferUsage(BufferUsage usage)
{
    // Anything but DYNAMIC counts as STATIC, including unknown values.
    return usage == BufferUsage::DYNAMIC ? BufferUsage::DYNAMIC : BufferUsage::STATIC;
}

VertexFormat resolveVertexFormat(VertexFormat format)
{
    return inRange(format, VertexFormat::FLOAT4, VertexFormat::UBYTE4) ? format
                                                                       : VertexFormat::FLOAT4;
}

uint32_t getVertexFormatComponents(VertexFormat format)
{
    // Resolving first means an unknown format counts as FLOAT4 and has four components.
    switch (resolveVertexFormat(format)) {
    case VertexFormat::FLOAT3:
    case VertexFormat::INT3:
        return 3;
    case VertexFormat::FLOAT2:
    case VertexFormat::INT2:
    case VertexFormat::USHORT2:
        return 2;
    case VertexFormat::FLOAT:
    case VertexFormat::INT:
        return 1;
    // Reached by the four-component formats: FLOAT4, INT4, USHORT4 and UBYTE4.
    default:
        return 4;
    }
}

uint32_t getVertexFormatSize(VertexFormat format)
{
    const VertexFormat resolved = resolveVertexFormat(format);
    // Floats and ints take four bytes; only the short and byte formats differ.
    uint32_t componentSize = 4;
    if (resolved == VertexFormat::USHORT4 || resolved == VertexFormat::USHORT2)
        componentSize = 2;
    else if (resolved == VertexFormat::UBYTE4)
        componentSize = 1;
    // FLOAT3 gives 4 * 3 = 12 bytes, USHORT2 gives 2 * 2 = 4, and an unknown format 4 * 4 = 16 as
    // FLOAT4.
    return componentSize * getVertexFormatComponents(resolved);
}

PrimitiveType resolvePrimitiveType(PrimitiveType type)
{
    return inRange(type, PrimitiveType::POINT, PrimitiveType::TRIANGLE_STRIP)
               ? type
               : PrimitiveType::TRIANGLE;
}

IndexFormat resolveIndexFormat(IndexFormat format)
{
    // An unknown format is taken as 32-bit, which makes getIndexSize return 4 for it.
    return format == IndexFormat::U_SHORT ? IndexFormat::U_SHORT : IndexFormat::U_INT;
}

uint32_t getIndexSize(IndexFormat format)
{
    return resolveIndexFormat(format) == IndexFormat::U_SHORT ? 2 : 4;
}

CullMode resolveCullMode(CullMode mode)
{
    // An unknown mode culls nothing, so no faces disappear because of a bad value.
    return inRange(mode, CullMode::NONE, CullMode::FRONT) ? mode : CullMode::NONE;
}

Winding resolveWinding(Winding winding)
{
    return winding == Winding::CLOCK_WISE ? Winding::CLOCK_WISE : Winding::COUNTER_CLOCK_WISE;
}

CompareFunction resolveCompareFunction(CompareFunction function)
{
    // The fallback NEVER fails every comparison, unlike the ALWAYS that StencilDescriptor starts
    // with.
    return inRange(function, CompareFunction::NEVER, CompareFunction::ALWAYS)
               ? function
               : CompareFunction::NEVER;
}

StencilOperation resolveStencilOperation(StencilOperation operation)
{
    return inRange(operation, StencilOperation::KEEP, StencilOperation::DECREMENT_WRAP)
               ? operation
               : StencilOperation::KEEP;
}

BlendOperation resolveBlendOperation(BlendOperation operation)
{
    return inRange(operation, BlendOperation::ADD, BlendOperation::REVERSE_SUBTRACT)
               ? operation
               : BlendOperation::ADD;
}

BlendFactor resolveBlendFactor(BlendFactor factor)
{
    // An unknown factor becomes ZERO, so the term it scales drops out of the blend.
    return inRange(factor, BlendFactor::ZERO, BlendFactor::BLEND_COLOR) ? factor
                                                                        : BlendFactor::ZERO;
}

const char* getBuiltinUniformName(Uniform uniform)
{
    switch (uniform) {
    case Uniform::MVP_MATRIX: return "u_MVPMatrix";
    case Uniform::TEXTURE: return "u_texture";
    case Uniform::TEXTURE1: return "u_texture1";
    case Uniform::TEXT_COLOR: return "u_textColor";
    case Uniform::EFFECT_TYPE: return "u_effectType";
    case Uniform::EFFECT_COLOR: return "u_effectColor";
    // UNIFORM_MAX and out-of-range values end here along with the reserved ones, so callers must
    // be ready for null.
    default: return nullptr;
    }
}

const char* getBuiltinAttributeName(Attribute attribute)
{
    switch (attribute) {
    case Attribute::POSITION: return "a_position";
    case Attribute::COLOR: return "a_color";
    case Attribute::TEXCOORD: return "a_texCoord";
    default: return nullptr;
    }
}

}  // namespace engine::backend
