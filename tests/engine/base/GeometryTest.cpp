/*
 * Covers the maths value types for vectors, sizes, rectangles and 2D affine transforms, together
 * with the free functions that combine them. Equality on these types allows a tiny difference per
 * component, so exact-looking comparisons here still tolerate rounding below that limit. Results
 * that involve rotation or inversion use wider tolerances. Degenerate inputs such as zero length,
 * negative extent and a singular matrix are part of the expected behaviour and have their own
 * cases.
 */
#include "engine/base/AffineTransform.h"
#include "engine/base/Mat4.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/base/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

using namespace engine;

namespace {

// Fails the build if one of these types gains a non-trivial copy or destructor.
static_assert(std::is_trivially_copyable_v<Vec2> && std::is_trivially_copyable_v<Size> &&
              std::is_trivially_copyable_v<Rect> && std::is_trivially_copyable_v<Vec3> &&
              std::is_trivially_copyable_v<AffineTransform>);

struct NormalizeCase {
    Vec2 in;
    Vec2 expected;
};

TEST(Vec2Test, NormalizeScalesToUnitLengthAndLeavesDegenerateVectorsAlone)
{
    // (3, 4) has length 5 and becomes (0.6, 0.8). The square of 1e-38 underflows to zero in a
    // float, so that vector is treated like the zero vector and stays unchanged, which avoids a
    // division by almost nothing.
    const NormalizeCase cases[] = {
        {{3.0f, 4.0f}, {0.6f, 0.8f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{1e-38f, 0.0f}, {1e-38f, 0.0f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{0.0f, -2.5f}, {0.0f, -1.0f}},
        {{-5.0f, 5.0f}, {-0.70710677f, 0.70710677f}},
    };
    for (const auto& c : cases) {
        Vec2 v = c.in;
        v.normalize();
        EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.in.x << "," << c.in.y;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.in.x << "," << c.in.y;

        const Vec2 copy = c.in.getNormalized();
        EXPECT_FLOAT_EQ(copy.x, c.expected.x);
        EXPECT_FLOAT_EQ(copy.y, c.expected.y);
    }

    const Vec2 original(3.0f, 4.0f);
    (void)original.getNormalized();
    EXPECT_EQ(original.x, 3.0f);
}

TEST(Vec2Test, EqualsUsesStrictEpsilonPerComponent)
{
    struct Case {
        Vec2 a, b;
        bool equal;
    };
    // The limit is FLT_EPSILON, about 1.19e-7, and the difference must be strictly smaller. So
    // 1e-7 passes, 2e-7 fails and a difference of exactly FLT_EPSILON fails too. NaN is not even
    // equal to itself, because comparisons with it are false.
    const Case cases[] = {
        {{0, 0}, {2e-7f, 0}, false},
        {{0, 0}, {1e-7f, 0}, true},
        {{0, 0}, {0, -2e-7f}, false},
        {{0, 0}, {0, -1e-7f}, true},
        {{0, 0}, {FLT_EPSILON, 0}, false},
        {{5, 5}, {5, 5}, true},
        {{NAN, 0}, {NAN, 0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
        EXPECT_EQ(c.b.equals(c.a), c.equal);
        // The operator has to give the same tolerant answer as equals.
        EXPECT_EQ(c.a == c.b, c.equal);
    }
}

TEST(Vec2Test, ArithmeticLengthDistanceAndDot)
{
    const Vec2 a(1.0f, 2.0f);
    const Vec2 b(4.0f, 6.0f);
    EXPECT_EQ(a + b, Vec2(5.0f, 8.0f));
    EXPECT_EQ(b - a, Vec2(3.0f, 4.0f));
    EXPECT_EQ(-a, Vec2(-1.0f, -2.0f));
    EXPECT_EQ(a * 3.0f, Vec2(3.0f, 6.0f));
    EXPECT_EQ(3.0f * a, Vec2(3.0f, 6.0f));
    EXPECT_EQ(b / 2.0f, Vec2(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(a.dot(b), 16.0f);
    EXPECT_FLOAT_EQ((b - a).length(), 5.0f);
    EXPECT_FLOAT_EQ(a.distance(b), 5.0f);
    EXPECT_FLOAT_EQ(b.distance(a), 5.0f);

    Vec2 c = a;
    c += b;
    c -= Vec2(1.0f, 1.0f);
    c *= 2.0f;
    // Traced for x: 1 + 4 - 1 is 4, doubled to 8. For y: 2 + 6 - 1 is 7, doubled to 14.
    EXPECT_EQ(c, Vec2(8.0f, 14.0f));
}

TEST(Vec3Test, NormalizeCrossDotAndSubtract)
{
    Vec3 v(0.0f, 3.0f, 4.0f);
    v.normalize();
    EXPECT_TRUE(v.equals(Vec3(0.0f, 0.6f, 0.8f)));
    Vec3 tiny(1e-38f, 0.0f, 0.0f);
    tiny.normalize();
    EXPECT_EQ(tiny.x, 1e-38f);

    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, 5, 6)), 32.0f);
    EXPECT_FLOAT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32.0f);

    // The output may alias either input.
    Vec3 p(1, 0, 0);
    Vec3 q(0, 1, 0);
    // The result lands in the first input, so all three components must be computed before any is
    // stored.
    Vec3::cross(p, q, &p);
    EXPECT_EQ(p, Vec3(0, 0, 1));
    Vec3 r(2, 3, 4);
    Vec3 s(5, 6, 7);
    Vec3::cross(r, s, &s);
    // Here the second input is overwritten, and the expected value is (-3, 6, -3). With no zero
    // components, reading an already replaced one would change the result.
    EXPECT_EQ(s, Vec3(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5));

    Vec3 d;
    Vec3::subtract(Vec3(5, 5, 5), Vec3(1, 2, 3), &d);
    EXPECT_EQ(d, Vec3(4, 3, 2));
}

TEST(SizeTest, ArithmeticAndEquality)
{
    const Size a(10.0f, 20.0f);
    const Size b(2.0f, 4.0f);
    EXPECT_EQ(a + b, Size(12.0f, 24.0f));
    EXPECT_EQ(a - b, Size(8.0f, 16.0f));
    EXPECT_EQ(a * 0.5f, Size(5.0f, 10.0f));
    EXPECT_EQ(a / 2.0f, Size(5.0f, 10.0f));
    // Dividing by a size works per component: 10 / 2 and 20 / 4.
    EXPECT_EQ(a / b, Size(5.0f, 5.0f));
    // Division by zero is not intercepted and follows float rules, giving infinity.
    EXPECT_TRUE(std::isinf((a / 0.0f).width));
    EXPECT_EQ(Size(Vec2(3.0f, -4.0f)), Size(3.0f, -4.0f));
    EXPECT_TRUE(Size::ZERO.equals(Size()));
    // Floats near 10 are about 9.5e-7 apart, so adding 5e-7 rounds up to the next one. The real
    // difference is then well above the tolerance.
    EXPECT_TRUE(a.equals(Size(10.0f + 5e-7f, 20.0f)) == false);
    EXPECT_TRUE(Size(0, 0).equals(Size(1e-7f, -1e-7f)));

    Size c;
    c.setSize(-1.0f, 2.0f);
    // Negative extents are stored as given, not clamped or flipped.
    EXPECT_EQ(c.width, -1.0f);
    EXPECT_EQ(c.height, 2.0f);
}

TEST(RectTest, ContainsPointIncludesEveryEdge)
{
    struct Case {
        Rect rect;
        Vec2 point;
        bool inside;
    };
    // Edges count as inside on all four sides, so a rectangle of zero size still contains its own
    // origin. With negative extents the maximum, 5, lies below the minimum, 10, and (7, 7) cannot
    // satisfy both bounds.
    const Case cases[] = {
        {{0, 0, 10, 5}, {5, 2}, true},
        {{0, 0, 10, 5}, {0, 0}, true},
        {{0, 0, 10, 5}, {10, 5}, true},
        {{0, 0, 10, 5}, {10, 0}, true},
        {{0, 0, 10, 5}, {0, 5}, true},
        {{0, 0, 10, 5}, {10.001f, 2}, false},
        {{0, 0, 10, 5}, {5, -0.001f}, false},
        {{3, 4, 0, 0}, {3, 4}, true},
        {{3, 4, 0, 0}, {3, 4.001f}, false},
        {{10, 10, -5, -5}, {7, 7}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.containsPoint(c.point), c.inside) << c.point.x << "," << c.point.y;
    }
}

TEST(RectTest, BoundsSetRectAndEquals)
{
    Rect r;
    r.setRect(1.0f, 2.0f, -3.0f, 4.0f);
    EXPECT_EQ(r.getMinX(), 1.0f);
    // The maximum is simply origin plus width, 1 + -3, so it can be smaller than the minimum.
    EXPECT_EQ(r.getMaxX(), -2.0f);
    EXPECT_EQ(r.getMinY(), 2.0f);
    EXPECT_EQ(r.getMaxY(), 6.0f);
    EXPECT_EQ(r.size.width, -3.0f);

    // Values near zero, where a tenth of a millionth is representable.
    const Rect a(Vec2(0, 0), Size(0.25f, 0.25f));
    EXPECT_TRUE(a.equals(Rect(0, 0, 0.25f, 0.25f)));
    EXPECT_TRUE(a.equals(Rect(1e-7f, -1e-7f, 0.25f + 1e-7f, 0.25f - 1e-7f)));
    EXPECT_FALSE(a.equals(Rect(0, 0, 0.25f + 2e-7f, 0.25f)));
    EXPECT_FALSE(a.equals(Rect(0, 2e-7f, 0.25f, 0.25f)));
    EXPECT_TRUE(Rect::ZERO.equals(Rect()));
}

TEST(RectTest, IntersectsOnlyWhenSharingMoreThanAnEdgeAndUnionHoldsBoth)
{
    struct Case {
        Rect a;
        Rect b;
        bool intersect;
        Rect both;
    };
    // Rectangles that only touch, such as one ending at x = 10 and one starting there, do not
    // intersect, unlike the point test, which includes edges. The union spans both even when they
    // are apart: from (-3, -4) to (10, 5) gives 13 by 9.
    const Case cases[] = {
        {{0, 0, 10, 5}, {5, 2, 10, 10}, true, {0, 0, 15, 12}},
        {{0, 0, 10, 5}, {10, 0, 4, 5}, false, {0, 0, 14, 5}},
        {{0, 0, 10, 5}, {0, 5, 10, 1}, false, {0, 0, 10, 6}},
        {{0, 0, 10, 5}, {-3, -4, 2, 2}, false, {-3, -4, 13, 9}},
        {{0, 0, 10, 10}, {2, 2, 1, 1}, true, {0, 0, 10, 10}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.intersectsRect(c.b), c.intersect) << c.b.origin.x << "," << c.b.origin.y;
        // Asked both ways round, since intersection must not depend on the order.
        EXPECT_EQ(c.b.intersectsRect(c.a), c.intersect) << c.b.origin.x << "," << c.b.origin.y;
        EXPECT_TRUE(c.a.unionWith(c.b).equals(c.both)) << c.b.origin.x << "," << c.b.origin.y;
    }
}

// Compares field by field so that a failure names the one that is off, with a tolerance for the
// rounding in rotated results.
void expectRectNear(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-5f);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-5f);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-5f);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-5f);
}

