#pragma once

#include <cstdint>

#include "engine/renderer/V3F_C4B_T2F.h"

namespace engine {

// Four vertices in the order the shared quad indices expect.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;

    // Tints all four corners alike.
    void setColor(const Color4B& color)
    {
        tl.colors = color;
        bl.colors = color;
        tr.colors = color;
        br.colors = color;
    }

    // The six indices (two triangles) of each of `count` quads laid out one after another.
    // 16-bit on purpose: quads past 16383 wrap, as the index type allows.
    static void writeIndices(uint16_t* indices, int64_t count);
};

static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quads are read as a vertex array");

}  // namespace engine
