#include "LogoPainters.h"

#include "Manifest.h"
#include "Painters.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// In canvas heights: the baseline, the x-height, the ascender, the stroke and the gap
// between letters.
constexpr double kBase = 0.80;
constexpr double kX = 0.36;
constexpr double kAscent = 0.58;
constexpr double kStroke = 0.125;
constexpr double kGap = 0.075;
// How far a stroke falls, in canvas heights, and over how many frames.
constexpr double kDrop = 0.30;
constexpr int kFallFrames = 6;
constexpr int kSettleFrames = 6;

// The frames on which the game plays a tile drop: stroke k lands on landing[k].
constexpr std::array<int, 15> kLanding = {1, 6, 10, 14, 19, 23, 30, 34, 38, 41, 46, 50, 54, 60, 65};
// The full stop lands three times, each bounce lower than the last.
constexpr std::array<int, 3> kDotLanding = {70, 80, 90};
constexpr int kLastFrame = 99;

enum class Shape { line, arc, disc };

// One stroke of the wordmark, in canvas heights from the wordmark's left end (x) and the
// top of the canvas (y): a line from (x0, y0) to (x1, y1), an arc of radius r about (x0, y0)
// from angle a0 to a1 (radians, cairo's sense), or a disc of radius r about (x0, y0).
struct Stroke {
    Shape shape;
    double x0, y0, x1, y1, r, a0, a1;
};

Stroke line(double x0, double y0, double x1, double y1)
{
    return {Shape::line, x0, y0, x1, y1, 0, 0, 0};
}

Stroke arc(double cx, double cy, double r, double a0, double a1)
{
    return {Shape::arc, cx, cy, 0, 0, r, a0, a1};
}

Stroke disc(double cx, double cy, double r)
{
    return {Shape::disc, cx, cy, 0, 0, r, 0, 0};
}

// The letters' strokes in landing order, and the full stop's centre and radius; the width is
// the wordmark's from the first ink to the last.
struct Wordmark {
    std::array<Stroke, 15> strokes;
    Stroke dot;
    double width = 0;
};

Wordmark buildWordmark()
{
    const double half = kStroke / 2;
    const double top = kBase - kAscent;
    const double xTop = kBase - kX;
    const double hook = 0.11;  // the radius of the turned feet of t and l
    Wordmark w;
    double x = half;
    // t: stem, crossbar, foot turning right.
    const double tStem = x + 0.06;
    w.strokes[0] = line(tStem, top + half, tStem, kBase - hook - half);
    w.strokes[1] = line(tStem - 0.06, xTop, tStem + 0.15, xTop);
    w.strokes[2] = arc(tStem + hook, kBase - hook - half, hook, kPi, kPi * 0.5);
    x = tStem + hook + 0.06 + kGap + half;
    // i: stem, then its dot.
    w.strokes[3] = line(x, xTop, x, kBase - half);
    w.strokes[4] = disc(x, top + half * 1.1, kStroke * 0.62);
    x += kGap + kStroke;
    // l: stem and foot.
    w.strokes[5] = line(x, top + half, x, kBase - hook - half);
    w.strokes[6] = arc(x + hook, kBase - hook - half, hook, kPi, kPi * 0.5);
    x += hook + 0.06 + kGap + half * 0.4;
    // v: two diagonals meeting on the baseline.
    const double vHalf = 0.17;
    w.strokes[7] = line(x, xTop + half, x + vHalf, kBase - half);
    w.strokes[8] = line(x + 2 * vHalf, xTop + half, x + vHalf, kBase - half);
    x += 2 * vHalf + kGap + kStroke;
    // a: the bowl's left and right halves, then the stem on its right.
    const double bowl = (kX - kStroke) / 2;
    const double bowlX = x + bowl;
    const double bowlY = kBase - kX / 2;
    w.strokes[9] = arc(bowlX, bowlY, bowl, kPi * 0.5, kPi * 1.5);
    w.strokes[10] = arc(bowlX, bowlY, bowl, kPi * 1.5, kPi * 2.5);
    w.strokes[11] = line(bowlX + bowl, xTop + half, bowlX + bowl, kBase - half);
    x = bowlX + bowl + kGap + kStroke;
    // n: left stem, the arch, the right leg.
    const double arch = bowl;
    w.strokes[12] = line(x, xTop + half, x, kBase - half);
    w.strokes[13] = arc(x + arch, bowlY, arch, kPi, kPi * 2);
    w.strokes[14] = line(x + 2 * arch, bowlY, x + 2 * arch, kBase - half);
    x += 2 * arch + kGap + kStroke * 0.35;
    // The full stop sits on the baseline, a little heavier than the strokes.
    const double dotRadius = kStroke * 0.72;
    w.dot = disc(x + dotRadius, kBase - dotRadius, dotRadius);
    w.width = x + 2 * dotRadius;
    return w;
}

void tracePath(cairo_t* cr, const Stroke& s, double scale, double dx, double dy)
{
    const auto px = [&](double v) { return v * scale + dx; };
    const auto py = [&](double v) { return v * scale + dy; };
    cairo_new_path(cr);
    switch (s.shape) {
    case Shape::line:
        cairo_move_to(cr, px(s.x0), py(s.y0));
        cairo_line_to(cr, px(s.x1), py(s.y1));
        cairo_stroke(cr);
        break;
    case Shape::arc:
        if (s.a1 >= s.a0)
            cairo_arc(cr, px(s.x0), py(s.y0), s.r * scale, s.a0, s.a1);
        else
            cairo_arc_negative(cr, px(s.x0), py(s.y0), s.r * scale, s.a0, s.a1);
        cairo_stroke(cr);
        break;
    case Shape::disc:
        cairo_arc(cr, px(s.x0), py(s.y0), s.r * scale, 0, 2 * kPi);
        cairo_fill(cr);
        break;
    }
}

