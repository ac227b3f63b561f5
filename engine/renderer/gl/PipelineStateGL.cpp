/*
 * Combines a linked GL program with blend settings and fills the program's uniforms from two byte
 * buffers, one per shader stage. create chooses the link that suits the vertex layout, and
 * matchUniforms then fixes samplers to their texture units and records a slot for each other
 * uniform it can match. For a draw, apply comes first, because setUpright and uploadUniforms write
 * into the program in use. Several states may share one link, so the bytes last uploaded are kept
 * with the link, together with the state that sent them, and uniforms whose bytes did not change
 * are skipped.
 */
#include "engine/renderer/gl/PipelineStateGL.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/gl/LinkedProgramGL.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"
#include "engine/renderer/gl/UniformLayoutGL.h"
#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {
namespace {

// Decides how a uniform is handled: FLOAT and INT are copied from the buffers, SAMPLER gets
// texture units once, and UNSUPPORTED is left out by matchUniforms.
enum class Base { FLOAT, INT, SAMPLER, UNSUPPORTED };

struct TypeShape {
    Base base;
    int components;  // per column
    int columns;
};

// Booleans count as INT because GL accepts integer uploads for them. Types not listed, such as
// unsigned integers, non-square matrices and shadow samplers, are UNSUPPORTED.
TypeShape shapeOf(GLenum type)
{
    switch (type) {
    case GL_FLOAT: return {Base::FLOAT, 1, 1};
    case GL_FLOAT_VEC2: return {Base::FLOAT, 2, 1};
    case GL_FLOAT_VEC3: return {Base::FLOAT, 3, 1};
    case GL_FLOAT_VEC4: return {Base::FLOAT, 4, 1};
    case GL_FLOAT_MAT2: return {Base::FLOAT, 2, 2};
    case GL_FLOAT_MAT3: return {Base::FLOAT, 3, 3};
    case GL_FLOAT_MAT4: return {Base::FLOAT, 4, 4};
    case GL_INT:
    case GL_BOOL: return {Base::INT, 1, 1};
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return {Base::INT, 2, 1};
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return {Base::INT, 3, 1};
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return {Base::INT, 4, 1};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_2D_ARRAY: return {Base::SAMPLER, 1, 1};
    default: return {Base::UNSUPPORTED, 0, 0};
    }
}

// The shared link binds the attributes where the vertex stage reflected them; a layout that
// puts one elsewhere needs a link of its own.
bool layoutKeepsReflectedLocations(const ShaderModuleGL& vertex, const VertexLayout& layout)
{
    // Only attributes known to both sides can disagree; layout names that the shader does not
    // reflect are ignored. If the shader has an attribute at 0 and the layout puts it at 2, the
    // result is false.
    const auto& reflected = vertex.getAttributeInfo();
    for (const auto& [name, attribute] : layout.getAttributes()) {
        auto it = reflected.find(name);
        if (it != reflected.end() &&
            static_cast<std::size_t>(it->second.location) != attribute.index)
            return false;
    }
    return true;
}

std::shared_ptr<LinkedProgramGL> linkFor(const ProgramGL& program, const VertexLayout& layout)
{
    if (layoutKeepsReflectedLocations(*program.getVertexShaderModule(), layout))
        return program.getLink();
    // Attributes that the layout does not name are not bound here, so the linker chooses their
    // locations.
    LinkedProgramGL::AttributeLocations locations;
    for (const auto& [name, attribute] : layout.getAttributes())
        locations.emplace_back(name, static_cast<GLuint>(attribute.index));
    return LinkedProgramGL::linkWith(program.getVertexShaderModule(),
                                     program.getFragmentShaderModule(), locations);
}

// "name[0]" is how GL reports an array; reflection keys it by its plain name.
const UniformInfo* findInfo(const ProgramGL& program, ShaderStage stage, const std::string& name)
{
    const auto& infos = program.getAllActiveUniformInfo(stage);
    auto it = infos.find(name);
    return it == infos.end() ? nullptr : &it->second;
}

}  // namespace

PipelineStateGL* PipelineStateGL::create(const ProgramGL& program, const VertexLayout& layout,
                                         const BlendDescriptor& blend)
{
    std::shared_ptr<LinkedProgramGL> link = linkFor(program, layout);
    // Null tells the caller that the stages did not link; the checks come first because
    // matchUniforms queries a linked program.
    if (!link || !link->getProgram())
        return nullptr;
    auto* state = new PipelineStateGL(std::move(link), blend);
    state->matchUniforms(program);
    return state;
}

PipelineStateGL::PipelineStateGL(std::shared_ptr<LinkedProgramGL> link,
                                 const BlendDescriptor& blend)
    : _link(std::move(link)), _blend(blend), _mask(getColorWriteChannels(blend.writeMask))
{
}

