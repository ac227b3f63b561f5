#include "engine/renderer/ShaderCache.h"

#include <functional>

#include "engine/renderer/backend/Device.h"
#include "engine/renderer/backend/ShaderModule.h"

namespace engine::backend {
namespace {

ShaderCache* sharedShaderCache = nullptr;

}  // namespace

ShaderCache* ShaderCache::getInstance()
{
    if (!sharedShaderCache)
        sharedShaderCache = new ShaderCache();
    return sharedShaderCache;
}

void ShaderCache::destroyInstance()
{
    if (sharedShaderCache)
        sharedShaderCache->release();
    sharedShaderCache = nullptr;
}

ShaderCache::~ShaderCache()
{
    for (auto& [source, module] : _vertexModules)
        module->release();
    for (auto& [source, module] : _fragmentModules)
        module->release();
}

ShaderModule* ShaderCache::newVertexShaderModule(const std::string& source)
{
    return getInstance()->newShaderModule(ShaderStage::VERTEX, source);
}

ShaderModule* ShaderCache::newFragmentShaderModule(const std::string& source)
{
    return getInstance()->newShaderModule(ShaderStage::FRAGMENT, source);
}

// Keyed by the whole text rather than its hash alone, so two texts whose hashes collide
// never share a module.
ShaderModule* ShaderCache::newShaderModule(ShaderStage stage, const std::string& source)
{
    auto& modules = stage == ShaderStage::VERTEX ? _vertexModules : _fragmentModules;
    auto it = modules.find(source);
    if (it != modules.end())
        return it->second;
    Device* device = Device::getInstance();
    ShaderModule* module = device ? device->newShaderModule(stage, source) : nullptr;
    if (!module)
        return nullptr;
    // Pipelines are keyed by this hash, so equal texts share pipelines too.
    module->setHashValue(std::hash<std::string>()(source));
    modules.emplace(source, module);
    return module;
}

}  // namespace engine::backend
