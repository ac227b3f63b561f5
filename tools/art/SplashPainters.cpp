/*
 * Paints the still pictures of a splash screen and a waiting spinner, one per call, keeping
 * nothing between calls. For the splash, the frame number becomes a time from 0 to 1, and the mark
 * and the letters each cut that time into overlapping stages, so a frame can be drawn without the
 * one before it. Sizes are shares of the canvas. Eyes are cut out inside a cairo group, so that
 * clearing touches the group and not what already lies on the canvas.
 */
#include "SplashPainters.h"

#include "GlyphOutlines.h"
#include "Manifest.h"
#include "PaintMath.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

namespace {

constexpr int kLogoFrames = 112;
constexpr int kBlinkFrames = 12;
constexpr const char* kName = "KELVOR";

// Where a stage of the animation stands at time t (0..1 over the logo frames).
double stage(double t, double from, double to)
{
    // from must be below to, as their difference is the divisor. The tile's stage runs from 0.3 to
    // 0.62, so at t = 0.46 it stands at 0.16 / 0.32 = 0.5.
    return clamp01((t - from) / (to - from));
}

int frameNumber(const Canvas& c)
{
    return static_cast<int>(c.params->number("first", 0)) + c.index;
}

struct MarkGeometry {
    double cx, cy, ring, ringWidth, tile, eyeX, eyeY, eyeRadius;
};

MarkGeometry markGeometry(const Canvas& c)
{
    // Sizes follow the height alone; the width only centres the mark.
    MarkGeometry g{};
    g.cx = c.width / 2.0;
    g.cy = c.height * 0.37;
    g.ring = c.height * 0.27;
    g.ringWidth = g.ring * 0.13;
    g.tile = g.ring * 1.05;
    g.eyeX = g.cx + g.tile * 0.16;
    g.eyeY = g.cy - g.tile * 0.08;
    g.eyeRadius = g.tile * 0.13;
    return g;
}

// The mark at animation time t; openness is how far the eye is open (0 shut .. 1 open).
void drawMark(cairo_t* cr, const Canvas& c, double t, double openness)
{
    const MarkGeometry g = markGeometry(c);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);

    const double sweep = smooth(stage(t, 0.0, 0.42));
    // With round caps even an arc of no length would leave a dot at the top, so nothing is stroked
    // before the sweep begins.
    if (sweep > 0.0) {
        cairo_set_line_width(cr, g.ringWidth);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_new_path(cr);
        cairo_arc(cr, g.cx, g.cy, g.ring, -kPi / 2, -kPi / 2 + sweep * 2 * kPi);
        cairo_stroke(cr);
    }

