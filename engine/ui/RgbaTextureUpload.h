#pragma once

namespace engine {
class Texture2D;
}

namespace engine::ui {

// A picture a widget shows as it changes (a film's frame, a web page): RGBA pixels, top row
// first, written into the texture when it has the same size, else into a new texture that
// replaces it (the old one released). The texture to show from now on, or the old one when no
// new one can be made.
Texture2D* uploadRgbaPicture(Texture2D* texture, const void* pixels, int width, int height);

}  // namespace engine::ui
