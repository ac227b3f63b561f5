// Resolution of backend enumerations to the value a backend must act on. Stored values come
// from files, nodes and callers and may be out of range; every backend applies the same
// fallbacks by mapping only the resolved value.
#pragma once

#include <cstdint>

#include "engine/renderer/backend/Types.h"

namespace engine::backend {

struct ColorWriteChannels {
    bool red = false;
    bool green = false;
    bool blue = false;
    bool alpha = false;

    bool operator==(const ColorWriteChannels&) const = default;
};

// 0 for NONE, AUTO and anything outside the known formats.
uint8_t getBitsPerElement(PixelFormat format);
bool isCompressedPixelFormat(PixelFormat format);

// Read bit by bit, so any combination writes exactly the channels it names.
ColorWriteChannels getColorWriteChannels(ColorWriteMask mask);

// The mipmap half of a filter is ignored: the result is NEAREST or LINEAR. DONT_CARE (and an
// unknown value) keeps `current`.
SamplerFilter resolveSamplerFilter(SamplerFilter filter, SamplerFilter current);
// DONT_CARE keeps `current`; an unknown value repeats.
SamplerAddressMode resolveSamplerAddressMode(SamplerAddressMode mode, SamplerAddressMode current);

bool isValidTextureType(TextureType type);
BufferUsage resolveBufferUsage(BufferUsage usage);
VertexFormat resolveVertexFormat(VertexFormat format);
uint32_t getVertexFormatComponents(VertexFormat format);
uint32_t getVertexFormatSize(VertexFormat format);
PrimitiveType resolvePrimitiveType(PrimitiveType type);
IndexFormat resolveIndexFormat(IndexFormat format);
uint32_t getIndexSize(IndexFormat format);
CullMode resolveCullMode(CullMode mode);
Winding resolveWinding(Winding winding);
CompareFunction resolveCompareFunction(CompareFunction function);
StencilOperation resolveStencilOperation(StencilOperation operation);
BlendOperation resolveBlendOperation(BlendOperation operation);
BlendFactor resolveBlendFactor(BlendFactor factor);

// The shader variable names of the built-ins; null for the reserved values.
const char* getBuiltinUniformName(Uniform uniform);
const char* getBuiltinAttributeName(Attribute attribute);

}  // namespace engine::backend
