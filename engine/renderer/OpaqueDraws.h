#pragma once

#include "engine/renderer/backend/Types.h"

namespace engine {

namespace backend {
class ProgramState;
}

// An opaque source blended "over" the target writes the source unchanged, so such a draw may
// go without blending and gives the same pixels. A software rasteriser then neither reads the
// target nor blends, and a draw that covers whole tiles of it lets it drop everything drawn
// under them before shading it: a full-window background hides the layers below for free.
class OpaqueDraws {
public:
    // Whether `blend`, given a source of alpha one, writes the source as it is.
    static bool blendWritesOpaqueSource(const backend::BlendDescriptor& blend);
    // Whether the state's colour is its vertex colour times its texel (or one of the two) and
    // nothing else, so opaque colours and texels make an opaque source.
    static bool keepsSourceAlpha(backend::ProgramState& state);
    // Whether every texture the state's fragment stage samples is opaque (true with none).
    static bool texturesOpaque(const backend::ProgramState& state);

    // What to draw a batch of opaque vertex colours with: a copy of `descriptor` without
    // blending, or `descriptor` itself when its blend, program or textures may not go without.
    const backend::PipelineDescriptor& select(const backend::PipelineDescriptor& descriptor);

private:
    backend::PipelineDescriptor _descriptor;
};

}  // namespace engine
