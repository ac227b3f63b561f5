#pragma once

#include "engine/base/Rect.h"

namespace engine {

struct Vec3;

// A developer's measure of fill: the pixels the draws of a frame cover, each as often as it is
// drawn over, against the pixels of the window. Shapes are counted as the renderer is given
// them, cut to the visible area; what a fragment stage discards still counts.
class OverdrawCounter {
public:
    // Starts a frame: the visible area in points and the pixels a point holds.
    void beginFrame(const Rect& visible, float pixelsPerPoint);

    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c);

    // Of the frame so far: the pixels drawn, and that over the window's pixels.
    double getShadedPixels() const { return _shaded; }
    double getOverdraw() const;

private:
    Rect _visible;
    float _pixelsPerPoint = 1.0f;
    double _shaded = 0.0;
};

}  // namespace engine
