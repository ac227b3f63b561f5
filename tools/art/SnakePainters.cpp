#include "SnakePainters.h"

#include "SnakeDrawing.h"

#include "Manifest.h"
#include "PaintMath.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace art {

namespace {

// Where the line meets both canvases, as a share of the width; the line's radius and the
// tail's place in body widths and heights. The game draws its line with the same numbers.
constexpr double kHangX = 0.638;
constexpr double kLineRadius = 0.067;
constexpr double kTailLeft = 0.306;
constexpr double kTailDown = 0.5933333;

// Tints multiply: white takes the snake's colour, the greys come out darker, the near-black
// of eyes and mouth stays dark whatever the colour.
constexpr double kShade = 0.80;
constexpr double kMarking = 0.86;
constexpr double kDark = 0.13;
constexpr double kTongue = 0.58;

double unit(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

void grey(cairo_t* cr, double level)
{
    cairo_set_source_rgba(cr, level, level, level, 1.0);
}

int frameNumber(const Canvas& c)
{
    return static_cast<int>(c.params->number("first", 0)) + c.index;
}

// --- Head -----------------------------------------------------------------------------------

// The head's outline: an egg a little fuller above the mouth line, its jaw lower as the
// mouth opens.
void headPath(cairo_t* cr, double cx, double cy, double rx, double top, double bottom)
{
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, top);
    cairo_arc(cr, 0, 0, 1, kPi, 2 * kPi);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, bottom);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    cairo_close_path(cr);
}

void drawEye(cairo_t* cr, double x, double y, double u, const HeadPose& pose)
{
    if (pose.happy) {
        cairo_new_path(cr);
        cairo_arc(cr, x, y + 7 * u, 14 * u, kPi + 0.45, 2 * kPi - 0.45);
        cairo_set_line_width(cr, 6.5 * u);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        grey(cr, kDark);
        cairo_stroke(cr);
        return;
    }
    const double open = std::max(0.1, pose.eyes);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 17 * u, 22 * u * open);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    grey(cr, kDark);
    cairo_fill(cr);
    if (open > 0.5) {
        cairo_arc(cr, x - 5 * u, y - 8 * u * open, 6 * u, 0, 2 * kPi);
        grey(cr, 1.0);
        cairo_fill(cr);
        cairo_arc(cr, x + 6 * u, y + 9 * u * open, 2.5 * u, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

// A smile when closed; open, a dark mouth under the same smile line with the tongue showing.
void drawMouth(cairo_t* cr, double x, double y, double u, double open)
{
    const double half = (30 + 4 * open) * u;
    const double dip = 9 * u;
    auto smile = [&] {
        cairo_move_to(cr, x - half, y);
        cairo_curve_to(cr, x - half * 0.4, y + dip, x + half * 0.4, y + dip, x + half, y);
    };
    cairo_new_path(cr);
    if (open < 0.04) {
        smile();
        cairo_set_line_width(cr, 6 * u);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        grey(cr, kDark);
        cairo_stroke(cr);
        return;
    }
    const double depth = dip + (6 + 40 * open) * u;
    smile();
    cairo_curve_to(cr, x + half * 0.9, y + depth * 0.9, x + half * 0.45, y + depth, x, y + depth);
    cairo_curve_to(cr, x - half * 0.45, y + depth, x - half * 0.9, y + depth * 0.9, x - half, y);
    cairo_close_path(cr);
    grey(cr, kDark);
    cairo_set_line_width(cr, 5 * u);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_fill_preserve(cr);
    cairo_stroke_preserve(cr);
    if (open > 0.3) {
        cairo_save(cr);
        cairo_clip(cr);
        const double t = unit((open - 0.3) / 0.7);
        cairo_save(cr);
        cairo_translate(cr, x + 3 * u, y + depth);
        cairo_scale(cr, (14 + 6 * t) * u, (6 + 10 * t) * u);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        grey(cr, kTongue);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_path(cr);
}

} // namespace

void drawSnakeFace(cairo_t* cr, double cx, double cy, double u, const HeadPose& pose)
{
    const double rx = 100 * u * pose.size * pose.stretchX;
    const double top = 86 * u * pose.size * pose.stretchY;
    const double bottom = (86 + 14 * pose.mouth) * u * pose.size * pose.stretchY;
    const double scaled = u * pose.size;
    headPath(cr, cx, cy, rx, top, bottom);
    grey(cr, kShade);
    cairo_fill(cr);
    headPath(cr, cx - 4 * scaled, cy - 8 * scaled, rx * 0.95, top * 0.95, bottom * 0.93);
    grey(cr, 1.0);
    cairo_fill(cr);
    // A row of markings over the crown, as the body wears them.
    for (int i = -1; i <= 1; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx + i * 26 * scaled * pose.stretchX, cy - top * 0.72 + std::abs(i) * 8 * scaled);
        cairo_scale(cr, 9 * scaled, 6 * scaled);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr);
        grey(cr, kMarking);
        cairo_fill(cr);
    }

    const double eyeY = cy - 16 * scaled * pose.stretchY;
    drawEye(cr, cx - 40 * scaled * pose.stretchX, eyeY, scaled, pose);
    drawEye(cr, cx + 40 * scaled * pose.stretchX, eyeY, scaled, pose);
    for (int side : {-1, 1}) {
        cairo_arc(cr, cx + side * 11 * scaled, cy + 16 * scaled * pose.stretchY, 3.5 * scaled, 0, 2 * kPi);
        grey(cr, 0.45);
        cairo_fill(cr);
    }
    drawMouth(cr, cx, cy + 38 * scaled * pose.stretchY, scaled, pose.mouth);
}

