// Tile art whose layers must register exactly: one figure function per name, drawn filled,
// stroked, dashed or as a backing from the same path.
#include "TilePainters.h"

#include "GlyphOutlines.h"
#include "Manifest.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace art {

namespace {

// A closed curve r(angle) about (cx, cy); angle 0 points up, y grows downwards.
void polarPath(cairo_t* cr, double cx, double cy, double r, double sx, double sy,
               const std::function<double(double)>& radius)
{
    // The last step lands on the first again, so radius must give the same value at 0 and at a
    // full turn, or the outline closes with a jump.
    constexpr int kSteps = 240;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = 2.0 * kPi * i / kSteps;
        const double k = r * radius(a);
        const double x = cx + sx * k * std::sin(a);
        // sin for x and minus cos for y start the curve at the top and take it clockwise on
        // screen, the same way round as ellipse and box. Under cairo's default winding rule, parts
        // that overlap and run the same way fill as one.
        const double y = cy - sy * k * std::cos(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    // The scale is undone before anyone strokes the path, so an outline keeps an even thickness
    // round a flat ellipse.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path the arc would be joined by a line to the point where the previous
    // part ended.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void box(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_new_sub_path(cr);
    cairo_rectangle(cr, x, y, w, h);
}

using FigurePath = std::function<void(cairo_t*, double cx, double cy, double r)>;

FigurePath shapeFigure(Shape shape)
{
    // The shape is captured by value because the function lives on in the table after this call
    // returns.
    return [shape](cairo_t* cr, double cx, double cy, double r) { shapePath(cr, shape, cx, cy, r); };
}

void pumpkin(cairo_t* cr, double cx, double cy, double r)
{
    // The absolute value of cos(3a) peaks six times a turn, which gives six ribs between 0.86 and
    // 1 of the radius.
    polarPath(cr, cx, cy + r * 0.08, r * 0.88, 1.15, 0.9,
              [](double a) { return 0.86 + 0.14 * std::fabs(std::cos(3.0 * a)); });
    box(cr, cx - r * 0.08, cy - r * 0.95, r * 0.16, r * 0.3);
}

void hat(cairo_t* cr, double cx, double cy, double r)
{
    // The cone's base at 0.45 r lies inside the brim, which spans 0.28 r to 0.72 r, so no gap
    // shows between them.
    cairo_move_to(cr, cx - r * 0.5, cy + r * 0.45);
    cairo_line_to(cr, cx + r * 0.1, cy - r * 0.95);
    cairo_line_to(cr, cx + r * 0.5, cy + r * 0.45);
    cairo_close_path(cr);
    ellipse(cr, cx, cy + r * 0.5, r * 0.95, r * 0.22);
}

void spider(cairo_t* cr, double cx, double cy, double r)
{
    ellipse(cr, cx, cy + r * 0.15, r * 0.42, r * 0.5);
    ellipse(cr, cx, cy - r * 0.45, r * 0.26, r * 0.24);
    for (int side : {-1, 1})
        for (int leg = 0; leg < 4; ++leg) {
            // The legs fan out: the first ends 0.25 r above its root, the last 0.11 r below.
            const double y = cy - r * 0.2 + leg * r * 0.24;
            cairo_move_to(cr, cx, y);
            cairo_line_to(cr, cx + side * r * 0.95, y - r * 0.25 + leg * r * 0.12);
            cairo_line_to(cr, cx + side * r * 0.95, y - r * 0.13 + leg * r * 0.12);
            cairo_line_to(cr, cx, y + r * 0.1);
            cairo_close_path(cr);
        }
}

void eye(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx - r, cy);
    cairo_curve_to(cr, cx - r * 0.4, cy - r * 0.75, cx + r * 0.4, cy - r * 0.75, cx + r, cy);
    cairo_curve_to(cr, cx + r * 0.4, cy + r * 0.75, cx - r * 0.4, cy + r * 0.75, cx - r, cy);
    cairo_close_path(cr);
    // The pupil is a hole: drawn the other way round.
    cairo_new_sub_path(cr);
    // The lids run clockwise, so this opposite circle brings the winding count to zero inside the
    // pupil. An ordinary cairo_arc here would fill it in.
    cairo_arc_negative(cr, cx, cy, r * 0.28, 2 * kPi, 0);
    cairo_close_path(cr);
}

void ghost(cairo_t* cr, double cx, double cy, double r)
{
    const double w = r * 0.72;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - r * 0.25, w, kPi, 2 * kPi);
    cairo_line_to(cr, cx + w, cy + r * 0.85);
    // Four scallops, each w / 2 wide, lead from the right side back to the left one, 2w in all.
    // Changing their number means changing their width as well.
    for (int wave = 0; wave < 4; ++wave) {
        const double x0 = cx + w - wave * w / 2;
        cairo_curve_to(cr, x0 - w * 0.15, cy + r * 0.6, x0 - w * 0.35, cy + r * 0.6, x0 - w / 2, cy + r * 0.85);
    }
    cairo_close_path(cr);
}

