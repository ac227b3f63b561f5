#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The board effects' masks: white with alpha, tinted by the game.

// A square tile in the middle half of the canvas cracking into shards that fly apart and fade,
// one frame per step of the series.
void paintTileBreak(cairo_t* cr, const Canvas& c);
// A stroke sweeping an arch from the lower-left corner across cells=N cells of the canvas's
// height (the canvas is N cells wide), its head leading and its tail following over the series.
// soft=1 draws a wider, blurred stroke (the shadow curve).
void paintCurveStroke(cairo_t* cr, const Canvas& c);
// A progress box: shape=square|rounded style=outline|fill, both on one canvas so they stack;
// a margin of one percent of the height is left around it.
void paintProgressBox(cairo_t* cr, const Canvas& c);
// A padlock standing on the canvas's bottom edge.
void paintLockMarker(cairo_t* cr, const Canvas& c);

} // namespace art
