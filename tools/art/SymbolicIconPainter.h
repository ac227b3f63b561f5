#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The application's symbolic icon, which desktops draw in the colour of the text around it (a
// panel, a task switcher, a notification): a board of four tiles, each a tile shape (square,
// circle, triangle, cross), filled in one colour on a clear square canvas. Desktops recolour
// fills only, so nothing is stroked. The colour can be given as ink= (#rrggbb).
void paintTilvanSymbolicIcon(cairo_t* cr, const Canvas& c);

} // namespace art
