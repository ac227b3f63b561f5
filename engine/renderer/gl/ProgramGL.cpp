#include "engine/renderer/gl/ProgramGL.h"

#include <functional>

#include "engine/renderer/gl/ShaderModuleGL.h"

namespace engine::backend {
namespace {

ShaderModuleGL* makeModule(ShaderStage stage, const std::string& source)
{
    auto* module = new ShaderModuleGL(stage, source);
    // Pipelines are keyed by these hashes, so equal sources share pipelines.
    module->setHashValue(std::hash<std::string>()(source));
    return module;
}

}  // namespace

ProgramGL::ProgramGL(const std::string& vertexShader, const std::string& fragmentShader)
    : Program(vertexShader, fragmentShader),
      _vertexModule(makeModule(ShaderStage::VERTEX, vertexShader)),
      _fragmentModule(makeModule(ShaderStage::FRAGMENT, fragmentShader))
{
}

ProgramGL::~ProgramGL()
{
    _vertexModule->release();
    _fragmentModule->release();
}

UniformLocation ProgramGL::getUniformLocation(const std::string&) const
{
    return {};
}

UniformLocation ProgramGL::getUniformLocation(Uniform) const
{
    return {};
}

int ProgramGL::getAttributeLocation(const std::string&) const
{
    return -1;
}

int ProgramGL::getAttributeLocation(Attribute) const
{
    return -1;
}

int ProgramGL::getMaxVertexLocation() const
{
    return 0;
}

int ProgramGL::getMaxFragmentLocation() const
{
    return 0;
}

std::unordered_map<std::string, AttributeBindInfo> ProgramGL::getActiveAttributes() const
{
    return {};
}

std::size_t ProgramGL::getUniformBufferSize(ShaderStage) const
{
    return 0;
}

UniformInfo ProgramGL::getUniformInfo(ShaderStage, int) const
{
    return {};
}

const std::unordered_map<std::string, UniformInfo>& ProgramGL::getAllActiveUniformInfo(
    ShaderStage) const
{
    static const std::unordered_map<std::string, UniformInfo> none;
    return none;
}

}  // namespace engine::backend
