// Each cover is drawn in layers from the back: sky or water, light, the scene's subject, then
// the scattered detail (stars, bubbles, leaves). Sizes are given for a 512-pixel square and
// scaled to the canvas, so a larger cover is the same picture.
#include "CoverPainters.h"

#include "GlyphOutlines.h"
#include "Painters.h"
#include "ShapePaths.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace art {

namespace {

// Channels run from 0 to 1, as cairo takes them; opacity is passed separately.
struct Rgb {
    double r;
    double g;
    double b;
};

// xorshift64*: the standard library's distributions may differ between its versions, and the
// covers must come out the same on every machine.
class Random {
public:
    // The + 1 lets seed 0 start from state 1. A state of zero would stay zero through every shift
    // and xor, and each number drawn would be 0.
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // Keeps the top 53 bits and divides by 2 to the 53rd, which a double holds exactly, so the
    // result is at least 0 and below 1. Each call moves the state on, so a call added in a painter
    // changes the random detail drawn after it.
    double next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
    }
    double range(double low, double high) { return low + (high - low) * next(); }
    // Bunched towards the middle of the range.
    double middling(double low, double high) { return low + (high - low) * (next() + next() + next()) / 3.0; }
    // The list must not be empty, as size() - 1 would wrap around. With three items a draw of 0.5
    // gives index 1; the min guards against a product that rounds up to the size.
    template <typename T>
    const T& pick(const std::vector<T>& items)
    {
        return items[std::min(items.size() - 1, static_cast<std::size_t>(next() * items.size()))];
    }

private:
    std::uint64_t state;
};

