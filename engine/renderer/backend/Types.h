// The backend vocabulary: every enumeration and plain descriptor the renderer hands to a
// graphics backend. Values are fixed numbers because nodes, files and caches store them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace engine::backend {

// Forward declarations are enough, as the descriptors below only hold pointers to these types.
class ProgramState;
class TextureBackend;

// The order matters as well as the numbers: getBitsPerElement indexes its table by value + 1, and
// isCompressedPixelFormat tests a range. A format inserted in the middle would shift every later
// value.
enum class PixelFormat : int32_t {
    NONE = -1,
    AUTO = 0,  // the drawable's own format
    BGRA8888,
    RGBA8888,
    RGB888,
    RGB565,
    A8,
    I8,
    AI88,
    RGBA4444,
    RGB5A1,
    // Start of the compressed run, values 10 to 20, which ends at ATC_INTERPOLATED_ALPHA.
    PVRTC4,
    PVRTC4A,
    PVRTC2,
    PVRTC2A,
    ETC,
    S3TC_DXT1,
    S3TC_DXT3,
    S3TC_DXT5,
    ATC_RGB,
    ATC_EXPLICIT_ALPHA,
    ATC_INTERPOLATED_ALPHA,
    MTL_B5G6R5,
    MTL_BGR5A1,
    MTL_ABGR4,
    // Upper limit of getBitsPerElement. A format added after this one needs a table entry and a
    // new limit there, or it reports 0 bits.
    D24S8,
};

enum class TextureType : int32_t { TEXTURE_2D = 0, TEXTURE_CUBE };

enum class TextureUsage : int32_t { READ = 0, WRITE, RENDER_TARGET };

enum class TextureCubeFace : int32_t {
    POSITIVE_X = 0,
    NEGATIVE_X,
    POSITIVE_Y,
    NEGATIVE_Y,
    POSITIVE_Z,
    NEGATIVE_Z,
};

// Grouped by the filter used within a level: 0 to 2 nearest, 3 to 5 linear. resolveSamplerFilter
// relies on this grouping.
enum class SamplerFilter : int32_t {
    NEAREST = 0,
    NEAREST_MIPMAP_NEAREST,
    NEAREST_MIPMAP_LINEAR,
    LINEAR,
    LINEAR_MIPMAP_LINEAR,
    LINEAR_MIPMAP_NEAREST,
    DONT_CARE,
};

// DONT_CARE is not a mode of its own; it asks to keep the one already in effect.
enum class SamplerAddressMode : int32_t { REPEAT = 0, MIRROR_REPEAT, CLAMP_TO_EDGE, DONT_CARE };

enum class BufferUsage : int32_t { STATIC = 0, DYNAMIC };

enum class BufferType : int32_t { VERTEX = 0, INDEX };

// These are plain values, not bits: VERTEX is 0 and the combined stage is 2. Code asking whether a
// stage is involved has to compare with both its own value and VERTEX_AND_FRAGMENT.
enum class ShaderStage : int32_t { VERTEX = 0, FRAGMENT, VERTEX_AND_FRAGMENT };

// FLOAT4 and UBYTE4 bound the range resolveVertexFormat accepts. A new format also needs its
// component count and, if its components are not four bytes wide, its size in TypeUtils.
enum class VertexFormat : int32_t {
    FLOAT4 = 0,
    FLOAT3,
    FLOAT2,
    FLOAT,
    INT4,
    INT3,
    INT2,
    INT,
    USHORT4,
    USHORT2,
    UBYTE4,
};

enum class PrimitiveType : int32_t { POINT = 0, LINE, LINE_STRIP, TRIANGLE, TRIANGLE_STRIP };

enum class IndexFormat : int32_t { U_SHORT = 0, U_INT };

enum class CullMode : int32_t { NONE = 0, BACK, FRONT };

enum class Winding : int32_t { CLOCK_WISE = 0, COUNTER_CLOCK_WISE };

// NEVER and ALWAYS are the ends of the accepted range, so new functions belong between them only
// if stored numbers may shift.
enum class CompareFunction : int32_t {
    NEVER = 0,
    LESS,
    LESS_EQUAL,
    GREATER,
    GREATER_EQUAL,
    EQUAL,
    NOT_EQUAL,
    ALWAYS,
};

enum class StencilOperation : int32_t {
    KEEP = 0,
    ZERO,
    REPLACE,
    INVERT,
    INCREMENT_WRAP,
    DECREMENT_WRAP,
};

enum class BlendOperation : int32_t { ADD = 0, SUBTRACT, REVERSE_SUBTRACT };