    const double pop = stage(t, 0.3, 0.62);
    if (pop <= 0.0)
        return;
    // The group starts out clear and holds only the tile, so cutting the eye leaves the ring
    // alone. Popping it also restores the normal operator for the paint that follows.
    cairo_push_group(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_save(cr);
    cairo_translate(cr, g.cx, g.cy);
    cairo_rotate(cr, (1.0 - smooth(pop)) * kPi / 4);
    cairo_scale(cr, overshoot(pop, 1.6), overshoot(pop, 1.6));
    roundedRect(cr, -g.tile / 2, -g.tile / 2, g.tile, g.tile, g.tile * 0.22);
    cairo_fill(cr);
    cairo_restore(cr);
    // The eye is a hole in the tile: it opens once the tile has landed.
    const double eye = smooth(stage(t, 0.62, 0.85)) * openness;
    if (eye > 0.0) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_save(cr);
        cairo_translate(cr, g.eyeX, g.eyeY);
        // Only the height shrinks, and not below 0.08, so a barely open eye is still a slit.
        cairo_scale(cr, 1.0, std::max(eye, 0.08));
        cairo_arc(cr, 0, 0, g.eyeRadius, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

void drawLettering(cairo_t* cr, const Canvas& c, double t)
{
    if (c.lettering == nullptr)
        return;
    const double size = c.height * 0.2;
    const std::string name = kName;
    const double spacing = size * 0.06;
    double total = 0.0;
    for (char letter : name)
        total += c.lettering->textWidth(std::string(1, letter), size) + spacing;
    total -= spacing;
    double x = (c.width - total) / 2.0;
    const double baseline = c.height * 0.9;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const std::string letter(1, name[i]);
        // Letters start 0.07 apart and take 0.22 each: the sixth runs from 0.69 to 0.91. A seventh
        // would end at 0.98, but an eighth at 1.05 and so would not finish by the last frame.
        const double start = 0.34 + 0.07 * static_cast<double>(i);
        const double rise = smooth(stage(t, start, start + 0.22));
        if (rise > 0.0) {
            cairo_set_source_rgba(cr, 1, 1, 1, rise);
            cairo_new_path(cr);
            c.lettering->appendText(cr, letter, x, baseline + (1.0 - rise) * size * 0.35, size);
            cairo_fill(cr);
        }
        // Letters still unseen take their room too, so each one rises at its final x.
        x += c.lettering->textWidth(letter, size) + spacing;
    }
}

} // namespace

void paintMakerMark(cairo_t* cr, const Canvas& c)
{
    const std::string part = c.params->text("part", "logo");
    const int frame = frameNumber(c);
    // Dividing by 111 puts the last logo frame exactly at 1; later frames stay there.
    const double t = static_cast<double>(std::min(frame, kLogoFrames - 1)) / (kLogoFrames - 1);
    if (part == "text") {
        drawLettering(cr, c, t);
        return;
    }
    if (part == "blink") {
        // Shut at the middle of the blink, open at both ends.
        const double middle = (kBlinkFrames - 1) / 2.0;
        const double k = static_cast<double>(frame - kLogoFrames);
        // Frame 112 gives 5.5 / 5.5 = 1, frames 117 and 118 give 0.5 / 5.5 = 0.09, and frame 123
        // gives 1 again. The series has to start at 112, since earlier frames would push openness
        // above 1.
        drawMark(cr, c, 1.0, std::fabs(k - middle) / middle);
        return;
    }
    drawMark(cr, c, t, 1.0);
}

void paintAudioCredit(cairo_t* cr, const Canvas& c)
{
    const double ink = 0.12;
    cairo_set_source_rgba(cr, ink, ink, ink, 1);
    const double barWidth = c.height * 0.09;
    const double gap = barWidth * 0.7;
    const double levels[] = {0.35, 0.7, 1.0, 0.55, 0.8};
    const double bottom = c.height * 0.78;
    const double tallest = c.height * 0.56;
    double x = c.width * 0.06;
    for (double level : levels) {
        const double height = tallest * level;
        cairo_rectangle(cr, x, bottom - height, barWidth, height);
        x += barWidth + gap;
    }
    cairo_fill(cr);
    if (c.lettering == nullptr)
        return;
    const double size = c.height * 0.36;
    cairo_new_path(cr);
    // x already stands one gap past the last bar, so the text begins two gaps after it, on the
    // bars' own bottom line.
    c.lettering->appendText(cr, "TILVAN AUDIO", x + gap, bottom, size);
    cairo_fill(cr);
}

void paintLoadingSnake(cairo_t* cr, const Canvas& c)
{
    const double side = std::min(c.width, c.height);
    const double cx = c.width / 2.0;
    const double cy = c.height / 2.0;
    const double radius = side * 0.36;
    const double body = side * 0.11;
    // One group, so the eye is cut through the body under the head as well.
    cairo_push_group(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // From the tail (thin) round to the head (full width), 300 degrees of the ring.
    constexpr int kSteps = 60;
    // The body starts at -60 degrees and runs clockwise to 240, which leaves a 60-degree gap
    // centred on the top.
    const double start = -kPi / 2 + kPi / 6;
    const double span = 2 * kPi * 300.0 / 360.0;
    for (int i = 0; i < kSteps; ++i) {
        const double a0 = start + span * i / kSteps;
        const double a1 = start + span * (i + 1) / kSteps;
        // A cairo stroke has one width, so the taper is made of 60 short arcs, from 0.2625 of the
        // body width to all of it. Their round caps hide the joints.
        cairo_set_line_width(cr, body * (0.25 + 0.75 * static_cast<double>(i + 1) / kSteps));
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, radius, a0, a1);
        cairo_stroke(cr);
    }
    const double head = start + span;
    const double hx = cx + radius * std::cos(head);
    const double hy = cy + radius * std::sin(head);
    cairo_new_path(cr);
    cairo_arc(cr, hx, hy, body * 0.85, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    // Adding a quarter turn to the head's angle gives the direction of travel, so the eye sits
    // forward of the head's middle.
    cairo_arc(cr, hx + body * 0.25 * std::cos(head + kPi / 2), hy + body * 0.25 * std::sin(head + kPi / 2),
              body * 0.16, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

} // namespace art
