#pragma once

#include <string>
#include <unordered_map>

#include "engine/renderer/backend/Program.h"

namespace engine::backend {

class ShaderModuleGL;

// A vertex and a fragment stage built from GLSL ES source. Pipelines link the two stages with
// their own attribute set-up; uniforms are found by the reflection below.
//
// Reflection is not gathered yet: the program reports no uniforms and no attributes.
class ProgramGL : public Program {
public:
    ProgramGL(const std::string& vertexShader, const std::string& fragmentShader);
    ~ProgramGL() override;

    ShaderModuleGL* getVertexShaderModule() const { return _vertexModule; }
    ShaderModuleGL* getFragmentShaderModule() const { return _fragmentModule; }

    UniformLocation getUniformLocation(const std::string& name) const override;
    UniformLocation getUniformLocation(Uniform name) const override;
    int getAttributeLocation(const std::string& name) const override;
    int getAttributeLocation(Attribute name) const override;
    int getMaxVertexLocation() const override;
    int getMaxFragmentLocation() const override;
    std::unordered_map<std::string, AttributeBindInfo> getActiveAttributes() const override;
    std::size_t getUniformBufferSize(ShaderStage stage) const override;
    UniformInfo getUniformInfo(ShaderStage stage, int location) const override;
    const std::unordered_map<std::string, UniformInfo>& getAllActiveUniformInfo(
        ShaderStage stage) const override;

private:
    ShaderModuleGL* _vertexModule = nullptr;
    ShaderModuleGL* _fragmentModule = nullptr;
};

}  // namespace engine::backend
