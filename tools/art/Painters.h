#pragma once

#include <string>

typedef struct _cairo cairo_t;

namespace art {

class GlyphOutlines;
class Params;

// What a painter is asked to draw: a canvas of width x height pixels (cairo's y grows
// downwards), the line's parameters, and for a series the frame's place in it.
struct Canvas {
    double width = 0;
    double height = 0;
    const Params* params = nullptr;
    int index = 0;
    int count = 1;
    const GlyphOutlines* lettering = nullptr;

    // 0 at the first frame of a series, 1 at the last.
    double progress() const { return count > 1 ? static_cast<double>(index) / (count - 1) : 0.0; }
};

// Where the intro film lays out its 4 x 4 board on a canvas of width x height pixels.
struct FilmBoard {
    double left = 0;
    double top = 0;
    double side = 0;
};
FilmBoard introFilmBoard(double width, double height);

// Draws with the painter of that name; false when there is none.
bool paint(const std::string& painter, cairo_t* cr, const Canvas& canvas);

} // namespace art
