#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The snake mascot: white art with grey shading and dark eyes and mouth, which the game tints.
// Head frames share one canvas and body frames another, drawn at one pixel density and both
// hung from the point 0.638 of the width along the top edge, where the game's line meets
// them; the line is 0.134 body widths thick. A frame's number is first + its place in the
// series, so a series split over several sheets draws the same pictures.

// pose=talk-intro|talk|talk-outro|pop-in|snap-back body=<body canvas width in pixels>
void paintSnakeHead(cairo_t* cr, const Canvas& c);
// pose=enter (frames 0-24: the body slides down through the top edge into its coil; 0 is
// empty) or exit (frames 7-23: it slithers out upwards along the tail's line; 23 is empty).
// The tail leaves 0.306 body widths left of the hanging point, 0.5933 body heights down.
void paintSnakeBody(cairo_t* cr, const Canvas& c);

} // namespace art