TEST(AffineTransformTest, TransformRectBoundsTheTransformedCorners)
{
    struct Case {
        AffineTransform t;
        Rect in;
        Rect expected;
    };
    // A point maps to (a*x + c*y + tx, b*x + d*y + ty). The first case is a quarter turn sending
    // (x, y) to (-y, x), so a 2 by 1 box becomes 1 by 2 starting at x = -1. The mirrored case maps
    // x from 1..3 to -3..-1, so the result must be rebuilt from the smallest and largest corner
    // values to keep its width positive.
    const Case cases[] = {
        {{0, 1, -1, 0, 0, 0}, {0, 0, 2, 1}, {-1, 0, 1, 2}},
        {AffineTransform::IDENTITY, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{2, 0, 0, 3, 10, 20}, {1, 1, 1, 1}, {12, 23, 2, 3}},
        {{-1, 0, 0, 1, 0, 0}, {1, 0, 2, 1}, {-3, 0, 2, 1}},
        {{0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f, 0, 0}, {0, 0, 1, 1},
         {-0.70710677f, 0, 1.4142135f, 1.4142135f}},
    };
    for (const auto& c : cases) {
        expectRectNear(transformRect(c.in, c.t), c.expected);
    }
}

TEST(AffineTransformTest, ConcatAppliesFirstThenSecondAndInverseUndoes)
{
    const AffineTransform translate(1, 0, 0, 1, 5, 0);
    const AffineTransform scale(2, 0, 0, 2, 0, 0);
    // Translate first, then scale: the translation is scaled too.
    const AffineTransform ts = concatAffine(translate, scale);
    EXPECT_FLOAT_EQ(ts.tx, 10.0f);
    EXPECT_FLOAT_EQ(ts.a, 2.0f);
    const AffineTransform st = concatAffine(scale, translate);
    // In the other order the offset is added after scaling and stays 5, where the first order gave
    // 5 * 2 = 10.
    EXPECT_FLOAT_EQ(st.tx, 5.0f);

    const AffineTransform transforms[] = {
        translate, scale, {0, 1, -1, 0, 3, -7}, {1.5f, 0.2f, -0.4f, 0.8f, 12.5f, -3.25f},
        {0.5f, 0.5f, 0.5f, -0.5f, 100, 200},
    };
    for (const auto& t : transforms) {
        // Checks the inverse on both sides, since a mistake in the order of multiplication could
        // cancel on one of them.
        for (const auto& product : {concatAffine(t, invertAffine(t)), concatAffine(invertAffine(t), t)}) {
            EXPECT_NEAR(product.a, 1.0f, 1e-5f);
            EXPECT_NEAR(product.b, 0.0f, 1e-5f);
            EXPECT_NEAR(product.c, 0.0f, 1e-5f);
            EXPECT_NEAR(product.d, 1.0f, 1e-5f);
            // The offsets go up to 200, so their rounding error is larger than that of the other
            // four values and gets a looser limit.
            EXPECT_NEAR(product.tx, 0.0f, 1e-4f);
            EXPECT_NEAR(product.ty, 0.0f, 1e-4f);
        }
    }

    // The determinant is 1 * 4 - 2 * 2 = 0. No inverse exists, and the caller gets non-finite
    // values instead of an error, so it has to check for them if singular input is possible.
    const AffineTransform singular = invertAffine(AffineTransform(1, 2, 2, 4, 0, 0));
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(AffineTransformTest, FromMatrixTakesThe2DPartAndTranslation)
{
    float values[16];
    for (int i = 0; i < 16; ++i) {
        // Each element holds its index plus one, so a result shows where it was read from: 5 came
        // from index 4, the start of the second column, and 13 from index 12, the start of the
        // translation column.
        values[i] = float(i + 1);
    }
    AffineTransform t;
    affineFromMatrix(Mat4(values), &t);
    EXPECT_EQ(t.a, 1.0f);
    EXPECT_EQ(t.b, 2.0f);
    EXPECT_EQ(t.c, 5.0f);
    EXPECT_EQ(t.d, 6.0f);
    EXPECT_EQ(t.tx, 13.0f);
    EXPECT_EQ(t.ty, 14.0f);
}

} // namespace
