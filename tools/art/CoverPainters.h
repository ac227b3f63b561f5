#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The tempo tracks' covers: square colour scenes, each the picture of its track's title.
// Scattered detail comes from a seeded generator, so every build draws the same pictures.
void paintConstellationsCover(cairo_t* cr, const Canvas& canvas);
void paintCoralCover(cairo_t* cr, const Canvas& canvas);
void paintHoarfrostCover(cairo_t* cr, const Canvas& canvas);
void paintHallowsEveCover(cairo_t* cr, const Canvas& canvas);
void paintWindwardCover(cairo_t* cr, const Canvas& canvas);
void paintAutumnCover(cairo_t* cr, const Canvas& canvas);
// The cover of a track the table does not know.
void paintUnknownCover(cairo_t* cr, const Canvas& canvas);

} // namespace art
