/*
 * Lays named pictures out in a six-column grid and writes the sheet as a PNG. writeContactSheet
 * sizes the canvas from the number of entries, draws the title, then gives each entry a
 * checkerboard, its picture scaled to fit, and two captions. The encoded bytes go to
 * writeIfChanged, whose result is returned.
 */
#include "ContactSheet.h"

#include "GlyphOutlines.h"
#include "Picture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int kColumns = 6;
constexpr double kCell = 176.0;
// The picture square is centred in its cell, which leaves a margin of (176 - 150) / 2 = 13 pixels.
constexpr double kPicture = 150.0;
// Holds two lines of text under each cell, with baselines 4 and 22 pixels down.
constexpr double kCaption = 34.0;
constexpr double kHeader = 48.0;

void checkerboard(cairo_t* cr, double x, double y, double w, double h)
{
    // The save and restore keep the clip from cutting off whatever is drawn after this square.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.20, 0.22, 0.27);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.25, 0.27, 0.33);
    constexpr double kSquare = 10.0;
    for (int row = 0; row * kSquare < h; ++row)
        for (int col = row % 2; col * kSquare < w; col += 2)
            cairo_rectangle(cr, x + col * kSquare, y + row * kSquare, kSquare, kSquare);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Text wider than maxWidth is shrunk in proportion: 200 wide against a limit of 100 halves the
// size. The text is filled with the current source, so the caller sets the colour first.
void caption(cairo_t* cr, const GlyphOutlines& lettering, const std::string& text, double centreX,
             double baseline, double size, double maxWidth)
{
    const double width = lettering.textWidth(text, size);
    if (width > maxWidth)
        size *= maxWidth / width;
    const double shown = std::min(width, maxWidth);
    lettering.appendText(cr, text, centreX - shown / 2.0, baseline, size);
    cairo_fill(cr);
}

} // namespace

bool writeContactSheet(const std::string& path, const std::string& title,
                       const std::vector<ContactEntry>& entries, const GlyphOutlines& lettering,
                       std::string* error)
{
    // Rounds up, so 7 entries give (7 + 5) / 6 = 2 rows; an empty list still gets one row.
    const int rows = std::max<int>(1, (static_cast<int>(entries.size()) + kColumns - 1) / kColumns);
    Picture sheet(static_cast<int>(kColumns * kCell), static_cast<int>(kHeader + rows * (kCell + kCaption)));
    cairo_t* cr = cairo_create(sheet.surface());
    cairo_set_source_rgb(cr, 0.12, 0.13, 0.16);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.97);
    caption(cr, lettering, title + "  (" + std::to_string(entries.size()) + ")", kColumns * kCell / 2.0,
            32.0, 22.0, kColumns * kCell - 20.0);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entry 8 lands in column 2 of row 1, at x = 352 and y = 48 + 210 = 258.
        const double x = (i % kColumns) * kCell;
        const double y = kHeader + (i / kColumns) * (kCell + kCaption);
        const Picture& picture = *entries[i].picture;
        const double margin = (kCell - kPicture) / 2.0;
        checkerboard(cr, x + margin, y + margin, kPicture, kPicture);
        // Small pictures are enlarged at most four times, with square pixels, so a 1 x 1
        // texture is still visibly a square.
        const double scale = std::min({kPicture / picture.width(), kPicture / picture.height(), 4.0});
        // A 300 x 100 picture gets scale 0.5 and shows as 150 x 50, centred by the translation
        // below.
        const double w = picture.width() * scale;
        const double h = picture.height() * scale;
        cairo_save(cr);
        cairo_translate(cr, x + margin + (kPicture - w) / 2.0, y + margin + (kPicture - h) / 2.0);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, picture.surface(), 0, 0);
        // The filter belongs to the pattern that is now the source, so it can only be set after
        // cairo_set_source_surface.
        cairo_pattern_set_filter(cairo_get_source(cr), scale > 1.0 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.93, 0.94, 0.97);
        caption(cr, lettering, entries[i].name, x + kCell / 2.0, y + kCell + 4.0, 13.0, kCell - 8.0);
        cairo_set_source_rgb(cr, 0.60, 0.63, 0.70);
        caption(cr, lettering, std::to_string(picture.width()) + " x " + std::to_string(picture.height()),
                x + kCell / 2.0, y + kCell + 22.0, 11.0, kCell - 8.0);
    }
    cairo_destroy(cr);
    std::string bytes;
    if (!sheet.encodePng(&bytes)) {
        *error = path + ": cannot encode";
        return false;
    }
    return writeIfChanged(path, bytes, error);
}

} // namespace art
