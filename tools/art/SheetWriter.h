#pragma once

#include "Picture.h"

#include <string>
#include <vector>

namespace art {

struct SheetSpec;

// A frame as drawn and where it went in the texture.
struct PlacedFrame {
    std::string name;
    Picture picture;  // the whole canvas as drawn
    Box trimmed;      // the part kept, in canvas pixels (the whole canvas when not trimmed)
    Box placed;       // where that part sits in the texture
};

// The property list of a sheet in layout 2: frame rectangles, offsets of trimmed frames from
// their canvas centre (y up, as the sprites read them) and the canvas sizes.
std::string sheetPropertyList(const std::vector<PlacedFrame>& frames, const std::string& textureName,
                              int textureWidth, int textureHeight);

// For each frame, the index of the first frame with the same canvas and the same pixels (its
// own index when it is the first).
std::vector<size_t> findRepeatedFrames(const std::vector<PlacedFrame>& frames);

// Copies every frame's kept part into one texture.
Picture composeTexture(const std::vector<PlacedFrame>& frames, int width, int height);

} // namespace art