void setRgb(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// At t = 0 the result is a, at t = 1 it is b. Channels of 0.8 and 0.2 with t = 0.25 give 0.65.
Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Top-to-bottom stops over the whole canvas.
void paintVertical(cairo_t* cr, const Canvas& c, std::initializer_list<std::pair<double, Rgb>> stops)
{
    // The gradient runs from 0 to the canvas height, so stop positions are shares of the height.
    // It paints over everything, which is why the painters call it first.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, 0, 0, c.height);
    for (const auto& [at, colour] : stops)
        cairo_pattern_add_color_stop_rgb(pattern, at, colour.r, colour.g, colour.b);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this one can be given up.
    cairo_pattern_destroy(pattern);
}

// A soft disc of light fading to nothing at radius r.
void glow(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(pattern, 0, colour.r, colour.g, colour.b, alpha);
    // The middle stop makes the light fall off fast and then trail away: an alpha of 0.8 is
    // already down to 0.36 at 35 per cent of the radius.
    cairo_pattern_add_color_stop_rgba(pattern, 0.35, colour.r, colour.g, colour.b, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(pattern, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, pattern);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Expects an empty path, because cairo_arc would otherwise join the circle to the current point
// with a line.
void disc(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha = 1.0)
{
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    setRgb(cr, colour, alpha);
    cairo_fill(cr);
}

// A ridge line across the canvas from a sum of waves, filled down to the bottom edge.
void hills(cairo_t* cr, const Canvas& c, double baseline, double height, double phase, const Rgb& colour)
{
    const double w = c.width;
    cairo_move_to(cr, 0, c.height);
    for (int i = 0; i <= 64; ++i) {
        const double x = w * i / 64.0;
        const double t = x / w * 2 * kPi;
        // The three weights add up to 1, so the ridge stays within height of the baseline on
        // either side. The phase shifts each wave by a different amount, so another phase gives
        // another outline and not just a shifted one.
        const double y = baseline - height * (0.55 * std::sin(t * 1.3 + phase) + 0.3 * std::sin(t * 3.1 + phase * 2) +
                                              0.15 * std::sin(t * 7.7 + phase * 3));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, c.height);
    cairo_close_path(cr);
    setRgb(cr, colour);
    cairo_fill(cr);
}

// A twig that forks as it goes: stroked segments, thinner and shorter at each fork.
void branch(cairo_t* cr, Random& random, double x, double y, double angle, double length, double width, int depth,
            double spread)
{
    // Either limit ends the recursion: the levels are used up, or the twig is shorter than a
    // pixel.
    if (depth == 0 || length < 1.0)
        return;
    // The bend moves only the control points. The end point stays on the straight line at angle,
    // and the forks start from there, so the twigs join without gaps.
    const double bend = random.range(-0.25, 0.25);
    const double x2 = x + std::cos(angle) * length;
    const double y2 = y + std::sin(angle) * length;
    const double cx = x + std::cos(angle + bend) * length * 0.5;
    const double cy = y + std::sin(angle + bend) * length * 0.5;
    // The colour is whatever source the caller has set. The line width and round caps stay on the
    // context afterwards.
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, cx, cy, cx, cy, x2, y2);
    cairo_stroke(cr);
    // Two forks, or three about three times in ten. The last level has none and draws no random
    // number for them.
    const int forks = depth > 1 ? 2 + (random.next() < 0.3 ? 1 : 0) : 0;
    for (int i = 0; i < forks; ++i) {
        // Forks are spread evenly about the parent's direction: two get -0.5 and 0.5 times spread,
        // three get -1, 0 and 1, each then shifted by up to 0.2 radians.
        const double turn = (i - (forks - 1) / 2.0) * spread + random.range(-0.2, 0.2);
        branch(cr, random, x2, y2, angle + turn, length * random.range(0.62, 0.8), width * 0.68, depth - 1, spread);
    }
}

// ---- constellations -----------------------------------------------------------------------

struct Figure {
    // Star positions are shares of the canvas width and height. The lines hold pairs of indices
    // into this list and are not checked, so they must change along with it.
    std::vector<std::pair<double, double>> stars;
    std::vector<std::pair<int, int>> lines;
};

// The tint colours only the halo; the core drawn over it is white.
void starWithGlow(cairo_t* cr, double x, double y, double r, const Rgb& colour)
{
    glow(cr, x, y, r * 5.0, colour, 0.35);
    disc(cr, x, y, r, {1, 1, 1});
}

} // namespace

void paintConstellationsCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    // The unit comes from the width alone, so lengths in u and lengths in h keep their proportions
    // only on a square canvas.
    const double u = w / 512.0;
    // A fixed seed makes the scattered detail repeatable, and each cover uses its own so that they
    // do not share a pattern.
    Random random(1);
    paintVertical(cr, c, {{0, {0.02, 0.03, 0.10}}, {0.55, {0.06, 0.07, 0.22}}, {0.85, {0.20, 0.12, 0.34}},
                          {1, {0.36, 0.18, 0.36}}});

    // The milky way: a tilted band of haze and dense small stars.
    cairo_save(cr);
    // From here x runs along the band and y across it, measured from the band's middle. Tilted by
    // 0.55 radians, the band meets the side edges about 0.59 w from there, so the 0.8 w range
    // below runs past both.
    cairo_translate(cr, w * 0.5, h * 0.45);
    cairo_rotate(cr, -0.55);
    // Each glow is very faint; the haze comes from many of them overlapping near the band's axis.
    for (int i = 0; i < 60; ++i)
        glow(cr, random.range(-w * 0.8, w * 0.8), random.middling(-h * 0.09, h * 0.09), random.range(30, 80) * u,
             {0.55, 0.55, 0.90}, 0.07);
    for (int i = 0; i < 500; ++i)
        disc(cr, random.range(-w * 0.8, w * 0.8), random.middling(-h * 0.14, h * 0.14), random.range(0.3, 0.9) * u,
             {0.92, 0.92, 1.0}, random.range(0.3, 0.9));
    cairo_restore(cr);

    const std::vector<Rgb> tints = {{1, 1, 1}, {0.78, 0.86, 1.0}, {1.0, 0.92, 0.76}};
    // The scattered stars end at 0.85 h, the highest point the far ridge can reach with its
    // baseline at 0.90 h and height of 0.05 h.
    for (int i = 0; i < 260; ++i)
        disc(cr, random.range(0, w), random.range(0, h * 0.85), random.range(0.4, 1.5) * u, random.pick(tints),
             random.range(0.35, 1.0));

    // A figure may close on itself: in the first, the pair {6, 3} leads back to star 3 and makes a
    // loop of stars 3 to 6.
    const Figure figures[] = {
        {{{0.10, 0.20}, {0.20, 0.15}, {0.30, 0.19}, {0.39, 0.16}, {0.44, 0.28}, {0.56, 0.26}, {0.53, 0.13}},
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 3}}},
        {{{0.60, 0.52}, {0.67, 0.61}, {0.74, 0.54}, {0.81, 0.62}, {0.89, 0.50}}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        {{{0.14, 0.50}, {0.27, 0.42}, {0.33, 0.57}, {0.42, 0.68}, {0.24, 0.63}},
         {{0, 1}, {1, 2}, {2, 0}, {2, 3}, {2, 4}}},
        {{{0.70, 0.12}, {0.78, 0.22}, {0.86, 0.16}, {0.80, 0.33}}, {{0, 1}, {1, 2}, {1, 3}}},
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Figure& figure : figures) {
        cairo_set_line_width(cr, 1.6 * u);
        // All lines of a figure go into one path with a single stroke, so their half-transparent
        // ends do not build up into brighter spots where they meet.
        for (const auto& [from, to] : figure.lines) {
            cairo_move_to(cr, figure.stars[from].first * w, figure.stars[from].second * h);
            cairo_line_to(cr, figure.stars[to].first * w, figure.stars[to].second * h);
        }
        cairo_set_source_rgba(cr, 0.65, 0.80, 1.0, 0.55);
        cairo_stroke(cr);
        // Drawn after the lines, so the star discs cover the line ends.
        for (const auto& [x, y] : figure.stars)
            starWithGlow(cr, x * w, y * h, random.range(2.2, 3.6) * u, random.pick(tints));
    }

    // The centre lies just below the bottom edge, and the hills painted next hide the lower part,
    // which leaves a glow behind the ridge.
    glow(cr, w * 0.5, h * 1.02, w * 0.7, {0.95, 0.45, 0.45}, 0.35);
    hills(cr, c, h * 0.90, h * 0.05, 0.7, {0.07, 0.05, 0.14});
    hills(cr, c, h * 0.95, h * 0.04, 2.9, {0.02, 0.02, 0.06});
}

void paintCoralCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(2);
    paintVertical(cr, c, {{0, {0.30, 0.78, 0.85}}, {0.45, {0.06, 0.45, 0.62}}, {1, {0.02, 0.18, 0.36}}});

    // Sunlight falling through the surface.
    for (int i = 0; i < 7; ++i) {
        const double x = random.range(-0.1, 1.0) * w;
        const double spread = random.range(0.04, 0.1) * w;
        // The ray fades to nothing at 0.9 h, exactly where its shape ends, so no lower edge shows.
        cairo_pattern_t* ray = cairo_pattern_create_linear(0, 0, 0, h * 0.9);
        cairo_pattern_add_color_stop_rgba(ray, 0, 1, 1, 1, 0.20);
        cairo_pattern_add_color_stop_rgba(ray, 1, 1, 1, 1, 0);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x + spread, 0);
        // The ray slants right by 0.12 w and ends three times as wide as it began: a spread of
        // 0.05 w becomes 0.15 w.
        cairo_line_to(cr, x + spread * 3 + w * 0.12, h * 0.9);
        cairo_line_to(cr, x + w * 0.12, h * 0.9);
        cairo_close_path(cr);
        cairo_set_source(cr, ray);
        cairo_fill(cr);
        cairo_pattern_destroy(ray);
    }

    // The sand floor.
    hills(cr, c, h * 0.88, h * 0.03, 1.2, {0.83, 0.70, 0.50});
    hills(cr, c, h * 0.94, h * 0.02, 4.0, {0.72, 0.58, 0.40});

    // Branching corals, then round brain corals between them.
    const std::vector<Rgb> corals = {{1.0, 0.45, 0.40}, {1.0, 0.62, 0.30}, {0.95, 0.38, 0.62}, {0.62, 0.36, 0.78}};
    const double bases[] = {0.12, 0.34, 0.58, 0.80, 0.95};
    for (int i = 0; i < 5; ++i) {
        // There are four colours for five corals, so the last one repeats the first colour.
        const Rgb colour = corals[i % corals.size()];
        const double x = bases[i] * w;
        const double y = h * 0.92;
        const double height = random.range(55, 80) * u;
        // The same coral twice, a darker copy a little to the right standing for its shade.
        setRgb(cr, mix(colour, {0.2, 0.1, 0.2}, 0.25));
        // Both generators start from the same seed, so branch makes the same bends and forks twice
        // and the shade matches the coral twig for twig. Drawing both from the cover's own
        // generator would give two different corals. Adding i makes the five corals differ from
        // one another.
        Random shade(20 + i);
        branch(cr, shade, x + 4 * u, y, -kPi / 2, height, 11 * u, 6, 0.55);
        setRgb(cr, colour);
        Random same(20 + i);
        branch(cr, same, x, y, -kPi / 2, height, 10 * u, 6, 0.55);
    }
    for (int i = 0; i < 4; ++i) {
        const double x = random.range(0.05, 0.95) * w;
        const double r = random.range(16, 28) * u;
        // The centre sits half a radius above 0.93 h, so the lower part of the ball reaches into
        // the sand.
        const double y = h * 0.93 - r * 0.5;
        disc(cr, x, y, r, {0.96, 0.78, 0.35});
        cairo_set_line_width(cr, 2 * u);
        for (int ring = 1; ring < 4; ++ring) {
            // With y pointing down, the angles from pi to two pi trace the upper half of a circle.
            // The three arcs lie at a quarter, a half and three quarters of the radius.
            cairo_arc(cr, x, y, r * ring / 4.0, kPi, 2 * kPi);
            cairo_set_source_rgba(cr, 0.75, 0.50, 0.20, 0.8);
            cairo_stroke(cr);
        }
    }

    // Small fish: a body, a tail and an eye.
    const std::vector<Rgb> fishColours = {{1.0, 0.85, 0.20}, {0.20, 0.55, 0.95}, {1.0, 0.55, 0.20}};
    for (int i = 0; i < 5; ++i) {
        const double x = random.range(0.15, 0.85) * w;
        const double y = random.range(0.2, 0.62) * h;
        const double size = random.range(12, 22) * u;
        const double facing = random.next() < 0.5 ? -1.0 : 1.0;
        const Rgb colour = random.pick(fishColours);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // The fish is drawn facing right, with its tail at negative x and its eye at positive x; a
        // factor of -1 mirrors it to face left.
        cairo_scale(cr, facing, 1.0);
        cairo_move_to(cr, -size * 0.9, 0);
        cairo_line_to(cr, -size * 1.6, -size * 0.55);
        cairo_line_to(cr, -size * 1.6, size * 0.55);
        cairo_close_path(cr);
        setRgb(cr, mix(colour, {0, 0, 0}, 0.2));
        cairo_fill(cr);
        // The squeeze applies only while the path is built. Cairo's restore leaves the path alone,
        // so the flattened ellipse is still there to be filled.
        cairo_save(cr);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, size, 0, 2 * kPi);
        cairo_restore(cr);
        setRgb(cr, colour);
        cairo_fill(cr);
        disc(cr, size * 0.5, -size * 0.1, size * 0.12, {0.05, 0.05, 0.1});
        cairo_restore(cr);
    }

    for (int i = 0; i < 30; ++i) {
        const double x = random.range(0, w);
        const double y = random.range(0, h * 0.85);
        const double r = random.range(2, 7) * u;
        cairo_set_line_width(cr, 1.2 * u);
        cairo_arc(cr, x, y, r, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_stroke(cr);
        // The highlight sits up and to the left of the bubble's centre, inside the outline.
        disc(cr, x - r * 0.35, y - r * 0.35, r * 0.25, {1, 1, 1}, 0.8);
    }
}