void maple(cairo_t* cr, double cx, double cy, double r)
{
    // cos(2.5a) changes sign over a full turn, and the absolute value makes the ends meet. It
    // gives five points, one of them at the top, and the cube narrows them: at 36 degrees the
    // radius is down to 0.45, at 72 it is back to 1.
    polarPath(cr, cx, cy - r * 0.05, r * 0.95, 1.0, 1.0, [](double a) {
        const double spike = std::fabs(std::cos(2.5 * a));
        return 0.45 + 0.55 * spike * spike * spike;
    });
    // The stem starts inside the notch between the two lowest points, whose floor is about 0.38 r
    // below the centre.
    box(cr, cx - r * 0.05, cy + r * 0.3, r * 0.1, r * 0.65);
}

void oak(cairo_t* cr, double cx, double cy, double r)
{
    // Seven shallow lobes, squeezed to 0.62 of their width. One points straight down to 0.85 r,
    // and the stem shows below it as far as 0.98 r.
    polarPath(cr, cx, cy - r * 0.05, r * 0.9, 0.62, 1.0, [](double a) { return 0.8 + 0.2 * std::fabs(std::sin(3.5 * a)); });
    box(cr, cx - r * 0.05, cy + r * 0.6, r * 0.1, r * 0.38);
}

void dogwood(cairo_t* cr, double cx, double cy, double r)
{
    // Four petals; the added eighth of a turn inside the cosine tilts the flower by 22.5 degrees.
    polarPath(cr, cx, cy, r * 0.95, 1.0, 1.0, [](double a) { return 0.35 + 0.65 * std::fabs(std::cos(2.0 * a + kPi / 4)); });
}

void tulip(cairo_t* cr, double cx, double cy, double r)
{
    cairo_move_to(cr, cx - r * 0.6, cy - r * 0.7);
    cairo_line_to(cr, cx - r * 0.3, cy - r * 0.35);
    cairo_line_to(cr, cx, cy - r * 0.8);
    cairo_line_to(cr, cx + r * 0.3, cy - r * 0.35);
    cairo_line_to(cr, cx + r * 0.6, cy - r * 0.7);
    cairo_curve_to(cr, cx + r * 0.7, cy, cx + r * 0.4, cy + r * 0.3, cx, cy + r * 0.3);
    cairo_curve_to(cr, cx - r * 0.4, cy + r * 0.3, cx - r * 0.7, cy, cx - r * 0.6, cy - r * 0.7);
    cairo_close_path(cr);
    // The stem begins 0.02 r above the bottom of the cup so that the two join.
    box(cr, cx - r * 0.06, cy + r * 0.28, r * 0.12, r * 0.7);
}

void mushroom(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.9, kPi, 2 * kPi);
    cairo_close_path(cr);
    // The stalk overlaps the flat underside of the cap slightly, for the same reason.
    roundedRect(cr, cx - r * 0.28, cy - r * 0.02, r * 0.56, r * 0.9, r * 0.12);
}