enum class BlendFactor : int32_t {
    ZERO = 0,
    ONE,
    SRC_COLOR,
    ONE_MINUS_SRC_COLOR,
    SRC_ALPHA,
    ONE_MINUS_SRC_ALPHA,
    DST_COLOR,
    ONE_MINUS_DST_COLOR,
    DST_ALPHA,
    ONE_MINUS_DST_ALPHA,
    CONSTANT_ALPHA,
    SRC_ALPHA_SATURATE,
    ONE_MINUS_CONSTANT_ALPHA,
    BLEND_COLOR,
};

// A bit set: combinations such as RED | GREEN are meaningful.
enum class ColorWriteMask : int32_t {
    NONE = 0,
    RED = 1,
    GREEN = 2,
    BLUE = 4,
    ALPHA = 8,
    // The union of the four channel bits, 1 + 2 + 4 + 8.
    ALL = 15,
};

// Scoped enumerations have no built-in bitwise operators. RED | ALPHA gives 9, a value without an
// enumerator but valid as a mask.
constexpr ColorWriteMask operator|(ColorWriteMask a, ColorWriteMask b)
{
    return static_cast<ColorWriteMask>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

// Built-in uniforms; the reserved values only keep the numbering of the later ones.
enum class Uniform : int32_t {
    MVP_MATRIX = 0,
    TEXTURE,
    TEXTURE1,
    // Together with the next value this keeps TEXT_COLOR at 5.
    RESERVED_UNIFORM_3,
    RESERVED_UNIFORM_4,
    TEXT_COLOR,
    EFFECT_TYPE,
    EFFECT_COLOR,
    // One past the last uniform, so it is the count of values including the reserved ones: 8.
    UNIFORM_MAX,
};

enum class Attribute : int32_t {
    POSITION = 0,
    COLOR,
    TEXCOORD,
    RESERVED_ATTRIBUTE_3,
    RESERVED_ATTRIBUTE_4,
    RESERVED_ATTRIBUTE_5,
    ATTRIBUTE_MAX,
};

// Ids of the built-in programs; programs made from caller sources carry CUSTOM.
enum class ProgramType : uint32_t {
    POSITION_COLOR_TEXCOORD_SMOOTH = 0,
    POSITION_COLOR_POINT_SIZE,
    POSITION_COLOR,
    POSITION_ONLY,
    POSITION_UNIFORM_COLOR,
    POSITION_TEXTURE,
    POSITION_TEXTURE_COLOR,
    POSITION_TEXTURE_COLOR_ALPHA_THRESHOLD,
    LABEL_PLAIN,
    LABEL_EFFECTS,
    LABEL_DISTANCE_FIELD_GLOW,
    LABEL_DISTANCE_FIELD,
    RADIAL_GRADIENT,
    SEPARATE_ALPHA_TEXTURE,
    SEPARATE_ALPHA_TEXTURE_GRAY,
    GRAYSCALE_TEXTURE_COLOR,
    DEPTH_CLEAR,
    TERRAIN,
    POSITION3_COLOR,
    SKYBOX,
    SKINNED_TEXTURE,
    SKINNED_LIT_TEXTURE,
    LIT_TEXTURE,
    LIT_COLOR,
    MESH_TEXTURE,
    MESH_COLOR,
    LIT_TEXTURE_NORMAL_MAP,
    SKINNED_LIT_TEXTURE_NORMAL_MAP,
    PARTICLE_TEXTURE,
    PARTICLE_COLOR,
    // Has to stay last: Program::getBuiltinProgram takes every smaller value, 0 to 29, for a
    // built-in id and returns null from here on.
    CUSTOM,
};

// Basic element type of a reflected uniform; decides how 3-component data is padded.
enum class UniformBaseType : uint32_t { NONE = 0, FLOAT, INT, BOOL };

// Holds a separate filter for magnifying and minifying and a separate address mode for each
// texture axis; by default it is linear and clamped to the edge.
struct SamplerDescriptor {
    SamplerFilter magFilter = SamplerFilter::LINEAR;
    SamplerFilter minFilter = SamplerFilter::LINEAR;
    SamplerAddressMode sAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
    SamplerAddressMode tAddressMode = SamplerAddressMode::CLAMP_TO_EDGE;
};

struct TextureDescriptor {
    TextureType textureType = TextureType::TEXTURE_2D;
    PixelFormat textureFormat = PixelFormat::RGBA8888;
    TextureUsage textureUsage = TextureUsage::READ;
    uint32_t width = 0;
    uint32_t height = 0;
    // TextureBackend stores the width and height of a descriptor but not this value.
    uint32_t depth = 0;
    SamplerDescriptor samplerDescriptor;
};

// By default the comparison passes and each operation keeps the stored value, so an untouched
// descriptor neither rejects pixels nor alters the stencil.
struct StencilDescriptor {
    StencilOperation stencilFailureOperation = StencilOperation::KEEP;
    StencilOperation depthFailureOperation = StencilOperation::KEEP;
    StencilOperation depthStencilPassOperation = StencilOperation::KEEP;
    CompareFunction stencilCompareFunction = CompareFunction::ALWAYS;
    // Zero masks let no stencil bits take part in the comparison or be written, so a real stencil
    // test has to set them.
    uint32_t readMask = 0;
    uint32_t writeMask = 0;

    bool operator==(const StencilDescriptor&) const = default;
};

// Each test has its own switch, and all are off by default; the LESS comparison matters only once
// depthTestEnabled is set.
struct DepthStencilDescriptor {
    CompareFunction depthCompareFunction = CompareFunction::LESS;
    bool depthWriteEnabled = false;
    bool depthTestEnabled = false;
    bool stencilTestEnabled = false;
    StencilDescriptor backFaceStencil;
    StencilDescriptor frontFaceStencil;

    // Compares member by member, including both stencil faces, so a field added later takes part
    // without further code.
    bool operator==(const DepthStencilDescriptor&) const = default;
};

// The default factors give source * 1 + destination * 0, the plain source colour, so enabling
// blending alone changes nothing until the factors are set.
struct BlendDescriptor {
    ColorWriteMask writeMask = ColorWriteMask::ALL;
    bool blendEnabled = false;
    BlendOperation rgbBlendOperation = BlendOperation::ADD;
    BlendOperation alphaBlendOperation = BlendOperation::ADD;
    BlendFactor sourceRGBBlendFactor = BlendFactor::ONE;
    BlendFactor destinationRGBBlendFactor = BlendFactor::ZERO;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::ONE;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::ZERO;

    bool operator==(const BlendDescriptor&) const = default;
};

struct PipelineDescriptor {
    ProgramState* programState = nullptr;  // not owned
    BlendDescriptor blendDescriptor;
};

// What a pass draws into, which tests it needs and what it clears first. Each clear value has a
// matching needClear flag, yet equality compares the values even while the flag is off, so a
// different clear colour alone makes two passes unequal.
struct RenderPassDescriptor {
    float clearDepthValue = 0.0f;
    float clearStencilValue = 0.0f;
    float clearColorValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool needColorAttachment = true;
    bool depthTestEnabled = false;
    bool stencilTestEnabled = false;
    bool needClearColor = false;
    bool needClearDepth = false;
    bool needClearStencil = false;
    TextureBackend* depthAttachmentTexture = nullptr;    // null: the default depth-stencil
    TextureBackend* stencilAttachmentTexture = nullptr;  // null: the default depth-stencil
    TextureBackend* colorAttachmentsTexture = nullptr;   // null: the drawable

    // The command buffer opens a new pass only when this changes.
    bool operator==(const RenderPassDescriptor&) const = default;
};

// Names a uniform in one or both stages. An offset of -1 means absent, and ProgramState ignores
// writes to it, so a default location can be passed without effect.
struct UniformLocation {
    // Byte offsets in the vertex-stage [0] and fragment-stage [1] uniform buffers.
    int32_t location[2] = {-1, -1};
    ShaderStage shaderStage = ShaderStage::FRAGMENT;

    bool operator==(const UniformLocation&) const = default;
};

// Mixes all three members that equality compares, so equal locations hash alike, as an unordered
// map requires.
struct UniformLocationHash {
    std::size_t operator()(const UniformLocation& l) const
    {
        // The step through uint32_t keeps a -1 to its 32 bits; widened directly, it would fill the
        // upper half with ones.
        auto v = static_cast<uint64_t>(static_cast<uint32_t>(l.location[0]));
        // The vertex offset takes the upper half and the fragment offset the lower, so {16, 32}
        // and {32, 16} give different keys.
        v = (v << 32) | static_cast<uint32_t>(l.location[1]);
        return std::hash<uint64_t>()(v) ^ static_cast<std::size_t>(l.shaderStage);
    }
};

// Reflection record of one uniform. ProgramState uses it to limit and pad writes, and the default
// size of 0 makes it write nothing.
struct UniformInfo {
    // Counts array elements; for a matrix it counts whole matrices, which padUniform multiplies by
    // three columns.
    int32_t count = 0;
    int32_t location = -1;
    uint32_t type = 0;  // a UniformBaseType for uniforms, 0 for textures
    bool isArray = false;
    // Bytes taken in the uniform buffer, padding included: padUniform allocates exactly this many
    // for the converted data.
    uint32_t size = 0;
    uint32_t bufferOffset = 0;
    bool isMatrix = false;
    bool needConvert = false;  // 3-component elements padded to 4 in the buffer
};

// Reflection record of one vertex attribute; the location stays -1 until it is filled in.
struct AttributeBindInfo {
    std::string attributeName;
    int32_t location = -1;
    int32_t size = 0;
    int32_t type = 0;
};

}  // namespace engine::backend
