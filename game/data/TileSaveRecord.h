#pragma once

#include <cstdint>

// One cell of a saved board: the tile's kind and state as seven integers.
struct TileSaveRecord {
    std::int32_t type = 0;
    std::int32_t splitType = 0;
    std::int32_t splitLayout = 0;
    std::int32_t number = 2;
    std::int32_t firstBlockedDirection = -1;
    std::int32_t specialType = 0;
    std::int32_t connectionDirection = 0;

    // A default record is what a cell that was never saved reads as.
    bool operator==(const TileSaveRecord&) const = default;
};
