#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

class ShaderModule;

// One compiled stage per distinct (stage, source text), so programs that share a text share
// its module. A stage's kind is part of the key: the same text compiled as a vertex and as a
// fragment stage gives two modules.
//
// The modules belong to the device that compiled them, so the table goes when the program
// cache is destroyed (with the device or the director's reset).
class ShaderCache : public Ref {
public:
    // The cached module, or one made now through the current device; null without a device.
    // The cache keeps the reference: the caller retains what it holds on to.
    static ShaderModule* newVertexShaderModule(const std::string& source);
    static ShaderModule* newFragmentShaderModule(const std::string& source);
    static void destroyInstance();

private:
    static ShaderCache* getInstance();
    ShaderCache() = default;
    ~ShaderCache() override;

    ShaderModule* newShaderModule(ShaderStage stage, const std::string& source);

    std::unordered_map<std::string, ShaderModule*> _vertexModules;
    std::unordered_map<std::string, ShaderModule*> _fragmentModules;
};

}  // namespace engine::backend
