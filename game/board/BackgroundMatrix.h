#pragma once

namespace engine {
struct Rect;
}

class BackgroundVFX;

// The board's background effect: the shaped matrix when the scene asks for it and the GPU is of
// the family that carries it, otherwise the plain one. Initialised and autoreleased; null when
// it cannot initialise.
BackgroundVFX* createBackgroundMatrix(const engine::Rect& exclusion, bool shapes);
