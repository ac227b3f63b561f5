#include "EffectPainters.h"

#include "Manifest.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

namespace {

double clampUnit(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

// A fixed scatter, so every build draws the same shards.
double scatter(int i, int salt)
{
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u + static_cast<uint32_t>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h % 10000u) / 10000.0;
}

} // namespace

void paintTileBreak(cairo_t* cr, const Canvas& c)
{
    const double side = std::min(c.width, c.height) * 0.5;
    const double cx = c.width * 0.5;
    const double cy = c.height * 0.5;
    const double t = c.progress();
    // The first frames show the whole tile with spreading cracks; then the shards part.
    const double crack = clampUnit(t / 0.25);
    const double burst = clampUnit((t - 0.2) / 0.8);
    const double fade = 1.0 - burst * burst;
    constexpr int kRings = 2;
    constexpr int kSpokes = 6;
    const double half = side * 0.5;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int ring = 0; ring < kRings; ++ring)
        for (int spoke = 0; spoke < kSpokes; ++spoke) {
            const int id = ring * kSpokes + spoke;
            const double a0 = 2.0 * kPi * spoke / kSpokes + ring * 0.4;
            const double a1 = 2.0 * kPi * (spoke + 1) / kSpokes + ring * 0.4;
            const double r0 = half * 1.5 * ring / kRings;
            const double r1 = half * 1.5 * (ring + 1) / kRings;
            const double mid = (a0 + a1) * 0.5;
            const double distance = burst * side * (0.6 + 0.5 * scatter(id, 1)) * (ring + 1);
            const double spin = burst * (scatter(id, 2) - 0.5) * 2.0;
            const double shrink = 1.0 - 0.4 * burst;
            cairo_save(cr);
            // Every shard is cut from the tile's square and carried outwards along its middle.
            cairo_translate(cr, cx + std::cos(mid) * distance, cy + std::sin(mid) * distance);
            cairo_rotate(cr, spin);
            cairo_scale(cr, shrink, shrink);
            cairo_rectangle(cr, -half, -half, side, side);
            cairo_clip(cr);
            cairo_move_to(cr, r0 * std::cos(a0), r0 * std::sin(a0));
            cairo_line_to(cr, r1 * std::cos(a0), r1 * std::sin(a0));
            cairo_line_to(cr, r1 * std::cos(a1), r1 * std::sin(a1));
            cairo_line_to(cr, r0 * std::cos(a1), r0 * std::sin(a1));
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, fade);
            cairo_fill_preserve(cr);
            // The cracks: a gap along the shard's edges that opens as the tile gives way.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_set_line_width(cr, side * 0.025 * crack);
            if (crack > 0.0)
                cairo_stroke(cr);
            else
                cairo_new_path(cr);
            cairo_restore(cr);
        }
}

void paintCurveStroke(cairo_t* cr, const Canvas& c)
{
    const double cells = std::max(1.0, c.params->number("cells", 1.0));
    const bool soft = c.params->number("soft", 0.0) != 0.0;
    const double cell = c.width / cells;
    const double line = cell * (soft ? 0.16 : 0.08);
    const double t = c.progress();
    // The head runs ahead over the first two thirds, the tail follows over the last two.
    const double head = clampUnit(t / 0.66);
    const double tail = clampUnit((t - 0.34) / 0.66);
    if (head <= tail)
        return;
    // An arch from the lower-left corner to the lower edge at the far cell, rising most of a
    // cell high; the canvas's y grows downwards.
    const double x0 = line;
    const double x1 = c.width - line;
    const double base = c.height - line;
    const double rise = c.height - 2.0 * line;
    const auto point = [&](double u, double* x, double* y) {
        *x = x0 + (x1 - x0) * u;
        *y = base - rise * std::sin(kPi * u);
    };
    constexpr int kSteps = 96;
    const int passes = soft ? 4 : 1;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < passes; ++pass) {
        double x = 0;
        double y = 0;
        point(tail, &x, &y);
        cairo_move_to(cr, x, y);
        for (int i = 1; i <= kSteps; ++i) {
            point(tail + (head - tail) * i / kSteps, &x, &y);
            cairo_line_to(cr, x, y);
        }
        // The soft stroke is a stack of ever narrower strokes, brightest in the middle.
        const double width = soft ? line * (1.0 - 0.2 * pass) : line;
        cairo_set_line_width(cr, width);
        cairo_set_source_rgba(cr, 1, 1, 1, soft ? 0.35 : 1.0);
        cairo_stroke(cr);
    }
}

void paintProgressBox(cairo_t* cr, const Canvas& c)
{
    const bool rounded = c.params->text("shape", "square") == "rounded";
    const bool outline = c.params->text("style", "outline") == "outline";
    // The clip range leaves out 1 % of the height; line and corner go by the shorter side, so a
    // tall box keeps the square's proportions of stroke and rounding.
    const double margin = c.height * 0.01;
    const double side = std::min<double>(c.width, c.height);
    const double line = side * 0.08;
    const double inset = margin + (outline ? line * 0.5 : 0.0);
    const double w = c.width - 2.0 * inset;
    const double h = c.height - 2.0 * inset;
    const double radius = rounded ? side * 0.25 - inset + margin : 0.0;
    if (radius > 0.0)
        roundedRect(cr, inset, inset, w, h, radius);
    else
        cairo_rectangle(cr, inset, inset, w, h);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (outline) {
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

void paintLockMarker(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double bodyHeight = h * 0.55;
    const double bodyTop = h - bodyHeight;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    roundedRect(cr, 0, bodyTop, w, bodyHeight, w * 0.12);
    cairo_fill(cr);
    // The shackle: an arch over the body, as thick as a sixth of the width.
    const double thickness = w * 0.16;
    const double radius = (w * 0.72 - thickness) * 0.5;
    const double cx = w * 0.5;
    const double top = thickness * 0.5 + radius;
    cairo_set_line_width(cr, thickness);
    cairo_arc(cr, cx, top, radius, kPi, 2.0 * kPi);
    cairo_line_to(cr, cx + radius, bodyTop + thickness);
    cairo_move_to(cr, cx - radius, top);
    cairo_line_to(cr, cx - radius, bodyTop + thickness);
    cairo_stroke(cr);
    // The keyhole is cut out of the body.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    const double holeY = bodyTop + bodyHeight * 0.42;
    cairo_arc(cr, cx, holeY, w * 0.09, 0, 2.0 * kPi);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - w * 0.035, holeY, w * 0.07, bodyHeight * 0.32);
    cairo_fill(cr);
}

} // namespace art
