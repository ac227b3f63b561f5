// The cairo painters a manifest line can name ("draw <painter> key=value ..."). Pictures that
// a designer would rather shape by hand are SVG files instead; painters are for art whose
// geometry follows from numbers the code depends on (corner insets, shadow bands) and for
// animations and films drawn frame by frame.
#include "Painters.h"

#include "CoverPainters.h"
#include "EffectPainters.h"
#include "GlyphOutlines.h"
#include "HeartPainters.h"
#include "LogoPainters.h"
#include "Manifest.h"
#include "PaintMath.h"
#include "ShapePaths.h"
#include "SnakeIntroPainters.h"
#include "SnakePainters.h"
#include "SplashPainters.h"
#include "SymbolicIconPainter.h"
#include "TilePainters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace art {

namespace {



double easeOutBack(double v)
{
    return overshoot(v, 1.4);
}

void setColour(cairo_t* cr, const Params& p, const std::string& key, const char* fallback)
{
    double rgba[4];
    p.colour(key, fallback, rgba);
    cairo_set_source_rgba(cr, rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Pixel-exact art drawn from a coverage function: (x, y) is the pixel centre, the function
// returns the white panel's coverage and the shadow's opacity beneath it.
template <typename Profile>
void paintPixels(cairo_t* cr, int width, int height, Profile profile)
{
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    constexpr int kSub = 4;  // 4 x 4 samples per pixel keep the edges smooth
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            double panel = 0.0;
            double shadow = 0.0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    double cover = 0.0;
                    double dark = 0.0;
                    profile(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub, &cover, &dark);
                    panel += cover;
                    shadow += dark * (1.0 - cover);
                }
            panel /= kSub * kSub;
            shadow /= kSub * kSub;
            // White panel over black shadow, premultiplied: colour = panel, alpha = both.
            const double alpha = panel + shadow;
            const auto a = static_cast<uint32_t>(std::lround(clamp01(alpha) * 255.0));
            const auto c = static_cast<uint32_t>(std::lround(clamp01(panel) * 255.0));
            row[x] = (a << 24) | (c << 16) | (c << 8) | c;
        }
    }
    cairo_surface_mark_dirty(target);
}

// Shadow opacity at a distance beyond the panel edge, fading to nothing at the band's end.
double shadowAt(double beyond, double band, double strength)
{
    if (beyond <= 0.0)
        return strength;
    const double v = 1.0 - clamp01(beyond / band);
    return strength * v * v;
}

void solid(cairo_t* cr, const Canvas& c)
{
    setColour(cr, *c.params, "colour", "#ffffff");
    cairo_paint(cr);
}

// The lower-left corner of a rounded panel. The panel's two bodies reach halfway into each
// corner square, so only the corner's outer quarter is left to this picture: there the panel
// is a quarter disc of half the picture's size about the picture's centre, and everywhere
// else the picture is solid, so that it rounds the corner whatever the bodies cover.
void roundedCorner(cairo_t* cr, const Canvas& c)
{
    const double r = std::min(c.width, c.height) * 0.5;
    const double cx = c.width * 0.5;
    const double cy = c.height * 0.5;
    paintPixels(cr, static_cast<int>(c.width), static_cast<int>(c.height),
                [&](double x, double y, double* cover, double* dark) {
                    const bool outerQuarter = x < cx && y > cy;
                    *cover = !outerQuarter || std::hypot(x - cx, y - cy) <= r ? 1.0 : 0.0;
                    *dark = 0.0;
                });
}

// The shadowed panel's lower-left corner: the outer `inset` share of the picture is a soft
// shadow band, the rest a quarter disc of panel that meets the straight strips.
void cornerShadow(cairo_t* cr, const Canvas& c)
{
    const double size = std::min(c.width, c.height);
    const double band = size * c.params->number("inset", 0.26666668);
    const double strength = c.params->number("strength", 0.32);
    const double radius = size - band;
    paintPixels(cr, static_cast<int>(c.width), static_cast<int>(c.height),
                [&](double x, double y, double* cover, double* dark) {
                    const double d = std::hypot(c.width - x, y);
                    *cover = d <= radius ? 1.0 : 0.0;
                    *dark = shadowAt(d - radius, band, strength);
                });
}

