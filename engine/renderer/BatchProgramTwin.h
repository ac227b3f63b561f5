#pragma once

#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class ProgramState;
}

// A batch whose every vertex is opaque white draws the same pixels without the sprite
// program's colour multiply. On a software rasteriser that multiply, with the colour's
// interpolation, is about a sixth of the fragment work, and most sprites are untinted.
// This keeps a state of the texture-only program in step with a batch's own state: the same
// projection and texture, drawn with the batch's blending and vertex layout.
class UntintedBatchProgram {
public:
    UntintedBatchProgram() = default;
    UntintedBatchProgram(const UntintedBatchProgram&) = delete;
    UntintedBatchProgram& operator=(const UntintedBatchProgram&) = delete;
    ~UntintedBatchProgram();

    // What to draw an untinted batch of `descriptor` with: a copy that uses the texture-only
    // program, or `descriptor` itself when its program is not the plain sprite program.
    const backend::PipelineDescriptor& select(const backend::PipelineDescriptor& descriptor);

private:
    bool hasTwin(backend::ProgramState& source) const;
    bool makeState();
    void copyProjection(backend::ProgramState& source);
    void copyTexture(const backend::ProgramState& source);

    backend::ProgramState* _state = nullptr;
    bool _unavailable = false;
    backend::PipelineDescriptor _descriptor;
};

}  // namespace engine
