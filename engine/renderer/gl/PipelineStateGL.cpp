#include "engine/renderer/gl/PipelineStateGL.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/Log.h"
#include "engine/renderer/backend/VertexLayout.h"
#include "engine/renderer/gl/ProgramGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"
#include "engine/renderer/gl/UtilsGL.h"

namespace engine::backend {
namespace {

enum class Base { FLOAT, INT, SAMPLER, UNSUPPORTED };

struct TypeShape {
    Base base;
    int components;  // per column
    int columns;
};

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

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1)
        return {};
    std::vector<char> text(static_cast<std::size_t>(length));
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return std::string(text.data());
}

GLuint link(const ProgramGL& program, const VertexLayout& layout)
{
    GLuint handle = glCreateProgram();
    glAttachShader(handle, program.getVertexShaderModule()->getShader());
    glAttachShader(handle, program.getFragmentShaderModule()->getShader());
    for (const auto& [name, attribute] : layout.getAttributes())
        glBindAttribLocation(handle, static_cast<GLuint>(attribute.index), name.c_str());
    glLinkProgram(handle);
    GLint status = GL_FALSE;
    glGetProgramiv(handle, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        printLog("Can not create renderpipeline state: %s", programLog(handle).c_str());
        glDeleteProgram(handle);
        return 0;
    }
    return handle;
}

// "name[0]" is how GL reports an array; reflection keys it by its plain name.
std::string plainName(const char* name)
{
    std::string text(name);
    const std::size_t bracket = text.find('[');
    return bracket == std::string::npos ? text : text.substr(0, bracket);
}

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
    const GLuint handle = link(program, layout);
    if (!handle)
        return nullptr;
    auto* state = new PipelineStateGL(handle, blend);
    state->matchUniforms(program);
    return state;
}

PipelineStateGL::PipelineStateGL(GLuint program, const BlendDescriptor& blend)
    : _program(program), _blend(blend), _mask(getColorWriteChannels(blend.writeMask))
{
}

PipelineStateGL::~PipelineStateGL()
{
    glDeleteProgram(_program);
}

void PipelineStateGL::matchUniforms(const ProgramGL& program)
{
    GLint count = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(_program);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), sizeof name, nullptr, &arraySize,
                           &type, name);
        const std::string plain = plainName(name);
        const UniformInfo* info = findInfo(program, ShaderStage::VERTEX, plain);
        const bool vertexStage = info != nullptr;
        if (!info)
            info = findInfo(program, ShaderStage::FRAGMENT, plain);
        const TypeShape shape = shapeOf(type);
        if (!info || shape.base == Base::UNSUPPORTED || info->location < 0)
            continue;
        const GLint location = glGetUniformLocation(_program, name);
        if (shape.base == Base::SAMPLER) {
            // Samplers are fixed to their units once; the command buffer binds textures there.
            const GLint first = info->location + (vertexStage ? kVertexTextureUnitBase : 0);
            std::vector<GLint> units(static_cast<std::size_t>(arraySize));
            for (GLint unit = 0; unit < arraySize; ++unit)
                units[static_cast<std::size_t>(unit)] = first + unit;
            glUniform1iv(location, arraySize, units.data());
            continue;
        }
        UniformSlot slot;
        slot.location = location;
        slot.type = type;
        slot.elements = std::min(arraySize, std::max(info->count, 1));
        slot.vertexStage = vertexStage;
        slot.offset = static_cast<std::size_t>(info->location);
        slot.stride = info->size / static_cast<std::size_t>(std::max(info->count, 1));
        _uniforms.push_back(slot);
    }
}

void PipelineStateGL::apply() const
{
    glUseProgram(_program);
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
    glColorMask(_mask.red, _mask.green, _mask.blue, _mask.alpha);
}

void PipelineStateGL::uploadUniforms(const char* vertexBytes, std::size_t vertexSize,
                                     const char* fragmentBytes, std::size_t fragmentSize) const
{
    for (const UniformSlot& slot : _uniforms) {
        if (slot.vertexStage)
            uploadUniform(slot, vertexBytes, vertexSize);
        else
            uploadUniform(slot, fragmentBytes, fragmentSize);
    }
}

void PipelineStateGL::uploadUniform(const UniformSlot& slot, const char* bytes,
                                    std::size_t size) const
{
    if (!bytes || slot.offset >= size || slot.stride == 0)
        return;
    const TypeShape shape = shapeOf(slot.type);
    const auto elements = static_cast<std::size_t>(
        std::min<std::size_t>(static_cast<std::size_t>(slot.elements),
                              (size - slot.offset) / slot.stride));
    if (elements == 0)
        return;
    const std::size_t columnStride = slot.stride / static_cast<std::size_t>(shape.columns);
    // Integer and boolean components may be single bytes in the engine's layout.
    const bool byteComponents =
        shape.base == Base::INT && columnStride < 4 * static_cast<std::size_t>(shape.components);
    std::vector<float> floats;
    std::vector<GLint> ints;
    for (std::size_t e = 0; e < elements; ++e) {
        for (int c = 0; c < shape.columns; ++c) {
            const char* column = bytes + slot.offset + e * slot.stride + c * columnStride;
            for (int k = 0; k < shape.components; ++k) {
                if (shape.base == Base::FLOAT) {
                    float value;
                    std::memcpy(&value, column + k * 4, 4);
                    floats.push_back(value);
                } else if (byteComponents) {
                    ints.push_back(static_cast<unsigned char>(column[k]));
                } else {
                    int32_t value;
                    std::memcpy(&value, column + k * 4, 4);
                    ints.push_back(value);
                }
            }
        }
    }
    const auto n = static_cast<GLsizei>(elements);
    switch (slot.type) {
    case GL_FLOAT: glUniform1fv(slot.location, n, floats.data()); break;
    case GL_FLOAT_VEC2: glUniform2fv(slot.location, n, floats.data()); break;
    case GL_FLOAT_VEC3: glUniform3fv(slot.location, n, floats.data()); break;
    case GL_FLOAT_VEC4: glUniform4fv(slot.location, n, floats.data()); break;
    case GL_FLOAT_MAT2: glUniformMatrix2fv(slot.location, n, GL_FALSE, floats.data()); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(slot.location, n, GL_FALSE, floats.data()); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(slot.location, n, GL_FALSE, floats.data()); break;
    case GL_INT:
    case GL_BOOL: glUniform1iv(slot.location, n, ints.data()); break;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: glUniform2iv(slot.location, n, ints.data()); break;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: glUniform3iv(slot.location, n, ints.data()); break;
    default: glUniform4iv(slot.location, n, ints.data()); break;
    }
}

}  // namespace engine::backend
