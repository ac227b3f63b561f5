/*
 * Builds outlines in a cairo context's current path and leaves the stroke or fill to the caller.
 * shapePath takes its proportions from r and goes through polygon or roundedRect where one fits.
 * With y down, angles grow clockwise from the right, so -kPi / 2 points up.
 */
#include "ShapePaths.h"

#include <cairo.h>

#include <cmath>

namespace art {

void polygon(cairo_t* cr, double cx, double cy, double r, int sides, double turn)
{
    for (int i = 0; i < sides; ++i) {
        const double a = turn + 2.0 * kPi * i / sides;
        const double x = cx + r * std::cos(a);
        const double y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new subpath, the first arc would be joined by a line to any current point already
    // there. The later arcs rely on that joining line for the straight edges.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void shapePath(cairo_t* cr, Shape shape, double cx, double cy, double r)
{
    switch (shape) {
    case Shape::Square: roundedRect(cr, cx - r * 0.8, cy - r * 0.8, r * 1.6, r * 1.6, r * 0.18); break;
    // Lowered to sit nearer the middle: at r = 100 it spans 88 above cy to 62 below, not 100 and
    // 50.
    case Shape::Triangle: polygon(cr, cx, cy + r * 0.12, r, 3, -kPi / 2); break;
    case Shape::Circle: cairo_new_sub_path(cr); cairo_arc(cr, cx, cy, r * 0.88, 0, 2 * kPi); break;
    case Shape::Hexagon: polygon(cr, cx, cy, r * 0.95, 6, 0); break;
    case Shape::Star:
        for (int i = 0; i < 10; ++i) {
            const double a = -kPi / 2 + kPi * i / 5;
            // Tips at r alternate with notches at 0.45r, 36 degrees apart, from the tip at the
            // top.
            const double rr = i % 2 == 0 ? r : r * 0.45;
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        break;
    case Shape::Cross: {
        // At r = 100 the arms are 60 wide and reach 85 out, so their corners lie about 90 from the
        // centre.
        const double a = r * 0.3;
        const double b = r * 0.85;
        cairo_move_to(cr, cx - a, cy - b);
        cairo_line_to(cr, cx + a, cy - b);
        cairo_line_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx + b, cy - a);
        cairo_line_to(cr, cx + b, cy + a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_line_to(cr, cx + a, cy + b);
        cairo_line_to(cr, cx - a, cy + b);
        cairo_line_to(cr, cx - a, cy + a);
        cairo_line_to(cr, cx - b, cy + a);
        cairo_line_to(cr, cx - b, cy - a);
        cairo_line_to(cr, cx - a, cy - a);
        cairo_close_path(cr);
        break;
    }
    }
}

} // namespace art
