#pragma once

#include <initializer_list>

namespace engine {
class Node;
}

// Layers drawn on one canvas are scaled together: the first of them that has a size (the one
// listed first, unless its picture was lost) fits the canvas to `height`. 1 when none has.
float canvasScale(std::initializer_list<const engine::Node*> layers, float height);
