#pragma once

#include <array>
#include <vector>

typedef struct _cairo cairo_t;

namespace art {

// The mascot's parts, shared by its hanging frames and its intro: white art with grey shading
// and near-black eyes and mouth.

struct HeadPose {
    double size = 1.0;     // uniform scale about the head's centre (the pop-in)
    double stretchX = 1.0; // squash and stretch about the neck's end
    double stretchY = 1.0;
    double drop = 1.0;     // how far down the neck the head hangs, 1 at rest
    double lift = 0.0;     // pixels the head is raised (canvas heights / 320)
    double mouth = 0.0;    // 0 closed .. 1 widest
    double eyes = 1.0;     // 0 shut .. 1 open
    bool happy = false;    // eyes squeezed into arcs
};

// The face, centred at (cx, cy); u is the pixels of one unit of the 320-unit head canvas.
void drawSnakeFace(cairo_t* cr, double cx, double cy, double u, const HeadPose& pose);

// The talk loop's mouth, widest on frames 1, 5, 10 and 15; it wraps from 16 back to 0.
extern const std::array<double, 17> kSnakeTalkMouth;

struct Point {
    double x;
    double y;
};

struct BodyDisc {
    Point at;
    double radius;
    double shading;  // 0 flat like the line, 1 fully shaded
    Point along;     // unit direction of travel towards the tail
};

// The body as overlapping discs, shaded below and lit above.
void drawBodyDiscs(cairo_t* cr, const std::vector<BodyDisc>& discs);
// Markings along the back every tenth of the body's length, so they travel with it; sigma is
// each disc's distance along the body.
void drawBodyMarkings(cairo_t* cr, const std::vector<BodyDisc>& discs, const std::vector<double>& sigma,
                      double length);

} // namespace art
