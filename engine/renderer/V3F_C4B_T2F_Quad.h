#pragma once

#include "engine/renderer/V3F_C4B_T2F.h"

namespace engine {

// Four vertices in the order the shared quad indices expect.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quads are read as a vertex array");

}  // namespace engine
