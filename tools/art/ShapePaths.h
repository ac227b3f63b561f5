#pragma once

typedef struct _cairo cairo_t;

namespace art {

constexpr double kPi = 3.14159265358979323846;

// The tile shapes, in the order of the game's tile kinds.
enum class Shape { Square, Triangle, Circle, Hexagon, Star, Cross };

// A regular polygon of `sides` corners on a circle of radius r, the first corner at angle `turn`.
void polygon(cairo_t* cr, double cx, double cy, double r, int sides, double turn);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// The shape fitted to a circle of radius r about (cx, cy).
void shapePath(cairo_t* cr, Shape shape, double cx, double cy, double r);

} // namespace art