// Where a stroke that lands on `landing` is on `frame`: how far above its place (canvas
// heights) and how opaque. Falling accelerates; after landing it hops once, a little.
struct Pose {
    double lift = 0;
    double alpha = 1;
};

Pose strokePose(int frame, int landing)
{
    Pose pose;
    if (frame < landing - kFallFrames) {
        pose.alpha = 0;
    } else if (frame < landing) {
        const double t = static_cast<double>(frame - (landing - kFallFrames)) / kFallFrames;
        pose.lift = kDrop * (1 - t * t);
        pose.alpha = std::min(1.0, 0.25 + 1.5 * t);
    } else if (frame < landing + kSettleFrames) {
        const double t = static_cast<double>(frame - landing) / kSettleFrames;
        pose.lift = kDrop * 0.08 * std::sin(kPi * t);
    }
    return pose;
}

// The full stop falls to its first landing, then makes two lower hops.
Pose dotPose(int frame)
{
    Pose pose;
    const int fall = kFallFrames + 2;
    if (frame < kDotLanding[0] - fall) {
        pose.alpha = 0;
        return pose;
    }
    if (frame < kDotLanding[0]) {
        const double t = static_cast<double>(frame - (kDotLanding[0] - fall)) / fall;
        pose.lift = kDrop * 1.2 * (1 - t * t);
        pose.alpha = std::min(1.0, 0.25 + 1.5 * t);
        return pose;
    }
    const std::array<double, 2> hop = {kDrop * 0.45, kDrop * 0.18};
    for (std::size_t i = 0; i + 1 < kDotLanding.size(); ++i) {
        if (frame >= kDotLanding[i] && frame < kDotLanding[i + 1]) {
            const double t = static_cast<double>(frame - kDotLanding[i]) / (kDotLanding[i + 1] - kDotLanding[i]);
            pose.lift = hop[i] * 4 * t * (1 - t);
        }
    }
    return pose;
}

// A rounded square from (x, y), `side` wide, corners of radius r.
void roundedSquare(cairo_t* cr, double x, double y, double side, double r)
{
    cairo_new_path(cr);
    cairo_arc(cr, x + side - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + side - r, y + side - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + side - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, kPi * 1.5);
    cairo_close_path(cr);
}

} // namespace

void paintTilvanIcon(cairo_t* cr, const Canvas& c)
{
    static const Wordmark wordmark = buildWordmark();
    double tile[4];
    double letter[4];
    double dot[4];
    // The base skin's menu: its backdrop tile, its background and its accent tile.
    c.params->colour("tile", "#006992", tile);
    c.params->colour("letter", "#ffffff", letter);
    c.params->colour("dot", "#ffcb3c", dot);

    const double side = std::min(c.width, c.height);
    // The icon theme's margin: a sixteenth of the side all round, never under one pixel.
    const double margin = std::max(1.0, side / 16);
    const double body = side - 2 * margin;
    roundedSquare(cr, (c.width - body) / 2, (c.height - body) / 2, body, body * 0.22);
    cairo_set_source_rgba(cr, tile[0], tile[1], tile[2], tile[3]);
    cairo_fill(cr);

    // The letter t is the wordmark's first three strokes; its full stop follows one gap on.
    const double inkLeft = 0;
    const double inkTop = kBase - kAscent;
    const double tRight = wordmark.strokes[1].x1 + kStroke / 2;
    Stroke fullStop = wordmark.dot;
    fullStop.x0 = tRight + kGap + fullStop.r;
    const double inkRight = fullStop.x0 + fullStop.r;
    // The ink takes 58 % of the body's height, centred.
    const double scale = 0.58 * body / (kBase - inkTop);
    const double dx = (c.width - (inkRight - inkLeft) * scale) / 2 - inkLeft * scale;
    const double dy = (c.height - (kBase - inkTop) * scale) / 2 - inkTop * scale;
    cairo_set_line_width(cr, kStroke * scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, letter[0], letter[1], letter[2], letter[3]);
    for (std::size_t k = 0; k < 3; ++k)
        tracePath(cr, wordmark.strokes[k], scale, dx, dy);
    cairo_set_source_rgba(cr, dot[0], dot[1], dot[2], dot[3]);
    tracePath(cr, fullStop, scale, dx, dy);
}

void paintTilvanLogo(cairo_t* cr, const Canvas& c)
{
    static const Wordmark wordmark = buildWordmark();
    const bool series = c.count > 1;
    const int frame = series ? static_cast<int>(c.params->number("first", 0)) + c.index : kLastFrame;
    const std::string part = c.params->text("part", "word");

    const double scale = c.height;
    const double dx = (c.width - wordmark.width * scale) / 2;
    cairo_set_line_width(cr, kStroke * scale);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (part == "dot") {
        const Pose pose = dotPose(frame);
        cairo_set_source_rgba(cr, 1, 1, 1, pose.alpha);
        tracePath(cr, wordmark.dot, scale, dx, -pose.lift * scale);
        return;
    }
    for (std::size_t k = 0; k < wordmark.strokes.size(); ++k) {
        const Pose pose = strokePose(frame, kLanding[k]);
        if (pose.alpha <= 0)
            continue;
        cairo_set_source_rgba(cr, 1, 1, 1, pose.alpha);
        tracePath(cr, wordmark.strokes[k], scale, dx, -pose.lift * scale);
    }
}

} // namespace art
