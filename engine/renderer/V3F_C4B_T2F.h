#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Vec3.h"
#include "engine/renderer/Tex2F.h"

namespace engine {

namespace backend {
class ProgramState;
}

// The 24-byte vertex of textured 2D content: position, colour, texture coordinate.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;

    // Describes this vertex in the state's layout, at its program's attribute locations.
    static void describeLayout(backend::ProgramState& state);
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex layout of batched commands");

}  // namespace engine