// Another state at this address must not take the program's uniforms as its own.
PipelineStateGL::~PipelineStateGL()
{
    LinkedProgramGL::UniformMemory& memory = _link->getUniformMemory();
    if (memory.setter == this)
        memory.setter = nullptr;
}

GLuint PipelineStateGL::getProgram() const
{
    return _link->getProgram();
}

void PipelineStateGL::matchUniforms(const ProgramGL& program)
{
    const GLuint handle = _link->getProgram();
    GLint count = 0;
    glGetProgramiv(handle, GL_ACTIVE_UNIFORMS, &count);
    // The sampler uploads below write to the program in use. It is not switched back afterwards,
    // so this program stays in use when the function returns.
    glUseProgram(handle);
    std::size_t largest = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(handle, static_cast<GLuint>(i), sizeof name, nullptr, &arraySize,
                           &type, name);
        const std::string plain = UniformLayoutGL::baseName(name);
        // The vertex stage is asked first, so a uniform that both stages reflect is read from the
        // vertex buffer.
        const UniformInfo* info = findInfo(program, ShaderStage::VERTEX, plain);
        const bool vertexStage = info != nullptr;
        if (!info)
            info = findInfo(program, ShaderStage::FRAGMENT, plain);
        const TypeShape shape = shapeOf(type);
        if (!info || shape.base == Base::UNSUPPORTED || info->location < 0)
            continue;
        const GLint location = glGetUniformLocation(handle, name);
        if (shape.base == Base::SAMPLER) {
            // Samplers are fixed to their units once; the command buffer binds textures there.
            const GLint first = info->location + (vertexStage ? kVertexTextureUnitBase : 0);
            // An array takes consecutive units: three fragment samplers with reflected location 2
            // get units 2, 3 and 4. Vertex samplers are shifted by kVertexTextureUnitBase to keep
            // the two stages' numbering apart.
            std::vector<GLint> units(static_cast<std::size_t>(arraySize));
            for (GLint unit = 0; unit < arraySize; ++unit)
                units[static_cast<std::size_t>(unit)] = first + unit;
            glUniform1iv(location, arraySize, units.data());
            continue;
        }
        UniformSlot slot;
        slot.location = location;
        slot.type = type;
        // GL may report fewer elements than were declared when the last ones are unused. With 8
        // reflected and 5 active, 5 are uploaded.
        slot.elements = std::min(arraySize, std::max(info->count, 1));
        slot.vertexStage = vertexStage;
        // For uniforms other than samplers, the reflected location is a byte offset into the
        // stage's buffer, not a GL location.
        slot.offset = static_cast<std::size_t>(info->location);
        // The reflected size covers the whole array: 4 matrices in 256 bytes give a stride of 64.
        // A count of 0 is treated as 1, which avoids dividing by zero.
        slot.stride = info->size / static_cast<std::size_t>(std::max(info->count, 1));
        _uniforms.push_back(slot);
        // Finds the most components that a single upload can need, for example 64 for an array of
        // four 4 x 4 matrices. The scratch arrays get that size once, so uploads do not allocate.
        largest = std::max(largest, static_cast<std::size_t>(slot.elements) *
                                        static_cast<std::size_t>(shape.components * shape.columns));
    }
    _floats.resize(largest);
    _ints.resize(largest);
}

void PipelineStateGL::apply() const
{
    // Has to run before setUpright and uploadUniforms, whose uniform calls go to the program in
    // use.
    glUseProgram(_link->getProgram());
    if (_blend.blendEnabled) {
        glEnable(GL_BLEND);
        glBlendEquationSeparate(UtilsGL::toGLBlendOperation(_blend.rgbBlendOperation),
                                UtilsGL::toGLBlendOperation(_blend.alphaBlendOperation));
        glBlendFuncSeparate(UtilsGL::toGLBlendFactor(_blend.sourceRGBBlendFactor),
                            UtilsGL::toGLBlendFactor(_blend.destinationRGBBlendFactor),
                            UtilsGL::toGLBlendFactor(_blend.sourceAlphaBlendFactor),
                            UtilsGL::toGLBlendFactor(_blend.destinationAlphaBlendFactor));
    } else {
        glDisable(GL_BLEND);
    }
    // The mask stays set after the draw and limits colour clears as well.
    glColorMask(_mask.red, _mask.green, _mask.blue, _mask.alpha);
}

void PipelineStateGL::setUpright(bool upright, float nudge) const
{
    _link->setUpright(upright, nudge);
}

