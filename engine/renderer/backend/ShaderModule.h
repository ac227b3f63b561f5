#pragma once

#include <cstddef>

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// One compiled stage. The hash of its source text is what pipelines are keyed by.
class ShaderModule : public Ref {
public:
    ShaderStage getShaderStage() const { return _shaderStage; }
    std::size_t getHashValue() const { return _hashValue; }
    void setHashValue(std::size_t hash) { _hashValue = hash; }

protected:
    explicit ShaderModule(ShaderStage stage) : _shaderStage(stage) {}

    ShaderStage _shaderStage;
    std::size_t _hashValue = 0;
};

}  // namespace engine::backend