void acorn(cairo_t* cr, double cx, double cy, double r)
{
    ellipse(cr, cx, cy + r * 0.2, r * 0.5, r * 0.68);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - r * 0.2, r * 0.62, kPi, 2 * kPi);
    cairo_close_path(cr);
    box(cr, cx - r * 0.05, cy - r * 0.95, r * 0.1, r * 0.2);
}

const std::map<std::string, FigurePath>& figures()
{
    // Built on the first call and kept for the rest of the run, so iterators into it stay valid.
    // Both the tile figures and the collect box icons look their names up here, so a new entry
    // serves both.
    static const std::map<std::string, FigurePath> table = {
        {"square", shapeFigure(Shape::Square)}, {"triangle", shapeFigure(Shape::Triangle)},
        {"circle", shapeFigure(Shape::Circle)}, {"hexagon", shapeFigure(Shape::Hexagon)},
        {"star", shapeFigure(Shape::Star)},     {"cross", shapeFigure(Shape::Cross)},
        {"pumpkin", pumpkin},                   {"hat", hat},
        {"spider", spider},                     {"eye", eye},
        {"ghost", ghost},                       {"maple", maple},
        {"oak", oak},                           {"dogwood", dogwood},
        {"tulip", tulip},                       {"mushroom", mushroom},
        {"acorn", acorn},
    };
    return table;
}

void strokeWhite(cairo_t* cr, double width)
{
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Stroking uses up the path and takes whatever dash pattern the caller has set.
    cairo_stroke(cr);
}

} // namespace

void paintTileFigure(cairo_t* cr, const Canvas& c)
{
    const auto found = figures().find(c.params->text("figure", "square"));
    // An unknown figure name leaves the canvas as it was.
    if (found == figures().end())
        return;
    const std::string style = c.params->text("style", "fill");
    const double side = std::min(c.width, c.height);
    const double r = side * c.params->number("radius", 0.3);
    const double line = side * 0.035;
    double cx = c.width / 2;
    double cy = c.height / 2;
    if (style == "shadow") {
        cx += r * 0.1;
        cy += r * 0.1;
    }
    // The path is built once, before the style is looked at, so layers given the same radius line
    // up. The backing grows about the same centre.
    found->second(cr, cx, cy, style == "backing" ? r * 1.18 : r);
    if (style == "outline") {
        strokeWhite(cr, line);
    } else if (style == "dashed") {
        const double dash[] = {line * 2.2, line * 1.4};
        cairo_set_dash(cr, dash, 2, 0);
        strokeWhite(cr, line);
    } else if (style == "blocked") {
        cairo_set_source_rgba(cr, 0.6, 0.6, 0.6, 1);
        // The path is needed twice, to fill and then to clip. cairo_clip uses it up, so the
        // stripes start from an empty path and show only inside the figure.
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        cairo_set_line_width(cr, line * 0.8);
        // Each stripe leans right by the canvas height, so the first has to start that far left of
        // the edge for the top left corner to be covered.
        for (double x = -c.height; x < c.width; x += line * 3) {
            cairo_move_to(cr, x, c.height);
            cairo_line_to(cr, x + c.height, 0);
        }
        cairo_stroke(cr);
    } else {
        // Fill, backing and any unrecognised style end up here as plain white.
        const double grey = style == "shadow" ? 0.5 : 1.0;
        cairo_set_source_rgba(cr, grey, grey, grey, 1);
        cairo_fill(cr);
    }
}