namespace {

// One six-armed ice crystal: every arm has pairs of side spikes that shorten towards its tip.
void snowflake(cairo_t* cr, double x, double y, double r, double turn, double alpha, double lineWidth)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, turn);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, lineWidth);
    // Each arm is drawn pointing up, and the axes then turn by 60 degrees for the next. Points are
    // fixed when they are added to the path, so later turns do not move them.
    for (int arm = 0; arm < 6; ++arm) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, -r);
        for (int spike = 1; spike <= 3; ++spike) {
            const double at = -r * spike / 4.0;
            // The spikes get 0.33, 0.24 and 0.15 of the radius: 39.6, 28.8 and 18 for a radius of
            // 120.
            const double length = r * (0.42 - spike * 0.09);
            for (double side : {-1.0, 1.0}) {
                cairo_move_to(cr, 0, at);
                cairo_line_to(cr, side * length * std::sin(kPi / 3), at - length * std::cos(kPi / 3));
            }
        }
        cairo_rotate(cr, kPi / 3);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    // A single stroke for the whole crystal keeps its transparency even where arms and spikes
    // cross.
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Frost feathers creeping in from an edge: a stem whose side shoots grow their own shoots.
void frostFern(cairo_t* cr, Random& random, double x, double y, double angle, double length, int depth)
{
    // Shoots under 3 pixels are left out, which ends many side branches before the depth runs out.
    // Colour and line width are the caller's and stay the same at each level.
    if (depth == 0 || length < 3)
        return;
    const double x2 = x + std::cos(angle) * length;
    const double y2 = y + std::sin(angle) * length;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    const int shoots = 5;
    for (int i = 1; i <= shoots; ++i) {
        // Shoots sit at one sixth to five sixths of the stem, on alternating sides.
        const double t = static_cast<double>(i) / (shoots + 1);
        const double sx = x + (x2 - x) * t;
        const double sy = y + (y2 - y) * t;
        const double side = i % 2 == 0 ? 1.0 : -1.0;
        // The factor 1 - t tapers the feather: the first shoot has about 0.46 of the stem's
        // length, the fifth about 0.09.
        frostFern(cr, random, sx, sy, angle + side * random.range(0.8, 1.1), length * (1 - t) * 0.55, depth - 1);
    }
}

} // namespace

void paintHoarfrostCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(3);
    paintVertical(cr, c, {{0, {0.78, 0.90, 0.99}}, {0.6, {0.52, 0.72, 0.92}}, {1, {0.30, 0.50, 0.78}}});
    glow(cr, w * 0.5, h * 0.42, w * 0.6, {1, 1, 1}, 0.55);

    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Positions are shares of the canvas, at the four corners and near the middle of both sides.
    // The angles point inwards; as y grows downwards, 0.75 from the top left runs right and down.
    const struct {
        double x, y, angle;
    } corners[] = {{0, 0, 0.75}, {1, 0, kPi - 0.75}, {0, 1, -0.75}, {1, 1, kPi + 0.75}, {0, 0.5, 0.1}, {1, 0.55, kPi - 0.1}};
    for (const auto& corner : corners) {
        for (int i = 0; i < 3; ++i) {
            // The three ferns of a corner fan out 0.45 radians apart and get thinner, at 2.2, 1.7
            // and 1.2 units.
            cairo_set_line_width(cr, (2.2 - i * 0.5) * u);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
            frostFern(cr, random, corner.x * w, corner.y * h, corner.angle + (i - 1) * 0.45, random.range(110, 170) * u,
                      3);
        }
    }

    snowflake(cr, w * 0.5, h * 0.47, 120 * u, 0.08, 0.95, 5 * u);
    // Turned 30 degrees from the large crystal, so the small one's arms fall halfway between the
    // large arms.
    snowflake(cr, w * 0.5, h * 0.47, 60 * u, kPi / 6 + 0.08, 0.8, 3 * u);
    for (int i = 0; i < 14; ++i) {
        // The radius is drawn first because the line width depends on it: a twelfth of it, but at
        // least one pixel, so small flakes keep visible lines.
        const double r = random.range(10, 34) * u;
        snowflake(cr, random.range(0.06, 0.94) * w, random.range(0.06, 0.94) * h, r, random.range(0, kPi),
                  random.range(0.6, 0.95), std::max(1.0, r / 12));
    }
    for (int i = 0; i < 120; ++i)
        disc(cr, random.range(0, w), random.range(0, h), random.range(0.6, 2.0) * u, {1, 1, 1}, random.range(0.5, 1));
}

