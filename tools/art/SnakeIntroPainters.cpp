#include "SnakeIntroPainters.h"

#include "Manifest.h"
#include "PaintMath.h"
#include "Painters.h"
#include "ShapePaths.h"
#include "SnakeDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace art {

namespace {

constexpr double kDesignWidth = 1600.0;
constexpr double kDesignHeight = 360.0;
// The coil's middle in cairo's downward y: the turning centre the game spins the sprite about.
constexpr Point kCentre{817.0, kDesignHeight - 173.0};
// The spiral from the tail inwards to the neck outside: radius = kInner + kGrowth x turn angle.
constexpr double kInner = 14.0;
constexpr double kGrowth = 7.8;
constexpr double kTurns = 1.65;
// Where the spiral's outer end lies (lower right, angles grow clockwise on screen).
constexpr double kEndAngle = kPi / 4;
constexpr double kBodyRadius = 22.0;
constexpr double kTailRadius = 5.0;
constexpr double kHeadUnit = 0.5;  // the face's 320-unit canvas scaled to the design space
constexpr double kNeckAttach = 30.0;
constexpr double kShadowAlpha = 0.3;
// Design pixels between the body's discs: close enough that their overlapping edges read as
// one smooth outline even at the thin tail.
constexpr double kDiscSpacing = 3.0;

// Declared here too, so the Point overload beside it does not hide the shared one.
using art::lerp;

Point lerp(const Point& a, const Point& b, double t)
{
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

Point direction(double angle)
{
    return {std::cos(angle), std::sin(angle)};
}

double outerRadius()
{
    return kInner + kGrowth * 2 * kPi * kTurns;
}

struct IntroPose {
    Point head{};        // the face's centre
    double tilt = 0.0;   // radians, the face's up turned clockwise
    HeadPose face;
    double breath = 0.0; // the coil's swell, -1..1
    double sleepMarks = 0.0;  // the size of the sleeper's "z" marks, 0 none
    double roll = 0.0;   // radians the whole snake has turned about the coil's centre
    double shiftX = 0.0; // design pixels the coil has rolled to the right
};

// The three resting places of the head: lying on the coil, raised above it, tucked on the rim.
IntroPose lyingPose()
{
    IntroPose pose;
    pose.head = {kCentre.x + 18, kCentre.y - 14};
    pose.tilt = -0.32;
    pose.face.eyes = 0.0;
    return pose;
}

IntroPose raisedPose()
{
    IntroPose pose;
    pose.head = {kCentre.x + 44, kCentre.y - 112};
    return pose;
}

IntroPose rimPose()
{
    IntroPose pose;
    const double angle = -kPi / 2 + 0.3;
    const Point out = direction(angle);
    const double reach = outerRadius() + 18;
    pose.head = {kCentre.x + out.x * reach, kCentre.y + out.y * reach};
    pose.tilt = angle + kPi / 2;
    return pose;
}

IntroPose blend(const IntroPose& a, const IntroPose& b, double t)
{
    IntroPose pose = a;
    pose.head = lerp(a.head, b.head, t);
    pose.tilt = lerp(a.tilt, b.tilt, t);
    pose.face.eyes = lerp(a.face.eyes, b.face.eyes, t);
    pose.face.mouth = lerp(a.face.mouth, b.face.mouth, t);
    pose.face.stretchX = lerp(a.face.stretchX, b.face.stretchX, t);
    pose.face.stretchY = lerp(a.face.stretchY, b.face.stretchY, t);
    return pose;
}

// A blink: the eyes shut for a few frames around each listed frame.
double blinkAt(int frame, std::initializer_list<int> blinks)
{
    double eyes = 1.0;
    for (int at : blinks) {
        const int d = std::abs(frame - at);
        if (d < 5)
            eyes = std::min(eyes, d / 5.0);
    }
    return eyes;
}

// A mouth that opens and closes once over the frames from `at`.
double mouthAt(int frame, int at, int length, double widest)
{
    if (frame < at || frame > at + length)
        return 0.0;
    return widest * std::sin(kPi * (frame - at) / length);
}

IntroPose sleepPose(int frame, int loop)
{
    IntroPose pose = lyingPose();
    const double phase = std::cos(2 * kPi * frame / loop);
    pose.breath = phase;
    pose.sleepMarks = 0.75 + 0.25 * phase;
    pose.head.y += 2.5 * phase;
    return pose;
}

IntroPose wakeUpPose(int frame)
{
    if (frame < 14)
        return sleepPose(frame, 30);
    IntroPose pose;
    if (frame < 44) {
        // The first start: the head jerks up a little, still asleep, and sinks back.
        const double t = (frame - 14) / 30.0;
        const double lift = 0.22 * std::sin(kPi * std::min(1.0, t * 1.6)) + 0.06 * smooth(t);
        pose = blend(lyingPose(), raisedPose(), lift);
        pose.face.eyes = 0.0;
        pose.face.stretchY = 1.0 + 0.12 * std::sin(kPi * clamp01(t * 3));
    } else if (frame < 125) {
        // The second start opens the eyes, and the head rises with a little overshoot.
        const double t = (frame - 44) / 81.0;
        pose = blend(lyingPose(), raisedPose(), lerp(0.06, 1.0, overshoot(t * 1.15, 1.4)));
        pose.face.eyes = smooth((frame - 50) / 12.0);
        pose.face.stretchX = 1.0 + 0.1 * std::sin(kPi * clamp01((frame - 44) / 14.0));
    } else {
        // Awake: it looks one way and the other, blinks and murmurs.
        pose = raisedPose();
        const double look = std::sin(kPi * clamp01((frame - 130) / 35.0)) * -0.16 +
                            std::sin(kPi * clamp01((frame - 165) / 40.0)) * 0.16;
        pose.tilt = look;
        pose.head.x += 60 * look;
        pose.face.eyes = blinkAt(frame, {134, 146, 174, 186});
        pose.face.mouth = std::max({mouthAt(frame, 125, 9, 0.6), mouthAt(frame, 165, 9, 0.7),
                                    mouthAt(frame, 197, 12, 0.5)});
    }
    return pose;
}

IntroPose rollUpPose(int frame)
{
    IntroPose pose = raisedPose();
    if (frame < 4) {
        // A dip before it curls.
        pose.face.stretchY = 1.0 - 0.03 * frame;
        pose.head.y += 3.0 * frame;
        return pose;
    }
    const double t = smooth((frame - 4) / 56.0);
    pose = blend(raisedPose(), rimPose(), t);
    pose.head.y += 12.0 * (1.0 - t) * (frame < 8 ? 1.0 : 0.0);
    pose.face.stretchY = 1.0 - 0.12 * std::sin(kPi * t);
    pose.face.stretchX = 1.0 + 0.08 * std::sin(kPi * t);
    pose.face.mouth = mouthAt(frame, 76, 12, 0.7);
    return pose;
}

IntroPose rollOutPose(int frame)
{
    IntroPose pose = rimPose();
    pose.face.happy = true;
    // Backs up a little, then rolls off to the right, faster and faster.
    const double back = -28.0 * smooth(frame / 20.0);
    const double t = clamp01((frame - 20) / 80.0);
    pose.shiftX = back + (1000.0 + 28.0) * t * t;
    pose.roll = pose.shiftX / (outerRadius() + kBodyRadius);
    return pose;
}

IntroPose poseFor(const std::string& name, int frame)
{
    if (name == "sleep")
        return sleepPose(frame, 30);
    if (name == "wake-up")
        return wakeUpPose(frame);
    if (name == "wake-up-talk") {
        IntroPose pose = raisedPose();
        pose.face.mouth = kSnakeTalkMouth[static_cast<size_t>(frame % 17)];
        return pose;
    }
    if (name == "roll-up")
        return rollUpPose(frame);
    if (name == "roll-up-talk") {
        IntroPose pose = rimPose();
        pose.face.mouth = kSnakeTalkMouth[static_cast<size_t>(frame % 17)];
        return pose;
    }
    if (name == "roll-up-talk-end") {
        IntroPose pose = rimPose();
        pose.face.mouth = 0.5 * (1.0 - smooth(frame / 8.0));
        pose.face.happy = frame >= 9;
        return pose;
    }
    return rollOutPose(frame);
}

Point spiralAround(double theta, double swell, const Point& middle)
{
    const double r = (kInner + kGrowth * theta) * (1.0 + 0.012 * swell);
    const Point d = direction(kEndAngle + 2 * kPi * kTurns - theta);
    return {middle.x + d.x * r, middle.y + d.y * r};
}

// A spiral is wider on one side than the other: its middle is moved so that its outer turn's
// box is centred on the turning centre, and the curled snake spins without a wobble.
Point spiralMiddle()
{
    static const Point middle = [] {
        const double end = 2 * kPi * kTurns;
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (double theta = end - 2 * kPi; theta <= end; theta += 0.01) {
            const Point p = spiralAround(theta, 0.0, kCentre);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        return Point{2 * kCentre.x - (left + right) / 2, 2 * kCentre.y - (top + bottom) / 2};
    }();
    return middle;
}

// The spiral's point at a turn angle from the tail.
Point spiralAt(double theta, double swell)
{
    return spiralAround(theta, swell, spiralMiddle());
}

Point bezier(const Point& a, const Point& b, const Point& c, const Point& d, double t)
{
    const double s = 1.0 - t;
    return {s * s * s * a.x + 3 * s * s * t * b.x + 3 * s * t * t * c.x + t * t * t * d.x,
            s * s * s * a.y + 3 * s * s * t * b.y + 3 * s * t * t * c.y + t * t * t * d.y};
}

// The body from the tail in the coil's middle out along the spiral and up the neck into the
// head, as overlapping discs.
std::vector<BodyDisc> bodyDiscs(const IntroPose& pose, std::vector<double>* sigma)
{
    std::vector<Point> line;
    const double end = 2 * kPi * kTurns;
    for (double theta = 0.0; theta < end;) {
        line.push_back(spiralAt(theta, pose.breath));
        theta += kDiscSpacing / (kInner + kGrowth * theta);
    }
    const Point e = spiralAt(end, pose.breath);
    const Point before = spiralAt(end - 0.01, pose.breath);
    Point along{e.x - before.x, e.y - before.y};
    const double n = std::hypot(along.x, along.y);
    along = {along.x / n, along.y / n};
    // The neck leaves the coil along it and enters the face from below the face's own chin.
    const Point down{-std::sin(pose.tilt), std::cos(pose.tilt)};
    const Point attach{pose.head.x + down.x * kNeckAttach, pose.head.y + down.y * kNeckAttach};
    const double span = std::hypot(attach.x - e.x, attach.y - e.y);
    const double pull = std::max(30.0, span * 0.45);
    const Point c1{e.x + along.x * pull, e.y + along.y * pull};
    const Point c2{attach.x + down.x * pull, attach.y + down.y * pull};
    const int steps = std::max(8, static_cast<int>(span * 1.5 / kDiscSpacing));
    for (int i = 0; i <= steps; ++i)
        line.push_back(bezier(e, c1, c2, attach, static_cast<double>(i) / steps));

    std::vector<BodyDisc> discs;
    double walked = 0.0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0)
            walked += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        const size_t j = std::min(i + 1, line.size() - 1);
        const size_t k = i == 0 ? 0 : i - 1;
        Point dir{line[j].x - line[k].x, line[j].y - line[k].y};
        const double m = std::hypot(dir.x, dir.y);
        if (m > 0)
            dir = {dir.x / m, dir.y / m};
        const double grown = smooth(walked / 260.0);
        discs.push_back({line[i], lerp(kTailRadius, kBodyRadius, grown) * (1.0 + 0.02 * pose.breath), grown, dir});
        sigma->push_back(walked);
    }
    return discs;
}

// Two small "z" strokes over the sleeper's head.
void drawSleepMarks(cairo_t* cr, const IntroPose& pose)
{
    if (pose.sleepMarks <= 0.0)
        return;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 5.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Point marks[] = {{pose.head.x + 70, pose.head.y - 50}, {pose.head.x + 108, pose.head.y - 86}};
    double size = 14.0 * pose.sleepMarks;
    for (const Point& at : marks) {
        cairo_move_to(cr, at.x - size, at.y - size);
        cairo_line_to(cr, at.x + size, at.y - size);
        cairo_line_to(cr, at.x - size, at.y + size);
        cairo_line_to(cr, at.x + size, at.y + size);
        cairo_stroke(cr);
        size *= 1.35;
    }
}

void drawPose(cairo_t* cr, const IntroPose& pose)
{
    cairo_save(cr);
    cairo_translate(cr, kCentre.x + pose.shiftX, kCentre.y);
    cairo_rotate(cr, pose.roll);
    cairo_translate(cr, -kCentre.x, -kCentre.y);
    std::vector<double> sigma;
    const std::vector<BodyDisc> discs = bodyDiscs(pose, &sigma);
    drawBodyDiscs(cr, discs);
    drawBodyMarkings(cr, discs, sigma, sigma.back());
    cairo_save(cr);
    cairo_translate(cr, pose.head.x, pose.head.y);
    cairo_rotate(cr, pose.tilt);
    drawSnakeFace(cr, 0, 0, kHeadUnit, pose.face);
    cairo_restore(cr);
    cairo_restore(cr);
    drawSleepMarks(cr, pose);
}

} // namespace

void paintSnakeIntro(cairo_t* cr, const Canvas& c)
{
    const int step = std::max(1, static_cast<int>(c.params->number("step", 1)));
    const int number = static_cast<int>(c.params->number("first", 0)) + c.index;
    const IntroPose pose = poseFor(c.params->text("pose", "sleep"), number - number % step);
    cairo_scale(cr, c.width / kDesignWidth, c.height / kDesignHeight);
    if (c.params->number("shadow", 0) == 0) {
        drawPose(cr, pose);
        return;
    }
    cairo_push_group(cr);
    drawPose(cr, pose);
    cairo_pattern_t* silhouette = cairo_pop_group(cr);
    cairo_translate(cr, 10, 16);
    cairo_set_source_rgba(cr, 0, 0, 0, kShadowAlpha);
    cairo_mask(cr, silhouette);
    cairo_pattern_destroy(silhouette);
}

} // namespace art
