#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The maker's splash. The mark and the lettering share one canvas, so the two sprites lie on
// top of each other at one scale: the mark (a ring round a tile with one eye) in the upper
// part, the name under it. Both are white masks the game tints black. A frame's number is
// first + its place in the series, so a series split over sheets draws the same pictures.

// part=logo: frames 0-111, the ring draws itself, the tile pops in, the eye opens;
// part=blink: frames 112-123, the finished mark closing and opening its eye;
// part=text: frames 0-111, the letters rise into place one after another.
void paintMakerMark(cairo_t* cr, const Canvas& c);
// The credit of the game's own audio layer, in its own dark ink (the game does not tint it):
// a row of level bars and the layer's name.
void paintAudioCredit(cairo_t* cr, const Canvas& c);
// The waiting spinner: a white snake curled almost into a ring, its head at the open end.
void paintLoadingSnake(cairo_t* cr, const Canvas& c);

} // namespace art