void PipelineStateGL::uploadUniforms(const char* vertexBytes, std::size_t vertexSize,
                                     const char* fragmentBytes, std::size_t fragmentSize) const
{
    // This memory belongs to the link, so it is seen by every state that draws with the same
    // program.
    LinkedProgramGL::UniformMemory& memory = _link->getUniformMemory();
    // Another state's slots may read the same bytes otherwise: then everything is sent.
    const bool sendAll = memory.setter != this;
    memory.setter = this;
    for (const UniformSlot& slot : _uniforms) {
        const char* bytes = slot.vertexStage ? vertexBytes : fragmentBytes;
        const std::size_t size = slot.vertexStage ? vertexSize : fragmentSize;
        const std::vector<char>& last = slot.vertexStage ? memory.vertex : memory.fragment;
        // A stage without a buffer, or a slot that starts beyond its end, is skipped and the
        // uniform keeps its value in GL.
        if (!bytes || slot.offset >= size)
            continue;
        // Cuts the compared range at the buffer's end. With offset 64, 4 elements of stride 16 and
        // a size of 112, the end is 112 instead of 128.
        const std::size_t end =
            std::min(size, slot.offset + static_cast<std::size_t>(slot.elements) * slot.stride);
        // The size check keeps memcmp inside the remembered buffer, which may be shorter than the
        // new one.
        const bool unchanged = !sendAll && end <= last.size() &&
                               std::memcmp(last.data() + slot.offset, bytes + slot.offset,
                                           end - slot.offset) == 0;
        if (!unchanged)
            uploadUniform(slot, bytes, size);
    }
    // The buffers are stored only after the loop, because every slot has to be compared with the
    // previous upload's bytes.
    if (vertexBytes)
        memory.vertex.assign(vertexBytes, vertexBytes + vertexSize);
    if (fragmentBytes)
        memory.fragment.assign(fragmentBytes, fragmentBytes + fragmentSize);
}

void PipelineStateGL::uploadUniform(const UniformSlot& slot, const char* bytes,
                                    std::size_t size) const
{
    // The stride is a divisor below, so zero has to be turned away here.
    if (!bytes || slot.offset >= size || slot.stride == 0)
        return;
    const TypeShape shape = shapeOf(slot.type);
    // Only elements that lie wholly inside the buffer are sent. With offset 64, stride 16 and size
    // 112, that is (112 - 64) / 16 = 3 of 4 elements.
    const auto elements = static_cast<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(slot.elements),
                              (size - slot.offset) / slot.stride));
    if (elements == 0)
        return;
    // Columns may be padded: a 3 x 3 matrix with a stride of 48 has a column every 16 bytes, of
    // which 12 are read.
    const std::size_t columnStride = slot.stride / static_cast<std::size_t>(shape.columns);
    // Integer and boolean components may be single bytes in the engine's layout.
    const bool byteComponents =
        shape.base == Base::INT && columnStride < 4 * static_cast<std::size_t>(shape.components);
    float* floats = _floats.data();
    GLint* ints = _ints.data();
    // Runs on across columns and elements without a gap, so padding is dropped and the values end
    // up tightly packed, as the glUniform array calls expect.
    std::size_t at = 0;
    for (std::size_t e = 0; e < elements; ++e) {
        for (int c = 0; c < shape.columns; ++c) {
            const char* column = bytes + slot.offset + e * slot.stride + c * columnStride;
            for (int k = 0; k < shape.components; ++k, ++at) {
                if (shape.base == Base::FLOAT) {
                    // memcpy is used because the source is a plain byte buffer that need not be
                    // aligned for a float.
                    std::memcpy(floats + at, column + k * 4, 4);
                } else if (byteComponents) {
                    // Three boolean components with a stride of 4 come here, since 4 is less than
                    // 12; with a stride of 16 they are read as 4-byte integers.
                    ints[at] = static_cast<unsigned char>(column[k]);
                } else {
                    int32_t value;
                    std::memcpy(&value, column + k * 4, 4);
                    ints[at] = value;
                }
            }
        }
    }
    // GL wants the number of array elements here, not of components: three vec4 values give 3, not
    // 12.
    const auto n = static_cast<GLsizei>(elements);
    switch (slot.type) {
    case GL_FLOAT: glUniform1fv(slot.location, n, floats); break;
    case GL_FLOAT_VEC2: glUniform2fv(slot.location, n, floats); break;
    case GL_FLOAT_VEC3: glUniform3fv(slot.location, n, floats); break;
    case GL_FLOAT_VEC4: glUniform4fv(slot.location, n, floats); break;
    // GL_FALSE means no transposing: the values were copied column by column, which is GL's own
    // order.
    case GL_FLOAT_MAT2: glUniformMatrix2fv(slot.location, n, GL_FALSE, floats); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(slot.location, n, GL_FALSE, floats); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(slot.location, n, GL_FALSE, floats); break;
    case GL_INT:
    case GL_BOOL: glUniform1iv(slot.location, n, ints); break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: glUniform2iv(slot.location, n, ints); break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: glUniform3iv(slot.location, n, ints); break;
    // Only the four-component integer and boolean types are left here, because matchUniforms makes
    // no slots for samplers or unsupported types.
    default: glUniform4iv(slot.location, n, ints); break;
    }
}

}  // namespace engine::backend