// The straight edge that goes with the shadowed corner: panel above, shadow band below.
void edgeShadow(cairo_t* cr, const Canvas& c)
{
    const double band = c.height * c.params->number("inset", 0.26666668);
    const double strength = c.params->number("strength", 0.32);
    const double edge = c.height - band;
    paintPixels(cr, static_cast<int>(c.width), static_cast<int>(c.height),
                [&](double, double y, double* cover, double* dark) {
                    *cover = y <= edge ? 1.0 : 0.0;
                    *dark = shadowAt(y - edge, band, strength);
                });
}

// Black at one edge fading to nothing at the other: the shade where a wrapping line leaves
// the grid. Along x with axis=x (dark at the left), else along y (dark at the bottom).
void edgeFade(cairo_t* cr, const Canvas& c)
{
    const double strength = c.params->number("strength", 0.5);
    const bool alongX = c.params->text("axis", "y") == "x";
    cairo_pattern_t* fade = alongX ? cairo_pattern_create_linear(0, 0, c.width, 0)
                                   : cairo_pattern_create_linear(0, c.height, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, strength);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, fade);
    cairo_paint(cr);
    cairo_pattern_destroy(fade);
}

// A soft white square for the game to tint into a drop shadow: full inside the body, fading
// to nothing at the canvas edge. With open=top the square runs on upwards, for the end of a
// pair whose partner above draws the shadow on from there.
void softMask(cairo_t* cr, const Canvas& c)
{
    const double size = std::min(c.width, c.height);
    const double half = size * c.params->number("body", 0.5 / 2.65);
    const double band = size * 0.5 - half;
    const bool openTop = c.params->number("open-top", 0.0) != 0.0;
    const double cx = c.width * 0.5;
    const double cy = c.height * 0.5;
    paintPixels(cr, static_cast<int>(c.width), static_cast<int>(c.height),
                [&](double x, double y, double* cover, double* dark) {
                    const double dx = std::max(std::abs(x - cx) - half, 0.0);
                    // Image rows run downwards, so "above" is a smaller y.
                    const double dy = (openTop && y < cy) ? 0.0 : std::max(std::abs(y - cy) - half, 0.0);
                    const double v = 1.0 - clamp01(std::hypot(dx, dy) / band);
                    *cover = v * v;
                    *dark = 0.0;
                });
}

struct Rgb {
    double r, g, b;
};

constexpr Rgb kPalette[6] = {{0.18, 0.77, 0.71}, {1.00, 0.42, 0.42}, {1.00, 0.82, 0.40},
                             {0.30, 0.59, 1.00}, {0.61, 0.36, 0.90}, {0.02, 0.84, 0.63}};

// ---------------------------------------------------------------------------------------------
// The intro film: the board fills, a row slides one cell with wrap-around and lines up three
// matching tiles, they clear, new tiles pop into their cells and the name appears; it ends on
// the whole board. Laid out from the canvas so every film size shows the same picture.

// Shapes of the 4 x 4 board, row 0 at the top; sliding row 2 one cell to the left lines up
// three stars in its columns 1 to 3, where the tiles of kRefill come in after the clear.
constexpr int kBoard[4][4] = {{0, 2, 1, 3}, {5, 0, 3, 2}, {4, 2, 4, 4}, {3, 1, 0, 5}};
constexpr int kSlideRow = 2;
constexpr int kClearedShape = 4;
constexpr int kRefill[4] = {-1, 5, 1, 0};

// One tile of the film's board about (cx, cy): its faint face and its shape, both at `scale`,
// the shape lightened towards white by `flash`.
void filmTile(cairo_t* cr, double cx, double cy, double cell, int shape, double scale, double flash)
{
    if (scale <= 0.01)
        return;
    const double half = cell * 0.46 * scale;
    roundedRect(cr, cx - half, cy - half, half * 2.0, half * 2.0, cell * 0.14 * scale);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_fill(cr);
    const Rgb& ink = kPalette[shape % 6];
    shapePath(cr, static_cast<Shape>(shape), cx, cy, cell * 0.36 * scale);
    cairo_set_source_rgb(cr, ink.r + (1 - ink.r) * flash, ink.g + (1 - ink.g) * flash, ink.b + (1 - ink.b) * flash);
    cairo_fill(cr);
}

