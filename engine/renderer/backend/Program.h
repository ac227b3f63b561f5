#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// A linked vertex and fragment stage built from GLSL source text, with the reflection of its
// uniforms (byte offsets in each stage's uniform buffer) and attributes.
class Program : public Ref {
public:
    virtual UniformLocation getUniformLocation(const std::string& name) const = 0;
    virtual UniformLocation getUniformLocation(Uniform name) const = 0;
    virtual int getAttributeLocation(const std::string& name) const = 0;
    virtual int getAttributeLocation(Attribute name) const = 0;
    virtual int getMaxVertexLocation() const = 0;
    virtual int getMaxFragmentLocation() const = 0;
    virtual std::unordered_map<std::string, AttributeBindInfo> getActiveAttributes() const = 0;
    // 0 for any stage but VERTEX and FRAGMENT.
    virtual std::size_t getUniformBufferSize(ShaderStage stage) const = 0;
    // A default record (size 0) when the stage has no uniform at that offset.
    virtual UniformInfo getUniformInfo(ShaderStage stage, int location) const = 0;
    virtual const std::unordered_map<std::string, UniformInfo>& getAllActiveUniformInfo(
        ShaderStage stage) const = 0;

    // The shared built-in program of the id (not retained for the caller); null for CUSTOM
    // and unknown ids. The first call builds every built-in program.
    static Program* getBuiltinProgram(ProgramType type);

    ProgramType getProgramType() const { return _programType; }
    void setProgramType(ProgramType type) { _programType = type; }
    const std::string& getVertexShader() const { return _vertexShader; }
    const std::string& getFragmentShader() const { return _fragmentShader; }

protected:
    Program(const std::string& vertexShader, const std::string& fragmentShader)
        : _vertexShader(vertexShader), _fragmentShader(fragmentShader)
    {
    }

    std::string _vertexShader;
    std::string _fragmentShader;
    ProgramType _programType = ProgramType::CUSTOM;
};

}  // namespace engine::backend
