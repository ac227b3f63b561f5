#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/renderer/backend/HashedStateCache.h"
#include "engine/renderer/backend/RenderPipeline.h"

namespace engine::backend {

class PipelineStateGL;

// Finds or makes the pipeline state for each combination of shader pair, vertex layout,
// attachment formats and blend state, so that each combination is linked once.
class RenderPipelineGL : public RenderPipeline {
public:
    // Everything a pipeline state is made from, in a fixed little-endian block.
    using Key = std::array<uint8_t, 192>;
    static constexpr std::size_t kMaxKeyAttributes = 32;

    RenderPipelineGL();
    ~RenderPipelineGL() override;

    void update(const PipelineDescriptor& pipeline, const RenderPassDescriptor& pass) override;

    // Null when the last update had no usable program or its stages did not link.
    PipelineStateGL* getPipelineState() const { return _state; }
    std::size_t getCacheSize() const { return _cache.size(); }

    // False when the combination cannot be keyed: no program of this backend, or more
    // attributes than the key has room for.
    static bool buildKey(const PipelineDescriptor& pipeline, const RenderPassDescriptor& pass,
                         Key& key);

private:
    HashedStateCache<Key, PipelineStateGL> _cache;
    PipelineStateGL* _state = nullptr;  // held by the cache
};

}  // namespace engine::backend
