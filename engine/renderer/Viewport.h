#pragma once

namespace engine {

// A viewport in whole pixels.
struct Viewport {
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;

    bool operator==(const Viewport&) const = default;
};

}  // namespace engine
