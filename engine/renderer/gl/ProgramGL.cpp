/*
 * Pairs a vertex stage with a fragment stage and answers questions about the two. Reflection
 * queries go to the stage concerned, while link queries go through getLink, which joins the stages
 * on first use and keeps the result. A uniform can sit at a different place in each stage, so its
 * location is a pair of numbers. Both stages are held by reference from construction to
 * destruction.
 */
#include "engine/renderer/gl/ProgramGL.h"

#include <functional>

#include "engine/renderer/ShaderCache.h"
#include "engine/renderer/gl/LinkedProgramGL.h"
#include "engine/renderer/gl/ShaderModuleGL.h"

namespace engine::backend {
namespace {

// The shared stage from the cache; a stage of its own when the cache has no GL device to
// build with.
ShaderModuleGL* moduleFor(ShaderStage stage, const std::string& source)
{
    ShaderModule* cached = stage == ShaderStage::VERTEX
                               ? ShaderCache::newVertexShaderModule(source)
                               : ShaderCache::newFragmentShaderModule(source);
    // The cast also turns a null result into null, so both cases fall through to the private stage
    // below. A cached stage gets an extra reference here, which the destructor gives back.
    if (auto* module = dynamic_cast<ShaderModuleGL*>(cached)) {
        module->retain();
        return module;
    }
    auto* module = new ShaderModuleGL(stage, source);
    // The pipeline key tells stages apart by their hash value, so a stage made outside the cache
    // needs one too.
    module->setHashValue(std::hash<std::string>()(source));
    return module;
}

// Takes -1 as "not in this stage": (3, -1) gives VERTEX, (-1, 3) FRAGMENT and (3, 5)
// VERTEX_AND_FRAGMENT. A name found in neither gives FRAGMENT with both numbers -1, so the stage
// alone does not prove that the uniform exists.
UniformLocation locationOf(int vertex, int fragment)
{
    UniformLocation location;
    location.location[0] = vertex;
    location.location[1] = fragment;
    if (vertex == -1)
        location.shaderStage = ShaderStage::FRAGMENT;
    else if (fragment == -1)
        location.shaderStage = ShaderStage::VERTEX;
    else
        location.shaderStage = ShaderStage::VERTEX_AND_FRAGMENT;
    return location;
}

}  // namespace

ProgramGL::ProgramGL(const std::string& vertexShader, const std::string& fragmentShader)
    : Program(vertexShader, fragmentShader),
      _vertexModule(moduleFor(ShaderStage::VERTEX, vertexShader)),
      _fragmentModule(moduleFor(ShaderStage::FRAGMENT, fragmentShader))
{
}

ProgramGL::~ProgramGL()
{
    // Gives up the link while the two stages it was made from are still held.
    _linked.reset();
    _vertexModule->release();
    _fragmentModule->release();
}

const std::shared_ptr<LinkedProgramGL>& ProgramGL::getLink() const
{
    if (!_linked)
        _linked = LinkedProgramGL::get(_vertexModule, _fragmentModule);
    return _linked;
}

GLuint ProgramGL::getLinkedProgram() const
{
    return getLink()->getProgram();
}

const std::string& ProgramGL::getLinkLog() const
{
    return getLink()->getLinkLog();
}

const ShaderModuleGL& ProgramGL::moduleOf(ShaderStage stage) const
{
    return stage == ShaderStage::VERTEX ? *_vertexModule : *_fragmentModule;
}

UniformLocation ProgramGL::getUniformLocation(const std::string& name) const
{
    return locationOf(_vertexModule->getUniformLocation(name),
                      _fragmentModule->getUniformLocation(name));
}

UniformLocation ProgramGL::getUniformLocation(Uniform name) const
{
    return locationOf(_vertexModule->getUniformLocation(name),
                      _fragmentModule->getUniformLocation(name));
}

int ProgramGL::getAttributeLocation(const std::string& name) const
{
    return _vertexModule->getAttributeLocation(name);
}

int ProgramGL::getAttributeLocation(Attribute name) const
{
    return _vertexModule->getAttributeLocation(name);
}

int ProgramGL::getMaxVertexLocation() const
{
    return _vertexModule->getMaxLocation();
}

int ProgramGL::getMaxFragmentLocation() const
{
    return _fragmentModule->getMaxLocation();
}

std::unordered_map<std::string, AttributeBindInfo> ProgramGL::getActiveAttributes() const
{
    return _vertexModule->getAttributeInfo();
}

std::size_t ProgramGL::getUniformBufferSize(ShaderStage stage) const
{
    // moduleOf takes everything but VERTEX as the fragment stage, so without this test
    // VERTEX_AND_FRAGMENT would get the fragment stage's size.
    if (stage != ShaderStage::VERTEX && stage != ShaderStage::FRAGMENT)
        return 0;
    return moduleOf(stage).getUniformBufferSize();
}

// Finds uniforms that live in the buffer; samplers are reachable by name only.
UniformInfo ProgramGL::getUniformInfo(ShaderStage stage, int location) const
{
    return moduleOf(stage).getActiveUniform(location);
}

const std::unordered_map<std::string, UniformInfo>& ProgramGL::getAllActiveUniformInfo(
    ShaderStage stage) const
{
    return moduleOf(stage).getAllUniformInfo();
}

}  // namespace engine::backend
