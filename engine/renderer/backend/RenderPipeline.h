#pragma once

#include "engine/base/Ref.h"
#include "engine/renderer/backend/Types.h"

namespace engine::backend {

// The GPU state of the next draw, rebuilt (or found in a cache) from what the command and the
// pass require.
class RenderPipeline : public Ref {
public:
    virtual void update(const PipelineDescriptor& pipeline, const RenderPassDescriptor& pass) = 0;
};

}  // namespace engine::backend