namespace {

void drawHead(cairo_t* cr, const Canvas& c, const HeadPose& pose)
{
    const double u = c.height / 320.0;  // the drawing's pixel unit
    const double hangX = c.width * kHangX;
    const double neck = c.params->number("body", c.width * 1.5) * kLineRadius;
    const double cy = (40 + 150 * pose.drop) * u - pose.lift * u;

    // The neck runs flat from the edge, as the line it continues does.
    cairo_rectangle(cr, hangX - neck, -1, 2 * neck, cy + 1);
    grey(cr, 1.0);
    cairo_fill(cr);
    if (pose.size <= 0.0)
        return;
    drawSnakeFace(cr, hangX, cy, u, pose);
}

} // namespace

const std::array<double, 17> kSnakeTalkMouth = {0.5, 1.0, 0.62, 0.3, 0.55, 1.0, 0.6, 0.28, 0.14, 0.5,
                                                1.0, 0.58, 0.3, 0.18, 0.56, 1.0, 0.62};

namespace {

constexpr std::array<double, 5> kIntroMouth = {0.0, 0.12, 0.25, 0.38, 0.48};
constexpr std::array<double, 5> kOutroMouth = {0.4, 0.26, 0.14, 0.05, 0.0};

double easeOutBack(double v)
{
    v = unit(v);
    const double k = 1.6;
    const double w = v - 1.0;
    return 1.0 + (k + 1.0) * w * w * w + k * w * w;
}

HeadPose popInPose(int frame)
{
    const double t = frame / 16.0;
    HeadPose pose;
    pose.size = frame == 0 ? 0.06 : std::max(0.06, easeOutBack(t));
    pose.drop = smooth(t * 1.4);
    pose.eyes = unit((t - 0.45) / 0.2);
    return pose;
}

HeadPose snapBackPose(int frame)
{
    const double t = frame / 18.0;
    HeadPose pose;
    const double squash = smooth(t / 0.3);
    const double stretch = smooth((t - 0.62) / 0.38);
    pose.stretchX = lerp(1.0 + 0.08 * squash, 0.9, stretch);
    pose.stretchY = lerp(1.0 - 0.1 * squash, 1.1, stretch);
    pose.lift = 24 * stretch;
    pose.happy = t >= 0.12;
    pose.eyes = 1.0 - squash;
    return pose;
}

HeadPose headPose(const std::string& name, int frame)
{
    HeadPose pose;
    if (name == "talk")
        pose.mouth = kSnakeTalkMouth[static_cast<size_t>(std::clamp(frame, 0, 16))];
    else if (name == "talk-intro")
        pose.mouth = kIntroMouth[static_cast<size_t>(std::clamp(frame, 0, 4))];
    else if (name == "talk-outro")
        pose.mouth = kOutroMouth[static_cast<size_t>(std::clamp(frame - 1, 0, 4))];
    else if (name == "pop-in")
        pose = popInPose(std::clamp(frame, 0, 16));
    else if (name == "snap-back")
        pose = snapBackPose(std::clamp(frame, 0, 18));
    return pose;
}

// --- Body -----------------------------------------------------------------------------------

// The resting coil from the hanging point to the tail's end, laid out on a 480 x 440 canvas
// and scaled to the real one: down behind the head, round to the right, back along the bottom
// and up into the tail, which points straight up where the exit line leaves it.
std::vector<Point> coilControls(double w, double h)
{
    const double hangX = w * kHangX;
    const double tailX = hangX - kTailLeft * w;
    const double tailY = kTailDown * h;
    auto p = [&](double x, double y) { return Point{x / 480.0 * w, y / 440.0 * h}; };
    return {
        {hangX, -2.0}, {hangX, 150 / 440.0 * h}, p(310, 275), p(368, 322),
        p(418, 356), p(418, 400), p(330, 398),
        p(240, 396), {tailX, 386 / 440.0 * h}, {tailX, 330 / 440.0 * h},
        {tailX, 310 / 440.0 * h}, {tailX, tailY + 20 / 440.0 * h}, {tailX, tailY},
    };
}

Point bezier(const Point& a, const Point& b, const Point& c, const Point& d, double t)
{
    const double s = 1.0 - t;
    return {s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
            s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y};
}

// The coil's centre line at every pixel of its length.
std::vector<Point> coilSamples(double w, double h)
{
    const std::vector<Point> k = coilControls(w, h);
    std::vector<Point> fine;
    for (size_t i = 0; i + 3 < k.size(); i += 3)
        for (int j = (i == 0 ? 0 : 1); j <= 400; ++j)
            fine.push_back(bezier(k[i], k[i + 1], k[i + 2], k[i + 3], j / 400.0));
    std::vector<Point> even{fine.front()};
    double carried = 0.0;
    for (size_t i = 1; i < fine.size(); ++i) {
        const double step = std::hypot(fine[i].x - fine[i - 1].x, fine[i].y - fine[i - 1].y);
        carried += step;
        while (carried >= 1.0) {
            carried -= 1.0;
            const double back = step > 0 ? carried / step : 0.0;
            even.push_back({lerp(fine[i].x, fine[i - 1].x, back), lerp(fine[i].y, fine[i - 1].y, back)});
        }
    }
    even.push_back(fine.back());
    return even;
}

} // namespace

