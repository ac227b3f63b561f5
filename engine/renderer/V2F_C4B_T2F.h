#pragma once

#include "engine/base/Color4B.h"
#include "engine/base/Vec2.h"
#include "engine/renderer/Tex2F.h"

namespace engine {

// The 20-byte vertex of drawn shapes: position, colour, and a coordinate the shape programs
// read as an edge distance (or a point size).
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(V2F_C4B_T2F) == 20, "the vertex layout of shape commands");

}  // namespace engine
