#pragma once

typedef struct _cairo cairo_t;

namespace art {

struct Canvas;

// The tile skins' masks: white, or grey where the tint should come out darker, on canvases
// centred on the tile face, so every layer of one kind lines up when the skin stacks them.

// figure=<name> style=fill|outline|dashed|backing|blocked|shadow radius=<fraction of the side>
void paintTileFigure(cairo_t* cr, const Canvas& c);
// style=rounded|full|outline|full-outline|cracked|cracks
void paintTileFace(cairo_t* cr, const Canvas& c);
// style=dots|vertical|horizontal bars=<count>
void paintTileMark(cairo_t* cr, const Canvas& c);
// text=<characters>, as large as the canvas height allows
void paintTileDigit(cairo_t* cr, const Canvas& c);
// A torn zigzag down the middle of the canvas.
void paintTearLine(cairo_t* cr, const Canvas& c);
// icon=<shape or power>, the icon alone on a clear canvas
void paintCollectBox(cairo_t* cr, const Canvas& c);
// part=frame|fill|square|arrow: the power-up box's rounded ring, its rounded fill, the
// reel's square fill, and the swap preview's arrow
void paintCollectBoxPart(cairo_t* cr, const Canvas& c);

} // namespace art
