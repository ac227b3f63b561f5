/*
 * Checks the 4x4 matrix class through small builders that return a matrix by value in place of the
 * out-parameter calls. Expected results come from points or matrices worked out by hand, or from
 * an equivalent call that must agree. Two comparisons serve different claims: a tolerance per
 * element where rounding is expected, and raw bits where a matrix must be untouched or two call
 * forms must agree exactly. The conventions pinned here are column-major storage, column vectors,
 * a view looking along negative z and clip depth from 0 to 1.
 */
#include "engine/base/Mat4.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

using namespace engine;

namespace {

// A hand-written copy constructor or destructor, or a virtual function, would stop this file
// compiling.
static_assert(std::is_trivially_copyable_v<Mat4>);

// Values run down the first column, then the second, and so on. Those left out stay zero, so an
// empty list gives the zero matrix, not the identity. Pass at most 16, as the loop does not check.
Mat4 fromValues(std::initializer_list<float> columnMajor)
{
    float values[16] = {};
    int i = 0;
    for (float v : columnMajor) {
        values[i++] = v;
    }
    return Mat4(values);
}

Mat4 translation(float x, float y, float z)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

Mat4 scaling(float x, float y, float z)
{
    Mat4 m;
    Mat4::createScale(x, y, z, &m);
    return m;
}

// The angle is in radians, unlike the field of view of createPerspective, which is in degrees. The
// axis need not have unit length.
Mat4 rotation(const Vec3& axis, float radians)
{
    Mat4 m;
    Mat4::createRotation(Quaternion(axis, radians), &m);
    return m;
}

// A tolerance of 0 asks for equal values, yet still accepts 0 against -0. A NaN on either side
// fails.
void expectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

// Stricter than comparing floats in telling 0 from -0, and looser in that a NaN matches the same
// NaN. The singular matrix holding a NaN can only be compared this way.
bool sameBits(const Mat4& a, const Mat4& b)
{
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// Clip-space position of a view-space point after the perspective divide.
Vec3 project(const Mat4& projection, const Vec3& p)
{
    Vec4 clip;
    projection.transformVector(Vec4(p.x, p.y, p.z, 1.0f), &clip);
    return Vec3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w);
}

TEST(Mat4Test, ConstructionIsIdentityOrCopiesColumnMajor)
{
    const Mat4 identity;
    EXPECT_TRUE(identity.isIdentity());
    EXPECT_TRUE(sameBits(identity, Mat4::IDENTITY));

    // Element (row, column) is stored at column * 4 + row, so the x offset, in row 0 of column 3,
    // is m[12].
    const Mat4 t = translation(1, 2, 3);
    EXPECT_EQ(t.m[12], 1.0f);
    EXPECT_EQ(t.m[13], 2.0f);
    EXPECT_EQ(t.m[14], 3.0f);
    EXPECT_FALSE(t.isIdentity());

    const Mat4 copied(t.m);
    EXPECT_TRUE(sameBits(copied, t));
}

TEST(Mat4Test, PerspectiveMapsNearAndFarToZeroAndOne)
{
    struct Case {
        float fov, aspect, zNear, zFar;
    };
    // Fields are the full vertical angle in degrees, width over height, and the two plane
    // distances. The distances are positive although the points they stand for have negative z.
    const Case cases[] = {{60, 1, 1, 100}, {45, 1.5f, 0.1f, 1000}, {60, 0.75f, 10, 1519.23f}};
    for (const auto& c : cases) {
        Mat4 p;
        Mat4::createPerspective(c.fov, c.aspect, c.zNear, c.zFar, &p);
        EXPECT_NEAR(project(p, Vec3(0, 0, -c.zNear)).z, 0.0f, 1e-5f) << c.fov;
        EXPECT_NEAR(project(p, Vec3(0, 0, -c.zFar)).z, 1.0f, 1e-5f) << c.fov;
        // Depth is not linear in distance, so only the open range is checked: with planes at 1 and
        // 100, the midpoint 50.5 lands at about 0.99, not 0.5.
        const float midDepth = project(p, Vec3(0, 0, -(c.zNear + c.zFar) / 2)).z;
        EXPECT_GT(midDepth, 0.0f);
        EXPECT_LT(midDepth, 1.0f);

        // A point on the top edge of the field of view lands on the top of clip space.
        const float halfHeight = c.zNear * std::tan(c.fov * 0.5f * 3.14159265f / 180.0f);
        EXPECT_NEAR(project(p, Vec3(0, halfHeight, -c.zNear)).y, 1.0f, 1e-4f);
        // The angle given is vertical, so the right edge lies aspect times as far out as the top
        // edge. For 60 degrees, aspect 1.5 and near 1 that would be 0.577 up and 0.866 across.
        EXPECT_NEAR(project(p, Vec3(halfHeight * c.aspect, 0, -c.zNear)).x, 1.0f, 1e-4f);
    }
}

TEST(Mat4Test, PerspectiveWithoutUsableTangentLeavesTheOutputAlone)
{
    // The projection needs the tangent of half the angle. Half of 0 or 360 degrees has tangent 0,
    // and half of 180 or -180 is a right angle, where the tangent has no finite value.
    for (float fov : {0.0f, 180.0f, -180.0f, 360.0f}) {
        // Starting from a translation shows that the output is left alone, which a fresh matrix
        // could not tell from a reset to identity.
        Mat4 p = translation(7, 8, 9);
        Mat4::createPerspective(fov, 1.0f, 1.0f, 100.0f, &p);
        EXPECT_TRUE(sameBits(p, translation(7, 8, 9))) << fov;
    }
}

TEST(Mat4Test, OrthographicMapsTheBoxOntoClipSpace)
{
    struct Case {
        float left, right, bottom, top, zNear, zFar;
        Vec3 in, out;
    };
    // The near distance is measured along negative z: with zNear -1, z = 1 lies on the near plane
    // and gives depth 0, while z = -1 gives depth 1. In the third case 50 of 100, 25 of 50 and z =
    // 0 are midpoints, hence 0, 0 and 0.5.
    const Case cases[] = {
        {0, 100, 0, 50, -1, 1, {0, 0, 1}, {-1, -1, 0}},
        {0, 100, 0, 50, -1, 1, {100, 50, -1}, {1, 1, 1}},
        {0, 100, 0, 50, -1, 1, {50, 25, 0}, {0, 0, 0.5f}},
        {0, 640, 0, 480, -1024, 1024, {640, 0, 1024}, {1, -1, 0}},
        {-1, 1, -1, 1, -1, 1, {0.5f, -0.5f, -1}, {0.5f, -0.5f, 1}},
    };
    for (const auto& c : cases) {
        Mat4 o;
        Mat4::createOrthographicOffCenter(c.left, c.right, c.bottom, c.top, c.zNear, c.zFar, &o);
        Vec3 r;
        o.transformPoint(c.in, &r);
        EXPECT_TRUE(r.equals(c.out)) << r.x << "," << r.y << "," << r.z;
        Vec4 homogeneous;
        o.transformVector(Vec4(c.in.x, c.in.y, c.in.z, 1.0f), &homogeneous);
        // An orthographic matrix leaves w at exactly 1, so its result needs no divide.
        EXPECT_EQ(homogeneous.w, 1.0f);
    }
}

TEST(Mat4Test, InverseUndoesInvertibleMatrices)
{
    Mat4 perspective;
    Mat4::createPerspective(60, 1.5f, 1, 100, &perspective);
    Mat4 view;
    Mat4::createLookAt(Vec3(3, 4, 5), Vec3(0, 0, 0), Vec3(0, 1, 0), &view);
    // The perspective matrices and the last one have a bottom row other than 0, 0, 0, 1, so an
    // inverse that assumed an affine matrix would fail on them.
    const Mat4 cases[] = {
        Mat4::IDENTITY,
        translation(10, -20, 30),
        scaling(2, 0.5f, -4),
        rotation(Vec3(1, 2, 3), 1.1f),
        translation(5, 6, 7) * rotation(Vec3(0, 0, 1), 0.7f) * scaling(3, 3, 1),
        perspective,
        perspective * view,
        fromValues({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 2}),
    };
    for (const auto& m : cases) {
        Mat4 inv = m;
        ASSERT_TRUE(inv.inverse());
        // Both orders are checked, and getInversed must give the same values as the in-place form.
        expectMatrixNear(m * inv, Mat4::IDENTITY, 1e-4f);
        expectMatrixNear(inv * m, Mat4::IDENTITY, 1e-4f);
        expectMatrixNear(m.getInversed(), inv, 0.0f);
    }
}

TEST(Mat4Test, SingularInverseFailsAndLeavesTheMatrixUnchanged)
{
    // In the third matrix the second column is twice the first. The fourth has an inverse on
    // paper, but its determinant of about 1e-39 counts as zero. The last has a NaN determinant,
    // for which a comparison such as "smaller than a limit" is false, so a check for small values
    // alone would let it through.
    const Mat4 cases[] = {
        fromValues({}),
        scaling(1, 0, 1),
        fromValues({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 1, 0}),
        scaling(1e-13f, 1e-13f, 1e-13f),
        fromValues({NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
    };
    for (const auto& m : cases) {
        Mat4 inv = m;
        EXPECT_FALSE(inv.inverse());
        EXPECT_TRUE(sameBits(inv, m));
        // With no inverse to give, getInversed returns the original matrix, so callers who need to
        // know must use the bool of inverse().
        EXPECT_TRUE(sameBits(m.getInversed(), m));
    }
}

TEST(Mat4Test, MultiplyComposesRightToLeftAndAllowsAliasing)
{
    const Mat4 a = translation(10, 0, 0);
    const Mat4 b = scaling(2, 2, 2);
    Vec3 p;
    (a * b).transformPoint(Vec3(1, 1, 1), &p);
    EXPECT_EQ(p, Vec3(12, 2, 2)); // scaled first, then moved

    const Mat4 x = fromValues({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The third column is all ones, so the element checked below is simply the sum of a row of x:
    // 2 + 6 + 10 + 14 = 32.
    const Mat4 y = fromValues({-2, 0.5f, 3, 1, 4, -1, 0, 2, 1, 1, 1, 1, 0, 3, -3, 0.25f});
    Mat4 expected;
    Mat4::multiply(x, y, &expected);
    // Row 1 of x times column 2 of y.
    EXPECT_FLOAT_EQ(expected.m[2 * 4 + 1], 2 * 1 + 6 * 1 + 10 * 1 + 14 * 1);

    // Each element of a product reads a whole row and a whole column. If the output is also an
    // input, storing elements before the inputs are fully read would spoil later ones. The calls
    // below cover the output as left factor, as right factor and as both.
    Mat4 intoFirst = x;
    Mat4::multiply(intoFirst, y, &intoFirst);
    Mat4 intoSecond = y;
    Mat4::multiply(x, intoSecond, &intoSecond);
    Mat4 member = x;
    member.multiply(y);
    Mat4 memberDst = x;
    memberDst.multiply(y, &memberDst);
    Mat4 squared = x;
    Mat4::multiply(squared, squared, &squared);
    Mat4 operatorForm = x;
    operatorForm *= y;
    for (const Mat4* m : {&intoFirst, &intoSecond, &member, &memberDst, &operatorForm}) {
        EXPECT_TRUE(sameBits(*m, expected));
    }
    // Checked apart from the others because its product is x times x, not x times y.
    EXPECT_TRUE(sameBits(squared, x * x));

    Mat4 scaled = x;
    // The factor reaches all 16 elements, the bottom row included, so this is not the same as a
    // scaling transform.
    Mat4::multiply(scaled, 0.5f, &scaled);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(scaled.m[i], x.m[i] * 0.5f);
    }
}

TEST(Mat4Test, TransformVectorFormsHonourW)
{
    const Mat4 m = translation(1, 2, 3) * scaling(2, 3, 4);
    struct Case {
        Vec4 in;
        Vec4 out;
    };
    // The matrix scales by (2, 3, 4) and then adds w times (1, 2, 3). So w = 1 gives 2+1, 3+2,
    // 4+3, w = 0 drops the move, and w = 2 applies it twice.
    const Case cases[] = {
        {{1, 1, 1, 1}, {3, 5, 7, 1}},
        {{1, 1, 1, 0}, {2, 3, 4, 0}},
        {{0, 0, 0, 2}, {2, 4, 6, 2}},
    };
    for (const auto& c : cases) {
        Vec3 three;
        // This form writes x, y and z only and does not divide by w: the third case gives (2, 4,
        // 6), not (1, 2, 3).
        m.transformVector(c.in.x, c.in.y, c.in.z, c.in.w, &three);
        EXPECT_EQ(three, Vec3(c.out.x, c.out.y, c.out.z));
        Vec4 four;
        m.transformVector(c.in, &four);
        EXPECT_EQ(four, c.out);
        Vec4 inPlace = c.in;
        m.transformVector(&inPlace);
        EXPECT_EQ(inPlace, c.out);
    }

    // A Vec3 passed to transformVector counts as w = 0 and to transformPoint as w = 1, so only the
    // point is moved. Both calls write over their own input.
    Vec3 direction(1, 1, 1);
    m.transformVector(direction, &direction);
    EXPECT_EQ(direction, Vec3(2, 3, 4));
    Vec3 point(1, 1, 1);
    m.transformPoint(&point);
    EXPECT_EQ(point, Vec3(3, 5, 7));
}

TEST(Mat4Test, LookAtMovesTheEyeToTheOriginFacingNegativeZ)
{
    struct Case {
        Vec3 eye, target, up;
    };
    // The last up vector is neither of unit length nor at right angles to the line of sight, and
    // both must be accepted.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}},
        {{160, 120, 207.8461f}, {160, 120, 0}, {0, 1, 0}},
        {{3, -4, 2}, {1, 1, 1}, {0, 0, 7}},
    };
    for (const auto& c : cases) {
        Mat4 view;
        Mat4::createLookAt(c.eye, c.target, c.up, &view);
        Vec3 eye;
        view.transformPoint(c.eye, &eye);
        EXPECT_NEAR(eye.length(), 0.0f, 1e-4f);
        Vec3 target;
        view.transformPoint(c.target, &target);
        const float distance = (c.eye - c.target).length();
        EXPECT_NEAR(target.x, 0.0f, 1e-4f);
        EXPECT_NEAR(target.y, 0.0f, 1e-4f);
        EXPECT_NEAR(target.z, -distance, 1e-3f);
        // A determinant of 1 means a rotation and a move without scale or mirror, so the length of
        // the up vector must not leak into the view.
        EXPECT_NEAR(view.determinant(), 1.0f, 1e-5f);

        Mat4 fromFloats;
        Mat4::createLookAt(c.eye.x, c.eye.y, c.eye.z, c.target.x, c.target.y, c.target.z, c.up.x,
                           c.up.y, c.up.z, &fromFloats);
        EXPECT_TRUE(sameBits(fromFloats, view));
    }
    // Up stays up on screen.
    Mat4 view;
    Mat4::createLookAt(Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(0, 2, 0), &view);
    Vec3 up;
    view.transformVector(Vec3(0, 1, 0), &up);
    EXPECT_EQ(up, Vec3(0, 1, 0));
}

TEST(Mat4Test, RotationFromQuaternionTurnsCounterClockwiseAboutTheAxis)
{
    struct Case {
        Vec3 axis;
        Vec3 in, out;
    };
    // A quarter turn carries x to y, y to z and z to x, which fixes the right-handed direction.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        Vec3 r;
        rotation(c.axis, 1.5707964f).transformVector(c.in, &r);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f);
        EXPECT_NEAR(r.y, c.out.y, 1e-6f);
        EXPECT_NEAR(r.z, c.out.z, 1e-6f);
    }
    // The old translation must be gone afterwards: createRotation writes the whole matrix, not
    // just its 3x3 part.
    Mat4 fromIdentity = translation(1, 2, 3);
    Mat4::createRotation(Quaternion(), &fromIdentity);
    EXPECT_TRUE(fromIdentity.isIdentity());
}

TEST(Mat4Test, DecomposeRecoversTranslationRotationAndScale)
{
    const Quaternion q = Quaternion(Vec3(1, -2, 0.5f), 0.9f);
    // Decomposition assumes this order: scale first, then rotation, then translation.
    const Mat4 m = translation(4, 5, 6) * rotation(Vec3(1, -2, 0.5f), 0.9f) * scaling(2, 3, 0.5f);

    Vec3 scale;
    Quaternion rot;
    Vec3 move;
    EXPECT_TRUE(m.decompose(&scale, &rot, &move));
    EXPECT_TRUE(move.equals(Vec3(4, 5, 6)));
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(scale.y, 3.0f, 1e-5f);
    EXPECT_NEAR(scale.z, 0.5f, 1e-5f);
    // q and -q are the same rotation, but the components are compared directly, so the sign
    // matters too. Here w is cos(0.45), about 0.9.
    EXPECT_NEAR(rot.x, q.x, 1e-5f);
    EXPECT_NEAR(rot.y, q.y, 1e-5f);
    EXPECT_NEAR(rot.z, q.z, 1e-5f);
    EXPECT_NEAR(rot.w, q.w, 1e-5f);

    Quaternion only;
    EXPECT_TRUE(m.getRotation(&only));
    EXPECT_EQ(only, rot);
    // Each output is optional, and a null pointer skips it.
    EXPECT_TRUE(m.decompose(nullptr, nullptr, nullptr));
}

TEST(Mat4Test, DecomposeWithAVanishingAxisStillReportsScaleAndTranslation)
{
    // The y axis is squashed to length zero, so its direction is lost and no rotation can be read
    // from it. The other two outputs must be filled in all the same.
    const Mat4 flat = translation(1, 2, 3) * scaling(2, 0, 1);
    Vec3 scale;
    const Quaternion untouched(0.1f, 0.2f, 0.3f, 0.4f);
    Quaternion rot = untouched;
    Vec3 move;
    EXPECT_FALSE(flat.decompose(&scale, &rot, &move));
    EXPECT_EQ(scale, Vec3(2, 0, 1));
    EXPECT_EQ(move, Vec3(1, 2, 3));
    EXPECT_EQ(rot, untouched);

    // Without a rotation to extract nothing can fail.
    EXPECT_TRUE(flat.decompose(&scale, nullptr, &move));
}

TEST(Mat4Test, DecomposeReportsAMirrorOnZ)
{
    Vec3 scale;
    Quaternion rot;
    // A mirror on x equals a half turn about y after a mirror on z: diag(-1, 1, -1) times diag(1,
    // 1, -1) is diag(-1, 1, 1). The sign is therefore found on z, whichever axis was flipped.
    EXPECT_TRUE(scaling(-1, 1, 1).decompose(&scale, &rot, nullptr));
    EXPECT_EQ(scale, Vec3(1, 1, -1));

    // The rotation and z mirror together rebuild the original matrix.
    Mat4 rebuilt;
    Mat4::createRotation(rot, &rebuilt);
    rebuilt = rebuilt * scaling(scale.x, scale.y, scale.z);
    expectMatrixNear(rebuilt, scaling(-1, 1, 1), 1e-6f);
}

} // namespace
