#pragma once

#include <GLES3/gl3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/renderer/backend/Program.h"

namespace engine::backend {

class LinkedProgramGL;
class ShaderModuleGL;

// A vertex and a fragment stage built from GLSL ES source, taken from the shader cache so
// that equal texts are compiled once, and linked together. The uniform and attribute answers
// come from each stage's own reflection.
class ProgramGL : public Program {
public:
    ProgramGL(const std::string& vertexShader, const std::string& fragmentShader);
    ~ProgramGL() override;

    ShaderModuleGL* getVertexShaderModule() const { return _vertexModule; }
    ShaderModuleGL* getFragmentShaderModule() const { return _fragmentModule; }
    // Whether a draw (or a question below) has had the stages linked yet.
    bool isLinked() const { return _linked != nullptr; }
    // The two stages linked with the reflected attribute locations; 0 when they do not link.
    GLuint getLinkedProgram() const;
    const std::string& getLinkLog() const;
    // Linked on first asking: a driver keeps a linked program's compiled code, and most of
    // the built-in set is never drawn with.
    const std::shared_ptr<LinkedProgramGL>& getLink() const;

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
    const ShaderModuleGL& moduleOf(ShaderStage stage) const;

    ShaderModuleGL* _vertexModule = nullptr;    // retained
    ShaderModuleGL* _fragmentModule = nullptr;  // retained
    mutable std::shared_ptr<LinkedProgramGL> _linked;
};

}  // namespace engine::backend