// Markings along the back every so many pixels of the body, so they travel with it.
void drawBodyMarkings(cairo_t* cr, const std::vector<BodyDisc>& discs, const std::vector<double>& sigma,
                      double length)
{
    const double every = length / 10.0;
    for (size_t i = 1; i < discs.size(); ++i) {
        const double s = sigma[i];
        if (s < every * 1.5 || s > length - every * 0.8)
            continue;
        if (std::floor(s / every) == std::floor(sigma[i - 1] / every))
            continue;
        const BodyDisc& d = discs[i];
        cairo_save(cr);
        cairo_translate(cr, d.at.x - 0.12 * d.radius, d.at.y - 0.14 * d.radius);
        cairo_rotate(cr, std::atan2(d.along.y, d.along.x));
        cairo_move_to(cr, -0.5 * d.radius, 0);
        cairo_line_to(cr, 0, -0.32 * d.radius);
        cairo_line_to(cr, 0.5 * d.radius, 0);
        cairo_line_to(cr, 0, 0.32 * d.radius);
        cairo_close_path(cr);
        cairo_restore(cr);
        grey(cr, kMarking);
        cairo_fill(cr);
    }
}

void drawBodyDiscs(cairo_t* cr, const std::vector<BodyDisc>& discs)
{
    grey(cr, kShade);
    for (const BodyDisc& d : discs) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, d.at.x, d.at.y, d.radius, 0, 2 * kPi);
    }
    cairo_fill(cr);
    grey(cr, 1.0);
    for (const BodyDisc& d : discs) {
        const double lit = d.radius * (1.0 - 0.2 * d.shading);
        cairo_new_sub_path(cr);
        cairo_arc(cr, d.at.x - 0.1 * d.radius * d.shading, d.at.y - 0.12 * d.radius * d.shading, lit, 0,
                  2 * kPi);
    }
    cairo_fill(cr);
}