namespace {

void bat(cairo_t* cr, double x, double y, double span, double tilt)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    // The outline below has its wing tips at x = 1 and x = -1, so scaling by half the span makes
    // span the distance from tip to tip. The right half is drawn first, then mirrored on the way
    // back; a change to one side needs the same on the other.
    cairo_scale(cr, span / 2, span / 2);
    cairo_move_to(cr, 0, -0.05);
    cairo_curve_to(cr, 0.3, -0.35, 0.7, -0.35, 1.0, -0.15);
    cairo_curve_to(cr, 0.85, -0.05, 0.8, 0.05, 0.78, 0.12);
    cairo_curve_to(cr, 0.65, 0.02, 0.55, 0.02, 0.45, 0.12);
    cairo_curve_to(cr, 0.35, 0.02, 0.2, 0.02, 0.12, 0.18);
    cairo_line_to(cr, 0, 0.22);
    cairo_line_to(cr, -0.12, 0.18);
    cairo_curve_to(cr, -0.2, 0.02, -0.35, 0.02, -0.45, 0.12);
    cairo_curve_to(cr, -0.55, 0.02, -0.65, 0.02, -0.78, 0.12);
    cairo_curve_to(cr, -0.8, 0.05, -0.85, -0.05, -1.0, -0.15);
    cairo_curve_to(cr, -0.7, -0.35, -0.3, -0.35, 0, -0.05);
    cairo_close_path(cr);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 0.08, 0.03, 0.10);
    cairo_fill(cr);
}

void pumpkin(cairo_t* cr, double x, double y, double r)
{
    glow(cr, x, y, r * 2.4, {1.0, 0.6, 0.15}, 0.35);
    const Rgb skin = {0.93, 0.45, 0.08};
    // The order matters: the outer ribs come first and the middle one last, so each later rib
    // overlaps those behind it.
    for (double offset : {-0.45, 0.45, -0.2, 0.2, 0.0}) {
        cairo_save(cr);
        cairo_translate(cr, x + offset * r, y);
        cairo_scale(cr, 0.62, 0.9);
        cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
        cairo_restore(cr);
        // The ribs darken outwards: an offset of 0.45 mixes in 0.27 of the dark tone, the middle
        // rib none.
        setRgb(cr, mix(skin, {0.5, 0.15, 0.0}, std::abs(offset) * 0.6));
        // Keeps the path so that the same ellipse can be outlined below.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.45, 0.15, 0.0, 0.6);
        cairo_set_line_width(cr, r * 0.04);
        cairo_stroke(cr);
    }
    // The stalk reaches down to 0.82 r above the centre and the middle rib up to 0.9 r, so the two
    // overlap without a gap.
    cairo_rectangle(cr, x - r * 0.08, y - r * 1.12, r * 0.16, r * 0.3);
    cairo_set_source_rgb(cr, 0.30, 0.35, 0.10);
    cairo_fill(cr);
    // The carved face glows from the candle inside.
    const Rgb light = {1.0, 0.88, 0.35};
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, x + side * r * 0.42, y - r * 0.12);
        cairo_line_to(cr, x + side * r * 0.18, y - r * 0.12);
        cairo_line_to(cr, x + side * r * 0.30, y - r * 0.42);
        cairo_close_path(cr);
    }
    // The mouth's lower edge is one curve from left to right; the straight lines lead back in a
    // zigzag and leave the teeth. Eyes and mouth are filled together.
    cairo_move_to(cr, x - r * 0.5, y + r * 0.18);
    cairo_curve_to(cr, x - r * 0.2, y + r * 0.62, x + r * 0.2, y + r * 0.62, x + r * 0.5, y + r * 0.18);
    cairo_line_to(cr, x + r * 0.25, y + r * 0.3);
    cairo_line_to(cr, x + r * 0.1, y + r * 0.2);
    cairo_line_to(cr, x - r * 0.05, y + r * 0.32);
    cairo_line_to(cr, x - r * 0.22, y + r * 0.22);
    cairo_close_path(cr);
    setRgb(cr, light);
    cairo_fill(cr);
}

} // namespace

void paintHallowsEveCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(4);
    paintVertical(cr, c, {{0, {0.12, 0.04, 0.22}}, {0.5, {0.38, 0.12, 0.36}}, {0.8, {0.85, 0.36, 0.20}},
                          {1, {0.98, 0.60, 0.22}}});
    for (int i = 0; i < 80; ++i)
        disc(cr, random.range(0, w), random.range(0, h * 0.5), random.range(0.4, 1.3) * u, {1, 0.95, 0.85},
             random.range(0.3, 0.9));

    const double moonX = w * 0.66;
    const double moonY = h * 0.30;
    const double moonR = w * 0.17;
    glow(cr, moonX, moonY, moonR * 2.6, {1.0, 0.85, 0.55}, 0.45);
    disc(cr, moonX, moonY, moonR, {1.0, 0.94, 0.74});
    // Offsets of up to 0.6 of the radius each way keep the middle of each spot within about 0.85
    // of it from the moon's centre.
    for (int i = 0; i < 6; ++i)
        disc(cr, moonX + random.range(-0.6, 0.6) * moonR, moonY + random.range(-0.6, 0.6) * moonR,
             random.range(0.06, 0.16) * moonR, {0.90, 0.80, 0.58}, 0.6);
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        // The three flattened bands step from left to right and downwards, at 0.2, 0.55 and 0.9 of
        // the radius below the moon's centre.
        cairo_translate(cr, moonX + (i - 1) * moonR * 0.9, moonY + moonR * (0.2 + i * 0.35));
        cairo_scale(cr, 1.0, 0.12);
        cairo_arc(cr, 0, 0, moonR * 1.1, 0, 2 * kPi);
        cairo_restore(cr);
        cairo_set_source_rgba(cr, 0.25, 0.08, 0.28, 0.55);
        cairo_fill(cr);
    }

    hills(cr, c, h * 0.80, h * 0.05, 0.3, {0.20, 0.06, 0.18});
    hills(cr, c, h * 0.88, h * 0.04, 2.2, {0.07, 0.02, 0.08});

    // The bare tree leaning over the hill.
    cairo_set_source_rgb(cr, 0.07, 0.02, 0.08);
    // With a generator of its own the tree keeps its shape when the random calls before it change.
    // It has the near hill's colour, so its foot merges with the ground.
    Random tree(40);
    branch(cr, tree, w * 0.18, h * 0.9, -kPi / 2 + 0.12, 120 * u, 22 * u, 7, 0.62);

    // Positions are shares of the canvas, spans are in units of u and tilts are in radians.
    const struct {
        double x, y, span, tilt;
    } bats[] = {{0.58, 0.16, 46, -0.2}, {0.80, 0.22, 34, 0.25}, {0.70, 0.44, 28, 0.1}, {0.45, 0.30, 22, -0.3},
                {0.90, 0.38, 18, 0.0}};
    for (const auto& b : bats)
        bat(cr, b.x * w, b.y * h, b.span * u, b.tilt);

    pumpkin(cr, w * 0.55, h * 0.88, 34 * u);
    pumpkin(cr, w * 0.76, h * 0.91, 26 * u);
    pumpkin(cr, w * 0.90, h * 0.87, 18 * u);
}

namespace {

void cloud(cairo_t* cr, Random& random, double x, double y, double size)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.7, 1.0);
    for (int i = 0; i < 6; ++i) {
        const double cx = random.range(-0.6, 0.6) * size;
        // Puffs near the middle are lifted more, which rounds the top: 0.2 of the size at the
        // centre, but 0.08 at an offset of 0.6.
        const double cy = random.range(-0.15, 0.1) * size - (1 - std::abs(cx / size)) * size * 0.2;
        cairo_arc(cr, cx, cy, random.range(0.3, 0.5) * size, 0, 2 * kPi);
        // Without a new sub-path, cairo would link each circle to the next with a line.
        cairo_new_sub_path(cr);
    }
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
    // One fill for all the puffs, so their overlaps do not show as denser patches.
    cairo_fill(cr);
}

// A gust: a long curve that ends in a curl.
void gust(cairo_t* cr, double x, double y, double length, double rise, double curl, double lineWidth)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, lineWidth);
    const double endX = x + length;
    const double endY = y - rise;
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + length * 0.35, y - rise * 0.1, x + length * 0.65, endY + rise * 0.4, endX, endY);
    // The circle's centre lies curl above the curve's end, so the arc begins at its lowest point,
    // exactly where the curve stops. It then runs up the right side and over the top, about 252
    // degrees in all.
    cairo_arc_negative(cr, endX, endY - curl, curl, kPi / 2, -kPi * 0.9);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_stroke(cr);
}

} // namespace

void paintWindwardCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(5);
    const double horizon = h * 0.64;
    // The stops at 0.62 and 0.64 lie close together to make a sharp edge between sky and sea. The
    // second has to match the horizon above, from which the waves and the boat are placed.
    paintVertical(cr, c, {{0, {0.22, 0.52, 0.86}}, {0.62, {0.80, 0.90, 0.98}}, {0.64, {0.10, 0.42, 0.62}},
                          {1, {0.03, 0.18, 0.36}}});
    glow(cr, w * 0.2, h * 0.2, w * 0.35, {1.0, 0.97, 0.85}, 0.8);
    disc(cr, w * 0.2, h * 0.2, w * 0.06, {1.0, 0.98, 0.90});

    cloud(cr, random, w * 0.62, h * 0.18, 40 * u);
    cloud(cr, random, w * 0.88, h * 0.36, 28 * u);
    cloud(cr, random, w * 0.30, h * 0.44, 24 * u);

    // Wave crests, closer rows lower and larger.
    for (int row = 0; row < 9; ++row) {
        const double y = horizon + (h - horizon) * (row + 0.5) / 9.0;
        const double size = (3 + row * 1.6) * u;
        cairo_set_line_width(cr, (0.8 + row * 0.25) * u);
        // Each row starts up to six sizes left of the canvas, so crests can be cut by the edge. A
        // crest is three sizes wide and the step five to nine, which leaves gaps of two to six.
        for (double x = random.range(-size * 6, 0); x < w; x += size * random.range(5, 9)) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + size, y - size, x + size * 2, y - size, x + size * 3, y);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25 + row * 0.04);
        cairo_stroke(cr);
    }

    // The boat runs before the wind, heeled over.
    cairo_save(cr);
    // The boat's own origin is just below deck level. Everything up to the restore is placed from
    // it, so hull, mast and sails move and tilt together.
    cairo_translate(cr, w * 0.48, horizon + h * 0.13);
    cairo_rotate(cr, 0.12);
    cairo_move_to(cr, -70 * u, -8 * u);
    cairo_line_to(cr, 70 * u, -8 * u);
    cairo_line_to(cr, 48 * u, 14 * u);
    cairo_line_to(cr, -52 * u, 14 * u);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.45, 0.20, 0.12);
    cairo_fill(cr);
    // The mast runs from 160 units up down to the deck at 8 units up; the sails and the pennant
    // are set against these numbers.
    cairo_rectangle(cr, -3 * u, -160 * u, 6 * u, 152 * u);
    cairo_set_source_rgb(cr, 0.30, 0.18, 0.10);
    cairo_fill(cr);
    cairo_move_to(cr, 4 * u, -156 * u);
    cairo_curve_to(cr, 70 * u, -120 * u, 80 * u, -50 * u, 66 * u, -16 * u);
    cairo_line_to(cr, 4 * u, -16 * u);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.98, 0.95, 0.86);
    cairo_fill(cr);
    cairo_move_to(cr, -4 * u, -140 * u);
    cairo_curve_to(cr, -40 * u, -100 * u, -52 * u, -50 * u, -54 * u, -16 * u);
    cairo_line_to(cr, -4 * u, -16 * u);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.90, 0.36, 0.26);
    cairo_fill(cr);
    cairo_move_to(cr, 3 * u, -160 * u);
    cairo_line_to(cr, 30 * u, -152 * u);
    cairo_line_to(cr, 3 * u, -144 * u);
    // The pennant's path is left open, as cairo_fill closes it.
    cairo_set_source_rgb(cr, 0.95, 0.75, 0.20);
    cairo_fill(cr);
    cairo_restore(cr);

    // This gust starts left of the canvas, so its blunt end stays out of sight.
    gust(cr, -10 * u, h * 0.30, w * 0.5, 30 * u, 16 * u, 4 * u);
    gust(cr, w * 0.05, h * 0.52, w * 0.36, 20 * u, 11 * u, 3 * u);
    gust(cr, w * 0.42, h * 0.08, w * 0.5, 16 * u, 13 * u, 3.5 * u);
    gust(cr, w * 0.55, h * 0.55, w * 0.38, 24 * u, 10 * u, 2.5 * u);

    cairo_set_line_width(cr, 2 * u);
    for (int i = 0; i < 4; ++i) {
        const double x = random.range(0.55, 0.95) * w;
        const double y = random.range(0.06, 0.3) * h;
        // Half the bird's wingspan: the two curves mirror each other and meet at (x, y).
        const double s = random.range(6, 11) * u;
        cairo_move_to(cr, x - s, y - s * 0.3);
        cairo_curve_to(cr, x - s * 0.5, y - s * 0.7, x - s * 0.2, y - s * 0.5, x, y);
        cairo_curve_to(cr, x + s * 0.2, y - s * 0.5, x + s * 0.5, y - s * 0.7, x + s, y - s * 0.3);
        cairo_set_source_rgba(cr, 0.15, 0.2, 0.3, 0.8);
        cairo_stroke(cr);
    }
}

