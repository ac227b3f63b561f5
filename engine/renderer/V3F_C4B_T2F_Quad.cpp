/*
 * Fills an index array with two triangles for each four-vertex quad.
 */
#include "engine/renderer/V3F_C4B_T2F_Quad.h"

namespace engine {

void V3F_C4B_T2F_Quad::writeIndices(uint16_t* indices, int64_t count)
{
    for (int64_t quad = 0; quad < count; ++quad) {
        const auto first = static_cast<uint16_t>(quad * 4);
        uint16_t* entry = indices + quad * 6;
        entry[0] = first;
        entry[1] = static_cast<uint16_t>(first + 1);
        entry[2] = static_cast<uint16_t>(first + 2);
        // The second triangle runs br, tr, bl to wind like the first: quad 1 gives 4, 5, 6, 7, 6,
        // 5.
        entry[3] = static_cast<uint16_t>(first + 3);
        entry[4] = static_cast<uint16_t>(first + 2);
        entry[5] = static_cast<uint16_t>(first + 1);
    }
}

}  // namespace engine
