#include "HeartPainters.h"

#include "Manifest.h"
#include "PaintMath.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <cmath>
#include <string>

namespace art {

namespace {

// Width over height of the heart's box.
constexpr double kAspect = 1.1;

// The heart in a box of height h centred at (cx, cy): two lobes over a point.
void heartPath(cairo_t* cr, double cx, double cy, double h)
{
    const double w = h * kAspect;
    const double x0 = cx - w / 2;
    const double y0 = cy - h / 2;
    auto x = [&](double u) { return x0 + u * w; };
    auto y = [&](double v) { return y0 + v * h; };
    cairo_move_to(cr, x(0.5), y(0.24));
    cairo_curve_to(cr, x(0.5), y(0.09), x(0.37), y(0.0), x(0.24), y(0.0));
    cairo_curve_to(cr, x(0.08), y(0.0), x(0.0), y(0.14), x(0.0), y(0.3));
    cairo_curve_to(cr, x(0.0), y(0.56), x(0.28), y(0.76), x(0.5), y(1.0));
    cairo_curve_to(cr, x(0.72), y(0.76), x(1.0), y(0.56), x(1.0), y(0.3));
    cairo_curve_to(cr, x(1.0), y(0.14), x(0.92), y(0.0), x(0.76), y(0.0));
    cairo_curve_to(cr, x(0.63), y(0.0), x(0.5), y(0.09), x(0.5), y(0.24));
    cairo_close_path(cr);
}

void paintFill(cairo_t* cr, const Canvas& c, double band)
{
    heartPath(cr, c.width / 2, c.height / 2, c.height * band);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
}

// The ring's inner edge meets the fill of the same band, so the fill shows inside it whole.
void paintOutline(cairo_t* cr, const Canvas& c, double band)
{
    const double line = c.height * c.params->number("line", 0.06);
    heartPath(cr, c.width / 2, c.height / 2, c.height * band + line);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, line);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void paintBurst(cairo_t* cr, const Canvas& c, double band)
{
    const double t = c.progress();
    const double cx = c.width / 2;
    const double cy = c.height / 2;
    const double h = c.height * band;
    const double fade = 1.0 - smooth(t);
    // The heart swells and thins to nothing over the first third.
    const double core = clamp01(1.0 - t * 3.0);
    if (core > 0.0) {
        heartPath(cr, cx, cy, h * (0.6 + 0.4 * (1.0 - core)));
        cairo_set_source_rgba(cr, 1, 1, 1, core);
        cairo_fill(cr);
    }
    // A ring that widens to the canvas's edge.
    const double ring = overshoot(t * 1.2, 0.1) * c.height * 0.46;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, ring, 0, 2 * kPi);
    cairo_set_line_width(cr, c.height * 0.04 * fade + 0.5);
    cairo_set_source_rgba(cr, 1, 1, 1, fade);
    cairo_stroke(cr);
    // Eight small hearts flying outwards.
    constexpr int kShards = 8;
    const double reach = smooth(t) * c.height * 0.4;
    for (int i = 0; i < kShards; ++i) {
        const double a = 2 * kPi * i / kShards + kPi / kShards;
        heartPath(cr, cx + std::cos(a) * reach, cy + std::sin(a) * reach, h * 0.22 * (1.0 - 0.5 * t));
        cairo_set_source_rgba(cr, 1, 1, 1, fade);
        cairo_fill(cr);
    }
}

} // namespace

void paintHeart(cairo_t* cr, const Canvas& c)
{
    const std::string part = c.params->text("part", "fill");
    const double band = c.params->number("band", 0.76);
    if (part == "outline")
        paintOutline(cr, c, band);
    else if (part == "burst")
        paintBurst(cr, c, band);
    else
        paintFill(cr, c, band);
}

} // namespace art
