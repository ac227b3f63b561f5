#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The tutorial's intro mascot on one 40:9 canvas, drawn in a 1600 x 360 design space scaled
// to it: a coil turning about (817, 173) from the bottom-left corner (y up), the sleeping
// pose's resting point at (822.5, 116.7). The frame number is first + its place in the series.
//
// pose=sleep|wake-up|wake-up-talk|roll-up|roll-up-talk|roll-up-talk-end|roll-out
// shadow=1 draws the pose as a black silhouette dropped down and right.
// step=N draws every frame as the frame at the multiple of N below it, so runs of N frames are
// identical pictures and a sheet stores each once.
void paintSnakeIntro(cairo_t* cr, const Canvas& c);

} // namespace art
