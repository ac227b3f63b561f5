#pragma once

#include "Picture.h"

#include <string>
#include <vector>

namespace art {

struct PackItem {
    std::string name;
    int width = 0;
    int height = 0;
    Box placed;  // filled by pack()
};

// Shelf packing into the texture of least area that holds every item with `padding` pixels
// between items and around the edge; its sides are what the items use, rounded up to a
// multiple of 4 (not to powers of two). Deterministic: the order depends only on the sizes and
// names. False when the items do not fit in maxSize x maxSize.
bool pack(std::vector<PackItem>* items, int padding, int maxSize, int* textureWidth,
          int* textureHeight);

} // namespace art
