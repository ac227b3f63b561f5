// The 2D affine transform (x, y) -> (a x + c y + tx, b x + d y + ty).
#pragma once

#include "engine/base/Rect.h"

namespace engine {

class Mat4;

struct AffineTransform {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    constexpr AffineTransform() = default;
    constexpr AffineTransform(float aa, float bb, float cc, float dd, float ttx, float tty)
        : a(aa), b(bb), c(cc), d(dd), tx(ttx), ty(tty)
    {
    }

    static const AffineTransform IDENTITY;
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

// The smallest upright rectangle holding the four transformed corners of rect.
Rect transformRect(const Rect& rect, const AffineTransform& t);

// The transform that applies t1 first and t2 second.
AffineTransform concatAffine(const AffineTransform& t1, const AffineTransform& t2);

// A singular transform gives infinities or NaNs; callers that can meet one check first.
AffineTransform invertAffine(const AffineTransform& t);

// The 2D part and x/y translation of a column-major 4x4 matrix.
void affineFromMatrix(const Mat4& m, AffineTransform* out);

} // namespace engine
