#include "SymbolicIconPainter.h"

#include "Manifest.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <array>

namespace art {

void paintTilvanSymbolicIcon(cairo_t* cr, const Canvas& c)
{
    double ink[4];
    // The symbolic icons' own grey, for a desktop that shows the file as it is.
    c.params->colour("ink", "#2e3436", ink);
    const double side = std::min(c.width, c.height);
    // The 16-pixel grid of the symbolic icons: cells of 7 with a gap of 2, no margin.
    const double cell = side * 7 / 16;
    const double r = cell / 2;
    const double near = (c.width - side) / 2 + r;
    const double far = near + side - cell;
    const double top = (c.height - side) / 2 + r;
    const double bottom = top + side - cell;
    struct Tile {
        Shape shape;
        double cx, cy, scale;
    };
    // Each shape scaled to fill its cell as fully as its outline allows.
    const std::array<Tile, 4> tiles = {{{Shape::Square, near, top, 1.25},
                                        {Shape::Circle, far, top, 1.13},
                                        {Shape::Triangle, near, bottom, 1.0},
                                        {Shape::Cross, far, bottom, 1.17}}};
    cairo_new_path(cr);
    for (const Tile& tile : tiles) {
        cairo_new_sub_path(cr);
        shapePath(cr, tile.shape, tile.cx, tile.cy, r * tile.scale);
    }
    cairo_set_source_rgba(cr, ink[0], ink[1], ink[2], ink[3]);
    cairo_fill(cr);
}

} // namespace art