void paintSnakeHead(cairo_t* cr, const Canvas& c)
{
    drawHead(cr, c, headPose(c.params->text("pose", "talk-intro"), frameNumber(c)));
}

void paintSnakeBody(cairo_t* cr, const Canvas& c)
{
    const std::vector<Point> coil = coilSamples(c.width, c.height);
    const double length = static_cast<double>(coil.size() - 1);
    const double line = kLineRadius * c.width;
    const double thick = line * 1.22;
    const Point tail = coil.back();
    const int frame = frameNumber(c);
    const bool exit = c.params->text("pose", "enter") == "exit";

    // The body runs along a track: the coil, and for the exit the tail's line straight up.
    // `start` is the track position of the neck end, `end` that of the tail end.
    double start = 0.0;
    double end = length;
    if (exit) {
        const double t = unit((frame - 7) / 16.0);
        if (t >= 1.0)
            return;
        start = (length + tail.y + line * 2) * (t * t * (2.0 - t));
    } else {
        const double t = unit(frame / 24.0);
        if (t <= 0.0)
            return;
        end = length * (1.0 - std::pow(1.0 - t, 3.0));
    }
    const double shift = end - length;  // body length = track position - shift
    const double far = exit ? length + tail.y + line * 2 : end;

    std::vector<BodyDisc> discs;
    std::vector<double> sigma;
    for (double s = start; s <= far; s += 1.0) {
        const double b = exit ? s - start : s - shift;  // from the neck end along the body
        Point at{};
        Point along{};
        if (s <= length) {
            const size_t i = static_cast<size_t>(s);
            const size_t j = std::min(i + 1, coil.size() - 1);
            at = coil[i];
            const size_t k = std::max<size_t>(i, 1);
            along = {coil[j].x - coil[k - 1].x, coil[j].y - coil[k - 1].y};
        } else {
            at = {tail.x, tail.y - (s - length)};
            along = {0.0, -1.0};
        }
        const double n = std::hypot(along.x, along.y);
        if (n > 0)
            along = {along.x / n, along.y / n};
        double radius = line;
        double shading = 0.0;
        if (b <= length) {
            // As thin and flat as the line where the head's neck and the line lie over it.
            const double neckEnd = smooth((b - 2.5 * line) / (2.5 * line));
            const double tailEnd = smooth((length - b) / (2.5 * line));
            radius = line + (thick - line) * neckEnd * tailEnd;
            shading = std::min(smooth((b - 2.0 * line) / (1.5 * line)), smooth((length - b) / (1.5 * line)));
        }
        discs.push_back({at, radius, shading, along});
        sigma.push_back(b);
    }
    drawBodyDiscs(cr, discs);
    drawBodyMarkings(cr, discs, sigma, length);
}

} // namespace art
