#pragma once

#include <cstdint>

// What a power-up slot holds. The numbers are stored in run saves and passed between scenes, so
// they never change. 9 (a box drawn in the cross colour) has no name of its own; 100 to 103
// are the super forms of the four shape powers, value - 100 giving the shape.
enum class PowerUpType : std::int32_t {
    square = 0,
    triangle = 1,
    circle = 2,
    hexagon = 3,
    add = 4,
    destroy = 5,
    swapHorizontal = 6,
    swapVertical = 7,
    none = 8,
    destroyAll = 10,
    addAll = 11,
    swapAll = 12,
};
