#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The game's wordmark, "tilvan" followed by a full stop, as white masks the game tints: the
// letters in the skin's background colour, the full stop in an accent colour. The letters are
// fifteen monoline strokes that drop into place one after another (each landing on the frame
// its tile-drop sound plays: 1, 6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60 and 65), then
// the full stop falls and bounces, landing on frames 70, 80 and 90. From frame 90 on every
// frame is the resting logo, which a single picture (no count) draws as well. The canvas is
// three times as wide as it is high; every size scales with its height.

// part=word|dot; frame = first + place in the series.
void paintTilvanLogo(cairo_t* cr, const Canvas& c);

// The application's icon: the wordmark's first letter and its full stop, as the menu shows
// them (letter in the base skin's background colour, full stop in its accent), on a rounded
// square in the colour of the menu's backdrop. A square canvas; every size scales with it, so
// the same painter makes every size of the icon theme and the scalable SVG. Colours can be
// given as tile=, letter= and dot= (#rrggbb).
void paintTilvanIcon(cairo_t* cr, const Canvas& c);

} // namespace art
