#pragma once

#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class ProgramState;
}

// A batch of the plain sprite program that a simpler built-in program draws pixel for pixel:
// the texture-only program when every vertex is opaque white (the texel times white is the
// texel), the colour-only program when every texel is opaque white (white times the colour is
// the colour). On a software rasteriser the colour's interpolation and multiply are about a
// sixth of a sprite's fragment work, and a texture's filtering most of the rest.
// This keeps a state of the twin program in step with a batch's own state: the same projection
// (and texture, where the twin samples one), drawn with the batch's blending and vertex layout.
class BatchProgramTwin {
public:
    explicit BatchProgramTwin(backend::ProgramType twin) : _twin(twin) {}
    BatchProgramTwin(const BatchProgramTwin&) = delete;
    BatchProgramTwin& operator=(const BatchProgramTwin&) = delete;
    ~BatchProgramTwin();

    // What to draw such a batch of `descriptor` with: a copy that uses the twin program, or
    // `descriptor` itself when its program is not the plain sprite program.
    const backend::PipelineDescriptor& select(const backend::PipelineDescriptor& descriptor);

    // Whether the batch's every texel is opaque white, whatever its coordinates and sampling.
    static bool samplesPlainWhite(const backend::ProgramState& state);

private:
    bool hasTwin(backend::ProgramState& source) const;
    bool makeState();
    void copyProjection(backend::ProgramState& source);
    void copyTexture(const backend::ProgramState& source);

    backend::ProgramType _twin;
    backend::ProgramState* _state = nullptr;
    bool _unavailable = false;
    backend::PipelineDescriptor _descriptor;
};

}  // namespace engine