void paintTileFace(cairo_t* cr, const Canvas& c)
{
    const std::string style = c.params->text("style", "rounded");
    // A share of the width, taken off all four sides, so the margin is even on a canvas that is
    // not square.
    const double inset = c.width * c.params->number("inset", 0.0);
    const double w = c.width - 2 * inset;
    const double h = c.height - 2 * inset;
    const double corner = style == "full" || style == "full-outline" ? 0.0 : w * 0.12;
    const double line = c.width * 0.03;
    if (style == "outline" || style == "full-outline") {
        // A stroke spreads half its width to each side, so the rectangle is pulled in by that much
        // and the outer edge falls on the inset. At width 200 with no inset the line is 6 and the
        // rectangle runs from 3 to 197.
        roundedRect(cr, inset + line / 2, inset + line / 2, w - line, h - line, std::max(corner, 0.01));
        strokeWhite(cr, line);
        return;
    }
    if (style == "cracks") {
        cairo_move_to(cr, c.width * 0.18, c.height * 0.22);
        cairo_line_to(cr, c.width * 0.42, c.height * 0.4);
        cairo_line_to(cr, c.width * 0.36, c.height * 0.62);
        cairo_line_to(cr, c.width * 0.6, c.height * 0.8);
        // The branch starts from the main crack's second point; the two must be moved together.
        cairo_move_to(cr, c.width * 0.42, c.height * 0.4);
        cairo_line_to(cr, c.width * 0.7, c.height * 0.3);
        cairo_line_to(cr, c.width * 0.84, c.height * 0.46);
        strokeWhite(cr, line * 1.4);
        return;
    }
    roundedRect(cr, inset, inset, w, h, std::max(corner, 0.01));
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (style == "cracked") {
        // The path is kept for the clip, which holds the darker lower 45 percent inside the
        // rounded corners. The fill at the end then paints that band instead of the whole face.
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
        box(cr, inset, inset + h * 0.55, w, h * 0.45);
    }
    cairo_fill(cr);
}

void paintTileMark(cairo_t* cr, const Canvas& c)
{
    const std::string style = c.params->text("style", "dots");
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (style == "dots") {
        const int per = 5;
        // One step more than there are dots leaves a full step of margin: at width 120 they stand
        // at 20, 40, 60, 80 and 100.
        const double step = c.width / (per + 1);
        for (int row = 1; row <= per; ++row)
            for (int col = 1; col <= per; ++col) {
                cairo_new_sub_path(cr);
                // Rows stretch with the canvas height while the radius does not, so the dots stay
                // round.
                cairo_arc(cr, col * step, row * step * c.height / c.width, step * 0.16, 0, 2 * kPi);
            }
        cairo_fill(cr);
        return;
    }
    const int bars = static_cast<int>(c.params->number("bars", 2));
    const bool vertical = style == "vertical";
    const double across = vertical ? c.width : c.height;
    const double along = vertical ? c.height : c.width;
    const double thick = across * 0.06;
    for (int i = 0; i < bars; ++i) {
        // Centres the group whatever the count. With two bars across 200 pixels, thick is 12 and
        // the spacing 30, so they start at 79 and 109. Zero bars draw nothing.
        const double at = across / 2 + (i - (bars - 1) / 2.0) * thick * 2.5 - thick / 2;
        if (vertical)
            roundedRect(cr, at, along * 0.1, thick, along * 0.8, thick / 2);
        else
            roundedRect(cr, along * 0.1, at, along * 0.8, thick, thick / 2);
    }
    cairo_fill(cr);
}

void paintTileDigit(cairo_t* cr, const Canvas& c)
{
    if (c.lettering == nullptr)
        return;
    const std::string text = c.params->text("text", "0");
    // A digit tinted with its own tile's colour must come out darker than the face it sits on.
    const double tone = c.params->number("tone", 1.0);
    const double size = c.height * 0.95;
    const double width = c.lettering->textWidth(text, size);
    // The size comes from the height alone and is not reduced for long text, which would run over
    // both sides equally.
    c.lettering->appendText(cr, text, (c.width - width) / 2, c.height * 0.86, size);
    cairo_set_source_rgba(cr, tone, tone, tone, 1);
    cairo_fill(cr);
}

void paintTearLine(cairo_t* cr, const Canvas& c)
{
    const double teeth = c.params->number("teeth", 12);
    const double step = c.height / teeth;
    cairo_move_to(cr, c.width * 0.5, 0);
    // Each tooth goes out to one side and back to the middle, left first. With 12 teeth at height
    // 240 the first tip is at y = 10 and the return at y = 20. The count should be whole, as a
    // fraction adds a tooth that runs past the bottom.
    for (int i = 0; i < teeth; ++i) {
        cairo_line_to(cr, c.width * (i % 2 == 0 ? 0.15 : 0.85), step * (i + 0.5));
        cairo_line_to(cr, c.width * 0.5, step * (i + 1));
    }
    strokeWhite(cr, c.width * 0.18);
}