void introFilm(cairo_t* cr, const Canvas& c)
{
    const double t = c.progress();
    const double w = c.width;
    const double h = c.height;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.09, 0.11, 0.17);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.14, 0.17, 0.25);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);

    const FilmBoard board = introFilmBoard(w, h);
    const double boardSide = board.side;
    const double cell = boardSide / 4.0;
    const double left = board.left;
    const double top = board.top;
    const double slide = smooth((t - 0.32) / 0.14);  // the row moves one cell to the left
    const double clear = clamp01((t - 0.5) / 0.12);
    const double title = smooth((t - 0.64) / 0.2);

    cairo_save(cr);
    cairo_rectangle(cr, left - cell * 0.04, top - cell * 0.04, boardSide + cell * 0.08, boardSide + cell * 0.08);
    cairo_clip(cr);
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double delay = 0.02 * (3 - row) + 0.015 * col;
            const double drop = easeOutBack((t - delay) / 0.22);
            double x = left + (col + 0.5) * cell;
            const double y = top + (row + 0.5) * cell - (1.0 - drop) * (h * 0.6);
            const int shape = kBoard[row][col];
            double scale = 1.0;
            double flash = 0.0;
            if (row == kSlideRow) {
                x -= slide * cell;
                // The tile pushed out on the left comes back in on the right.
                if (x < left)
                    x += boardSide;
                if (shape == kClearedShape) {
                    flash = std::sin(clamp01(clear * 2.0) * kPi);
                    scale = 1.0 - smooth((clear - 0.4) / 0.6);
                }
            }
            for (int copy = 0; copy < (row == kSlideRow ? 2 : 1); ++copy)
                filmTile(cr, copy == 0 ? x : x - boardSide, y, cell, shape, scale, flash);
        }
    }
    for (int col = 0; col < 4; ++col) {
        if (kRefill[col] < 0)
            continue;
        const double grow = easeOutBack((t - 0.62 - 0.03 * col) / 0.12);
        filmTile(cr, left + (col + 0.5) * cell, top + (kSlideRow + 0.5) * cell, cell, kRefill[col], grow, 0.0);
    }
    cairo_restore(cr);

    if (c.lettering != nullptr && title > 0.0) {
        const std::string name = c.params->text("title", "TILVAN");
        const double size = boardSide * 0.26;
        const double width = c.lettering->textWidth(name, size);
        c.lettering->appendText(cr, name, (w - width) / 2.0, top + boardSide + size * 1.35 + (1.0 - title) * size * 0.4, size);
        cairo_set_source_rgba(cr, 0.96, 0.97, 1.0, title);
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------------------------------------
// Rank badges: a plate, two fills and one emblem per rank, all white masks that the game tints.
// The plate is a frame with an open middle: a badge may lay its two fills under it and tint the
// emblem in the plate's own colour, and the emblem then reads against the fills; without fills
// it reads against whatever lies behind the badge. The emblem's outline tells the tier, one to
// three marks cut out of it the step within the tier. Every piece is drawn on the plate's canvas
// around its centre, so pieces laid at the same position and scale line up.

constexpr double kPlateRadius = 0.47;  // of the canvas's shorter side
constexpr double kPlateOpening = 0.40;
constexpr double kEmblemRadius = 0.29;

void plateOctagon(cairo_t* cr, const Canvas& c, double radius)
{
    polygon(cr, c.width / 2, c.height / 2, std::min(c.width, c.height) * radius, 8, kPi / 8);
}

void rankPlate(cairo_t* cr, const Canvas& c)
{
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    // half=1 or half=2: the left or the right half of the whole octagon, one of the two fills.
    const int half = static_cast<int>(c.params->number("half", 0));
    if (half == 1 || half == 2) {
        cairo_rectangle(cr, half == 1 ? 0 : c.width / 2, 0, c.width / 2, c.height);
        cairo_clip(cr);
        plateOctagon(cr, c, kPlateRadius);
        cairo_fill(cr);
        return;
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    plateOctagon(cr, c, kPlateRadius);
    plateOctagon(cr, c, kPlateOpening);
    cairo_fill(cr);
}

void emblemOutline(cairo_t* cr, const std::string& tier, double cx, double cy, double r)
{
    if (tier == "silver") {
        polygon(cr, cx, cy, r, 6, -kPi / 2);
    } else if (tier == "gold") {
        for (int i = 0; i < 10; ++i) {
            const double a = -kPi / 2 + kPi * i / 5;
            const double rr = i % 2 == 0 ? r * 1.05 : r * 0.62;
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
    } else if (tier == "diamond") {
        cairo_move_to(cr, cx - r * 0.55, cy - r * 0.7);
        cairo_line_to(cr, cx + r * 0.55, cy - r * 0.7);
        cairo_line_to(cr, cx + r, cy - r * 0.2);
        cairo_line_to(cr, cx, cy + r);
        cairo_line_to(cr, cx - r, cy - r * 0.2);
        cairo_close_path(cr);
    } else {
        // Bronze: a shield.
        cairo_move_to(cr, cx - r * 0.85, cy - r * 0.85);
        cairo_line_to(cr, cx + r * 0.85, cy - r * 0.85);
        cairo_line_to(cr, cx + r * 0.85, cy - r * 0.1);
        cairo_curve_to(cr, cx + r * 0.85, cy + r * 0.5, cx + r * 0.35, cy + r * 0.8, cx, cy + r);
        cairo_curve_to(cr, cx - r * 0.35, cy + r * 0.8, cx - r * 0.85, cy + r * 0.5, cx - r * 0.85, cy - r * 0.1);
        cairo_close_path(cr);
    }
}

// Marks side by side across the emblem's middle, cut out so what lies under the emblem shows.
void emblemMarks(cairo_t* cr, int marks, double cx, double cy, double r)
{
    const double dot = r * 0.14;
    const double gap = r * 0.44;
    for (int i = 0; i < marks; ++i) {
        const double x = cx + (i - (marks - 1) / 2.0) * gap;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, cy, dot, 0, 2 * kPi);
    }
}

void rankBadge(cairo_t* cr, const Canvas& c)
{
    const double size = std::min(c.width, c.height);
    const double cx = c.width / 2;
    const double cy = c.height / 2;
    const double r = size * kEmblemRadius;
    const std::string tier = c.params->text("tier", "bronze");
    const int marks = static_cast<int>(c.params->number("marks", 0));
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    emblemOutline(cr, tier, cx, cy, r);
    cairo_fill(cr);
    if (marks <= 0)
        return;
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    emblemMarks(cr, std::min(marks, 3), cx, cy, r);
    cairo_fill(cr);
}

using Painter = std::function<void(cairo_t*, const Canvas&)>;

const std::map<std::string, Painter>& painters()
{
    static const std::map<std::string, Painter> table = {
        {"solid", solid},
        {"rounded-corner", roundedCorner},
        {"corner-shadow", cornerShadow},
        {"edge-shadow", edgeShadow},
        {"edge-fade", edgeFade},
        {"soft-mask", softMask},
        {"intro-film", introFilm},
        {"cover-constellations", paintConstellationsCover},
        {"cover-coral", paintCoralCover},
        {"cover-hoarfrost", paintHoarfrostCover},
        {"cover-hallowseve", paintHallowsEveCover},
        {"cover-windward", paintWindwardCover},
        {"cover-autumn", paintAutumnCover},
        {"cover-unknown", paintUnknownCover},
        {"rank-plate", rankPlate},
        {"rank-badge", rankBadge},
        {"tile-figure", paintTileFigure},
        {"tile-face", paintTileFace},
        {"tile-mark", paintTileMark},
        {"tile-digit", paintTileDigit},
        {"tile-tear", paintTearLine},
        {"collect-box", paintCollectBox},
        {"collect-box-part", paintCollectBoxPart},

        {"tile-break", paintTileBreak},
        {"curve-stroke", paintCurveStroke},
        {"progress-box", paintProgressBox},
        {"lock-marker", paintLockMarker},

        {"snake-head", paintSnakeHead},
        {"snake-body", paintSnakeBody},
        {"snake-intro", paintSnakeIntro},

        {"tilvan-logo", paintTilvanLogo},
        {"tilvan-icon", paintTilvanIcon},
        {"tilvan-symbolic", paintTilvanSymbolicIcon},

        {"kelvor-mark", paintMakerMark},
        {"audio-credit", paintAudioCredit},
        {"loading-snake", paintLoadingSnake},

        {"heart", paintHeart},
    };
    return table;
}

} // namespace

bool paint(const std::string& painter, cairo_t* cr, const Canvas& canvas)
{
    const auto it = painters().find(painter);
    if (it == painters().end())
        return false;
    cairo_save(cr);
    it->second(cr, canvas);
    cairo_restore(cr);
    return true;
}

FilmBoard introFilmBoard(double width, double height)
{
    FilmBoard board;
    board.side = std::min(width * 0.78, height * 0.46);
    board.left = (width - board.side) / 2.0;
    board.top = height * 0.42 - board.side / 2.0;
    return board;
}

} // namespace art