namespace {

// A leaf: a pointed oval with a midrib and side veins, its stalk at the origin.
void leaf(cairo_t* cr, double x, double y, double length, double angle, const Rgb& colour)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // This is how far the control points stand off, not the leaf's real half width; the curve
    // reaches only about 0.7 of it.
    const double half = length * 0.32;
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.25, -half, length * 0.75, -half * 0.9, length, 0);
    cairo_curve_to(cr, length * 0.75, half * 0.9, length * 0.25, half, 0, 0);
    cairo_close_path(cr);
    setRgb(cr, colour);
    cairo_fill(cr);
    const Rgb vein = mix(colour, {0.3, 0.1, 0.0}, 0.45);
    // The minimum keeps the veins of leaves shorter than 20 pixels from fading away.
    cairo_set_line_width(cr, std::max(0.6, length * 0.03));
    cairo_move_to(cr, -length * 0.15, 0);
    cairo_line_to(cr, length * 0.92, 0);
    for (int i = 1; i <= 3; ++i) {
        const double at = length * i / 4.5;
        for (double side : {-1.0, 1.0}) {
            cairo_move_to(cr, at, 0);
            // The veins lean towards the tip and get shorter along the leaf, reaching 0.58, 0.46
            // and 0.34 of half.
            cairo_line_to(cr, at + length * 0.14, side * half * (0.7 - i * 0.12));
        }
    }
    setRgb(cr, vein, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

void paintAutumnCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(6);
    paintVertical(cr, c, {{0, {0.99, 0.82, 0.50}}, {0.55, {0.90, 0.50, 0.22}}, {1, {0.45, 0.18, 0.10}}});
    glow(cr, w * 0.72, h * 0.62, w * 0.5, {1.0, 0.92, 0.65}, 0.6);

    const std::vector<Rgb> colours = {{0.80, 0.20, 0.12}, {0.93, 0.48, 0.12}, {0.96, 0.72, 0.20},
                                      {0.58, 0.30, 0.14}, {0.86, 0.33, 0.10}};

    // A branch reaching in from the upper left, its last leaves still on.
    cairo_set_source_rgb(cr, 0.28, 0.14, 0.08);
    // A separate seed keeps the branch's shape apart from the leaves, so either can change without
    // disturbing the other.
    Random twig(60);
    branch(cr, twig, -10 * u, h * 0.10, 0.28, 150 * u, 16 * u, 5, 0.7);
    // Angles between 0.6 and 2.4 radians all point downwards, so these leaves hang.
    for (int i = 0; i < 9; ++i)
        leaf(cr, random.range(0.08, 0.55) * w, random.range(0.1, 0.32) * h, random.range(26, 36) * u,
             random.range(0.6, 2.4), random.pick(colours));

    // Falling leaves, the nearer ones larger.
    for (int i = 0; i < 34; ++i) {
        // One number sets both size and colour: at 0 a leaf is 14 units long and mixed 35 per cent
        // with the sky's tone, while near 1 it is almost 44 units in nearly full colour.
        const double depth = random.next();
        leaf(cr, random.range(0, w), random.range(0.25, 0.85) * h, (14 + depth * 30) * u, random.range(0, 2 * kPi),
             mix(random.pick(colours), {0.98, 0.82, 0.5}, (1 - depth) * 0.35));
    }

    hills(cr, c, h * 0.90, h * 0.03, 1.8, {0.40, 0.16, 0.08});
    // Painted after the hill so that the leaves cover it, bunched around 0.94 h by middling.
    for (int i = 0; i < 90; ++i)
        leaf(cr, random.range(-0.05, 1.0) * w, random.middling(0.86, 1.02) * h, random.range(16, 30) * u,
             random.range(0, 2 * kPi), random.pick(colours));
}

void paintUnknownCover(cairo_t* cr, const Canvas& c)
{
    const double w = c.width;
    const double h = c.height;
    const double u = w / 512.0;
    Random random(7);
    paintVertical(cr, c, {{0, {0.32, 0.30, 0.66}}, {1, {0.10, 0.09, 0.30}}});

    cairo_set_line_width(cr, 3 * u);
    for (int ring = 1; ring <= 7; ++ring) {
        cairo_arc(cr, w * 0.5, h * 0.44, ring * 34 * u, 0, 2 * kPi);
        // The rings fade outwards, from an opacity of 0.28 at the first to 0.04 at the seventh. An
        // eighth would reach zero.
        cairo_set_source_rgba(cr, 0.62, 0.85, 0.90, 0.32 - ring * 0.04);
        cairo_stroke(cr);
    }

    // A row of level bars, as on a silent mixer.
    const int bars = 24;
    const double barWidth = w / bars;
    for (int i = 0; i < bars; ++i) {
        const double level = random.range(0.03, 0.16) * h;
        // Each bar takes 64 per cent of its slot with 18 per cent free on either side, and stands
        // 10 units above the bottom edge.
        cairo_rectangle(cr, i * barWidth + barWidth * 0.18, h - level - 10 * u, barWidth * 0.64, level);
    }
    cairo_set_source_rgba(cr, 0.45, 0.78, 0.80, 0.7);
    cairo_fill(cr);

    // The canvas may come without lettering; a plain disc then takes the question mark's place at
    // the rings' centre.
    if (c.lettering != nullptr) {
        const double size = 230 * u;
        const double width = c.lettering->textWidth("?", size);
        // The baseline lies 0.36 of the size below the rings' centre, so that the sign's body sits
        // around that centre. The outlines are only added to the path here and painted by the
        // fill.
        c.lettering->appendText(cr, "?", (w - width) / 2, h * 0.44 + size * 0.36, size);
        cairo_set_source_rgba(cr, 0.95, 0.97, 1.0, 0.92);
        cairo_fill(cr);
    } else {
        disc(cr, w * 0.5, h * 0.44, 40 * u, {0.95, 0.97, 1.0}, 0.92);
    }
}

} // namespace art
