/*
 * Finds the bounds of a transformed rectangle, and combines, inverts and extracts 2D affine
 * transforms. The functions share no state; only transformRect works in double precision, the
 * others stay in float.
 */
#include "engine/base/AffineTransform.h"

#include "engine/base/Mat4.h"

#include <algorithm>

namespace engine {

namespace {

// Corners are mapped in double precision so that large translations do not round away
// the extent of small rectangles before the bounds are taken.
Vec2 applyWide(const AffineTransform& t, float x, float y)
{
    // Widening the coefficients makes the whole sum double, so rounding to float happens once, at
    // the return.
    const double px = double(t.a) * x + double(t.c) * y + double(t.tx);
    const double py = double(t.b) * x + double(t.d) * y + double(t.ty);
    return {float(px), float(py)};
}

} // namespace

Rect transformRect(const Rect& rect, const AffineTransform& t)
{
    const float left = rect.getMinX();
    const float bottom = rect.getMinY();
    const float right = rect.getMaxX();
    const float top = rect.getMaxY();

    // All four corners are needed because a rotation or a negative scale can make any of them the
    // extreme. A quarter turn (a=0, b=1, c=-1, d=0) takes the rectangle 0,0 sized 2 x 1 to -1,0
    // sized 1 x 2.
    const Vec2 corners[4] = {applyWide(t, left, bottom), applyWide(t, right, bottom),
                             applyWide(t, left, top), applyWide(t, right, top)};
    const float minX = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const float maxX = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const float minY = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    const float maxY = std::max({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform concatAffine(const AffineTransform& t1, const AffineTransform& t2)
{
    // Argument order matters, since t2 also acts on t1's translation: a move by 10 followed by a
    // scale of 2 gives tx = 20, the reverse order gives 10.
    return AffineTransform(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

AffineTransform invertAffine(const AffineTransform& t)
{
    // k is the reciprocal of the determinant. The new translation undoes the old one through the
    // inverted linear part: scale 2 with tx = 10 inverts to scale 0.5 with tx = -5.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform(k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
                           k * (t.b * t.tx - t.a * t.ty));
}

void affineFromMatrix(const Mat4& m, AffineTransform* out)
{
    *out = AffineTransform(m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]);
}

} // namespace engine
