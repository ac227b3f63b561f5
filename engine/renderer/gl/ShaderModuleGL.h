#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/renderer/backend/ShaderModule.h"

namespace engine::backend {

// One compiled GLSL ES stage and the reflection of its uniforms, samplers and attributes.
// A vertex stage is wrapped so that it writes y flipped: every render target then keeps its
// top row first, as the renderer's formulas expect. The wrapper's own uniform (1 draws
// upright, for the window's framebuffer) is left out of the reflection.
//
// Uniform locations are byte offsets in the stage's own uniform buffer (see UniformLayoutGL);
// sampler locations are texture bindings, numbered from 0 in the stage in declaration order.
//
// The stage is compiled when it is first asked about, not when it is made: the driver keeps
// every compiled stage's code, and most built-in programs are never drawn with.
class ShaderModuleGL : public ShaderModule {
public:
    static constexpr const char* kUprightUniform = "engine_upright";

    ShaderModuleGL(ShaderStage stage, const std::string& source);
    ~ShaderModuleGL() override;

    // Whether the driver has compiled the stage yet; asking anything below compiles it.
    bool isBuilt() const { return _built; }
    // The GL shader object, kept even when compiling failed (linking it then fails).
    GLuint getShader() const;
    bool isCompiled() const;
    // The driver's compile log; empty when it had nothing to say.
    const std::string& getCompileLog() const;

    // -1 when the stage has no uniform or sampler of that name.
    int getUniformLocation(const std::string& name) const;
    int getUniformLocation(Uniform name) const;
    // -1 when the stage has no such attribute.
    int getAttributeLocation(const std::string& name) const;
    int getAttributeLocation(Attribute name) const;
    // One past the highest uniform offset; -1 without uniforms.
    int getMaxLocation() const;
    std::size_t getUniformBufferSize() const;
    // A default record (location -1, size 0) when no uniform starts at that offset.
    UniformInfo getActiveUniform(int location) const;
    const std::unordered_map<std::string, UniformInfo>& getAllUniformInfo() const;
    const std::unordered_map<std::string, AttributeBindInfo>& getAttributeInfo() const;

private:
    // Compiles and reflects the stage the first time; the questions above all come here first.
    const ShaderModuleGL& built() const;
    void build();
    void compile(const std::string& text);
    void reflect(const std::string& source);
    void reflectAttributes(GLuint program);
    void reflectUniforms(GLuint program, const std::string& source);
    void reflectBuiltins();

    std::string _source;  // until the stage is built
    bool _built = false;
    GLuint _shader = 0;
    bool _compiled = false;
    std::string _compileLog;
    std::unordered_map<std::string, UniformInfo> _uniformInfos;
    std::unordered_map<int, UniformInfo> _activeUniformInfos;
    std::unordered_map<std::string, AttributeBindInfo> _attributeInfo;
    int _maxLocation = -1;
    std::size_t _uniformBufferSize = 0;
    std::array<int, static_cast<std::size_t>(Uniform::UNIFORM_MAX)> _uniformLocations;
    std::array<int, static_cast<std::size_t>(Attribute::ATTRIBUTE_MAX)> _attributeLocations;
};

}  // namespace engine::backend
