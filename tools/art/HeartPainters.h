#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The tempo run's hearts: white masks the game tints. part=fill draws the solid heart, part=outline
// its ring, both centred on the canvas and sized by band=F (the share of the canvas height the
// heart's own height takes), so a fill and an outline drawn on equal canvases stack. part=burst is
// a series: the heart bursting into shards and a ring that fly out and fade.
void paintHeart(cairo_t* cr, const Canvas& c);

} // namespace art