void paintCollectBox(cairo_t* cr, const Canvas& c)
{
    // The icon alone: the board lays it over a background and under a frame of its own.
    const std::string icon = c.params->text("icon", "square");
    const double side = std::min(c.width, c.height);
    const double cx = c.width / 2;
    const double cy = c.height / 2;
    const double r = side * 0.3;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    const auto figure = figures().find(icon);
    // Figure names come first; only other words reach the drawn symbols below, where anything
    // unrecognised becomes a plus.
    if (figure != figures().end()) {
        figure->second(cr, cx, cy, r);
        cairo_fill(cr);
        return;
    }
    const bool all = icon == "add-all" || icon == "destroy-all";
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (icon == "destroy" || icon == "destroy-all")
        cairo_rotate(cr, kPi / 4);
    // A prefix test: every name beginning with swap gets the arrow pair, and only swap-vertical
    // turns it upright.
    if (icon.rfind("swap", 0) == 0) {
        if (icon == "swap-vertical")
            cairo_rotate(cr, kPi / 2);
        // The second arrow is the first turned by half a circle: one points right above the
        // middle, the other left below it.
        for (int side2 : {-1, 1}) {
            cairo_move_to(cr, side2 * r, -r * 0.35 * side2);
            cairo_line_to(cr, side2 * r * 0.45, -r * 0.75 * side2);
            cairo_line_to(cr, side2 * r * 0.45, r * 0.05 * side2);
            cairo_close_path(cr);
            box(cr, side2 > 0 ? -r * 0.8 : -r * 0.45, -r * 0.45 * side2 - r * 0.1, r * 1.25, r * 0.2);
        }
    } else {
        // The plus, which the 45-degree turn above makes into the destroy cross. Both bars run the
        // same way round, so their crossing stays filled.
        box(cr, -r, -r * 0.18, 2 * r, r * 0.36);
        box(cr, -r * 0.18, -r, r * 0.36, 2 * r);
    }
    cairo_fill(cr);
    // Back to canvas coordinates, which the ring's centre below is given in.
    cairo_restore(cr);
    if (all) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 1.3, 0, 2 * kPi);
        strokeWhite(cr, side * 0.04);
    }
}

void paintCollectBoxPart(cairo_t* cr, const Canvas& c)
{
    const std::string part = c.params->text("part", "fill");
    const double side = std::min(c.width, c.height);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    if (part == "square") {
        cairo_rectangle(cr, 0, 0, c.width, c.height);
        cairo_fill(cr);
        return;
    }
    if (part == "arrow") {
        // Pointing right from the middle; the board turns it.
        const double cy = c.height / 2;
        const double r = side * 0.3;
        box(cr, c.width / 2 - r, cy - r * 0.16, r * 1.2, r * 0.32);
        cairo_move_to(cr, c.width / 2 + r, cy);
        cairo_line_to(cr, c.width / 2 + r * 0.15, cy - r * 0.6);
        cairo_line_to(cr, c.width / 2 + r * 0.15, cy + r * 0.6);
        cairo_close_path(cr);
        cairo_fill(cr);
        return;
    }
    roundedRect(cr, side * 0.04, side * 0.04, side * 0.92, side * 0.92, side * 0.16);
    if (part == "frame") {
        const double ring = side * 0.08;
        cairo_new_sub_path(cr);
        // The inner corner radius is smaller by the ring's width, which keeps the frame even round
        // the corners. At side 100 the radii are 16 and 8 and the ring is 8.
        roundedRect(cr, side * 0.04 + ring, side * 0.04 + ring, side * 0.92 - 2 * ring, side * 0.92 - 2 * ring,
            side * 0.16 - ring);
        // Even-odd counts the inner rectangle as a second crossing and leaves it empty; the
        // default rule would fill it if both run the same way round.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    cairo_fill(cr);
}

} // namespace art
