/*
 * Builds, multiplies, inverts and takes apart 4 x 4 float matrices stored column by column, with
 * the translation in m[12], m[13] and m[14] and vectors multiplied on the right. The other
 * multiply forms end in the two static ones, which finish a local array before writing, so dst may
 * also be an operand. Inverse and determinant both draw on Minors, while decompose strips the
 * scale from the axes and lets rotationFromAxes turn them into a quaternion.
 */
#include "engine/base/Mat4.h"

#include "engine/base/MathUtil.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vec3.h"
#include "engine/base/Vec4.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

// At or below this the determinant is treated as zero.
constexpr float kSingularDeterminant = 2e-37f;
// An axis shorter than this carries no rotation.
constexpr float kMinAxisScale = 2e-37f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;

// Row r of a times column c of b, for column-major a and b.
inline float rowTimesColumn(const float* a, const float* b, int r, int c)
{
    // Column c lies contiguous in b, but row r of a is spread over a[r], a[4 + r], a[8 + r] and
    // a[12 + r].
    const float* col = b + c * 4;
    return MathUtil::mulAdd(a[r], col[0],
                            MathUtil::mulAdd(a[4 + r], col[1],
                                             MathUtil::mulAdd(a[8 + r], col[2], a[12 + r] * col[3])));
}

// The 2x2 minors of the first two columns (a) and the last two (b), from which both the
// determinant and the adjugate are built.
struct Minors {
    explicit Minors(const float* m)
        : a0(m[0] * m[5] - m[1] * m[4]), a1(m[0] * m[6] - m[2] * m[4]),
          a2(m[0] * m[7] - m[3] * m[4]), a3(m[1] * m[6] - m[2] * m[5]),
          a4(m[1] * m[7] - m[3] * m[5]), a5(m[2] * m[7] - m[3] * m[6]),
          b0(m[8] * m[13] - m[9] * m[12]), b1(m[8] * m[14] - m[10] * m[12]),
          b2(m[8] * m[15] - m[11] * m[12]), b3(m[9] * m[14] - m[10] * m[13]),
          b4(m[9] * m[15] - m[11] * m[13]), b5(m[10] * m[15] - m[11] * m[14])
    {
    }

    // Each a minor meets the b minor of the two rows it leaves out: a0 covers rows 0 and 1, b5
    // rows 2 and 3. The signs are those of the expansion along two columns.
    float determinant() const { return a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0; }

    float a0, a1, a2, a3, a4, a5;
    float b0, b1, b2, b3, b4, b5;
};

void zeroMatrix(Mat4* dst)
{
    std::memset(dst->m, 0, sizeof(dst->m));
}

} // namespace

Mat4::Mat4(const float* columnMajor)
{
    std::memcpy(m, columnMajor, sizeof(m));
}

// The result maps world space to view space, with the eye at the origin looking down negative z.
// For an eye at (0, 0, 5) and a target at the origin, m[14] is -5, so the target lands at z = -5.
// The up vector must not be parallel to the line of sight, because its cross product with zaxis
// would be zero and leave no x axis.
void Mat4::createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst)
{
    Vec3 upAxis(up);
    upAxis.normalize();

    Vec3 zaxis;
    // Pointing from the target back to the eye is what puts the scene on the negative z side.
    Vec3::subtract(eye, target, &zaxis);
    zaxis.normalize();

    Vec3 xaxis;
    Vec3::cross(upAxis, zaxis, &xaxis);
    xaxis.normalize();

    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    // The axes fill the rows, not the columns: the transpose of an orthonormal basis is its
    // inverse. The dot products then move the eye to the origin.
    const float result[16] = {xaxis.x, yaxis.x, zaxis.x, 0.0f,
                              xaxis.y, yaxis.y, zaxis.y, 0.0f,
                              xaxis.z, yaxis.z, zaxis.z, 0.0f,
                              -Vec3::dot(xaxis, eye), -Vec3::dot(yaxis, eye), -Vec3::dot(zaxis, eye), 1.0f};
    std::memcpy(dst->m, result, sizeof(result));
}

void Mat4::createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                        float targetZ, float upX, float upY, float upZ, Mat4* dst)
{
    createLookAt(Vec3(eyeX, eyeY, eyeZ), Vec3(targetX, targetY, targetZ), Vec3(upX, upY, upZ), dst);
}

// The field of view is the full vertical angle in degrees. Depth maps to 0..1: a point at z =
// -zNear ends at 0 and one at z = -zFar at 1 after the division by w. aspectRatio must not be
// zero, and zNear and zFar must differ.
void Mat4::createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                             Mat4* dst)
{
    const float theta = fieldOfView * kDegreesToRadians * 0.5f;
    // At an angle of 0 the tangent is zero and its reciprocal has no finite value. The return
    // comes before zeroMatrix, so dst keeps its former contents.
    if (std::fabs(std::fmod(theta, kHalfPi)) < 1e-6f) {
        return;
    }
    const float fN = 1.0f / (zFar - zNear);
    // With 90 degrees theta is 45 and the factor 1; an aspect ratio of 2 then gives m[0] = 0.5 and
    // m[5] = 1.
    const float factor = 1.0f / std::tan(theta);

    zeroMatrix(dst);
    dst->m[0] = (1.0f / aspectRatio) * factor;
    dst->m[5] = factor;
    dst->m[10] = -zFar * fN;
    // Puts -z into w, so the later division shrinks things with distance.
    dst->m[11] = -1.0f;
    dst->m[14] = -zFar * zNear * fN;
}

// Maps the box to -1..1 in x and y and to 0..1 in depth, for a view looking down negative z. With
// left 0 and right 800, m[0] is 0.0025 and m[12] is -1, so x = 800 ends at 1. Each pair of bounds
// must differ, or a division by zero follows.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst)
{
    zeroMatrix(dst);
    dst->m[0] = 2.0f / (right - left);
    dst->m[5] = 2.0f / (top - bottom);
    dst->m[10] = 1.0f / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (bottom + top) / (bottom - top);
    dst->m[14] = zNear / (zNear - zFar);
    dst->m[15] = 1.0f;
}

// Expects a unit quaternion, as no normalising is done here; another length would also scale or
// distort. A quarter turn about z has z = w = 0.7071, so zz2 and wz2 are about 1 and the first
// column becomes (0, 1, 0): x turns into y.
void Mat4::createRotation(const Quaternion& q, Mat4* dst)
{
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;

    const float xx2 = q.x * x2;
    const float yy2 = q.y * y2;
    const float zz2 = q.z * z2;
    const float xy2 = q.x * y2;
    const float xz2 = q.x * z2;
    const float yz2 = q.y * z2;
    const float wx2 = q.w * x2;
    const float wy2 = q.w * y2;
    const float wz2 = q.w * z2;

    const float result[16] = {1.0f - yy2 - zz2, xy2 + wz2, xz2 - wy2, 0.0f,
                              xy2 - wz2, 1.0f - xx2 - zz2, yz2 + wx2, 0.0f,
                              xz2 + wy2, yz2 - wx2, 1.0f - xx2 - yy2, 0.0f,
                              0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(dst->m, result, sizeof(result));
}

void Mat4::createScale(float xScale, float yScale, float zScale, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[0] = xScale;
    dst->m[5] = yScale;
    dst->m[10] = zScale;
}

void Mat4::createTranslation(float xTranslation, float yTranslation, float zTranslation, Mat4* dst)
{
    *dst = IDENTITY;
    dst->m[12] = xTranslation;
    dst->m[13] = yTranslation;
    dst->m[14] = zTranslation;
}

void Mat4::multiply(const Mat4& other)
{
    multiply(*this, other, this);
}

void Mat4::multiply(const Mat4& other, Mat4* dst) const
{
    multiply(*this, other, dst);
}

// Applied to a vector, the product performs m2 first and m1 second.
void Mat4::multiply(const Mat4& m1, const Mat4& m2, Mat4* dst)
{
    const float* a = m1.m;
    const float* b = m2.m;
    const float product[16] = {
        rowTimesColumn(a, b, 0, 0), rowTimesColumn(a, b, 1, 0), rowTimesColumn(a, b, 2, 0), rowTimesColumn(a, b, 3, 0),
        rowTimesColumn(a, b, 0, 1), rowTimesColumn(a, b, 1, 1), rowTimesColumn(a, b, 2, 1), rowTimesColumn(a, b, 3, 1),
        rowTimesColumn(a, b, 0, 2), rowTimesColumn(a, b, 1, 2), rowTimesColumn(a, b, 2, 2), rowTimesColumn(a, b, 3, 2),
        rowTimesColumn(a, b, 0, 3), rowTimesColumn(a, b, 1, 3), rowTimesColumn(a, b, 2, 3), rowTimesColumn(a, b, 3, 3),
    };
    std::memcpy(dst->m, product, sizeof(product));
}

void Mat4::multiply(const Mat4& mat, float scalar, Mat4* dst)
{
    const float* s = mat.m;
    const float product[16] = {
        s[0] * scalar,  s[1] * scalar,  s[2] * scalar,  s[3] * scalar,
        s[4] * scalar,  s[5] * scalar,  s[6] * scalar,  s[7] * scalar,
        s[8] * scalar,  s[9] * scalar,  s[10] * scalar, s[11] * scalar,
        s[12] * scalar, s[13] * scalar, s[14] * scalar, s[15] * scalar,
    };
    std::memcpy(dst->m, product, sizeof(product));
}

Mat4 Mat4::operator*(const Mat4& other) const
{
    Mat4 result;
    multiply(*this, other, &result);
    return result;
}

float Mat4::determinant() const
{
    return Minors(m).determinant();
}

// Divides the adjugate by the determinant. For a scale of (2, 4, 5) the determinant is 40 and the
// first adjugate entry 4 * 5 = 20, which gives 0.5.
bool Mat4::inverse()
{
    const Minors minors(m);
    const float a0 = minors.a0, a1 = minors.a1, a2 = minors.a2;
    const float a3 = minors.a3, a4 = minors.a4, a5 = minors.a5;
    const float b0 = minors.b0, b1 = minors.b1, b2 = minors.b2;
    const float b3 = minors.b3, b4 = minors.b4, b5 = minors.b5;

    const float det = minors.determinant();
    // NaN fails every comparison, so test for invertibility rather than singularity.
    if (!(std::fabs(det) > kSingularDeterminant)) {
        // The matrix is still unchanged at this point. A uniform scale of 1e-13 ends here, since
        // its determinant is about 1e-39.
        return false;
    }

    // The sixteen entries read all of m, so they are gathered apart; writing them straight into m
    // would spoil the later ones. The b minors go with entries from the first two columns, the a
    // minors with entries from the last two.
    Mat4 adjugate;
    adjugate.m[0] = m[5] * b5 - m[6] * b4 + m[7] * b3;
    adjugate.m[1] = -m[1] * b5 + m[2] * b4 - m[3] * b3;
    adjugate.m[2] = m[13] * a5 - m[14] * a4 + m[15] * a3;
    adjugate.m[3] = -m[9] * a5 + m[10] * a4 - m[11] * a3;

    adjugate.m[4] = -m[4] * b5 + m[6] * b2 - m[7] * b1;
    adjugate.m[5] = m[0] * b5 - m[2] * b2 + m[3] * b1;
    adjugate.m[6] = -m[12] * a5 + m[14] * a2 - m[15] * a1;
    adjugate.m[7] = m[8] * a5 - m[10] * a2 + m[11] * a1;

    adjugate.m[8] = m[4] * b4 - m[5] * b2 + m[7] * b0;
    adjugate.m[9] = -m[0] * b4 + m[1] * b2 - m[3] * b0;
    adjugate.m[10] = m[12] * a4 - m[13] * a2 + m[15] * a0;
    adjugate.m[11] = -m[8] * a4 + m[9] * a2 - m[11] * a0;

    adjugate.m[12] = -m[4] * b3 + m[5] * b1 - m[6] * b0;
    adjugate.m[13] = m[0] * b3 - m[1] * b1 + m[2] * b0;
    adjugate.m[14] = -m[12] * a3 + m[13] * a1 - m[14] * a0;
    adjugate.m[15] = m[8] * a3 - m[9] * a1 + m[10] * a0;

    multiply(adjugate, 1.0f / det, this);
    return true;
}

Mat4 Mat4::getInversed() const
{
    Mat4 result(*this);
    // The result flag is dropped: for a matrix that cannot be inverted the caller receives a plain
    // copy of it.
    result.inverse();
    return result;
}

bool Mat4::isIdentity() const
{
    // Compares bits, without tolerance: a rounding error, or a -0.0 where the identity holds 0.0,
    // makes this false.
    return std::memcmp(m, IDENTITY.m, sizeof(m)) == 0;
}

void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const
{
    float r[3];
    MathUtil::transformVec4(m, x, y, z, w, r);
    *dst = Vec3(r[0], r[1], r[2]);
}

void Mat4::transformVector(const Vec3& v, Vec3* dst) const
{
    // A w of 0 cancels the translation column, as suits directions; transformPoint passes 1 to
    // include it.
    transformVector(v.x, v.y, v.z, 0.0f, dst);
}

void Mat4::transformVector(Vec3* v) const
{
    transformVector(v->x, v->y, v->z, 0.0f, v);
}

void Mat4::transformVector(const Vec4& v, Vec4* dst) const
{
    // The input and the result both live in local arrays, so v and dst may be the same vector.
    const float in[4] = {v.x, v.y, v.z, v.w};
    float r[4];
    MathUtil::transformVec4(m, in, r);
    *dst = Vec4(r[0], r[1], r[2], r[3]);
}

void Mat4::transformVector(Vec4* v) const
{
    transformVector(*v, v);
}

void Mat4::transformPoint(const Vec3& p, Vec3* dst) const
{
    transformVector(p.x, p.y, p.z, 1.0f, dst);
}

void Mat4::transformPoint(Vec3* p) const
{
    transformVector(p->x, p->y, p->z, 1.0f, p);
}

namespace {

// The rotation of an orthonormal basis given by its three axes as columns.
Quaternion rotationFromAxes(const Vec3& xaxis, const Vec3& yaxis, const Vec3& zaxis)
{
    Quaternion q;
    // For a rotation this sum equals four times w squared. The identity gives 4, so s = 0.25 and w
    // = 1. A half turn gives 0, where dividing by the root would fail, so the branches below start
    // from x, y or z instead.
    const float trace = xaxis.x + yaxis.y + zaxis.z + 1.0f;
    if (trace > 1e-6f) {
        const float s = 0.5f / std::sqrt(trace);
        q.w = 0.25f / s;
        q.x = (yaxis.z - zaxis.y) * s;
        q.y = (zaxis.x - xaxis.z) * s;
        q.z = (xaxis.y - yaxis.x) * s;
    } else if (xaxis.x > yaxis.y && xaxis.x > zaxis.z) {
        // Pivot on the largest diagonal element so the square root stays well away from zero.
        const float s = 0.5f / std::sqrt(1.0f + xaxis.x - yaxis.y - zaxis.z);
        q.w = (yaxis.z - zaxis.y) * s;
        q.x = 0.25f / s;
        q.y = (yaxis.x + xaxis.y) * s;
        q.z = (zaxis.x + xaxis.z) * s;
    } else if (yaxis.y > zaxis.z) {
        const float s = 0.5f / std::sqrt(1.0f + yaxis.y - xaxis.x - zaxis.z);
        q.w = (zaxis.x - xaxis.z) * s;
        q.x = (yaxis.x + xaxis.y) * s;
        q.y = 0.25f / s;
        q.z = (zaxis.y + yaxis.z) * s;
    } else {
        const float s = 0.5f / std::sqrt(1.0f + zaxis.z - xaxis.x - yaxis.y);
        q.w = (xaxis.y - yaxis.x) * s;
        q.x = (zaxis.x + xaxis.z) * s;
        q.y = (zaxis.y + yaxis.z) * s;
        q.z = 0.25f / s;
    }
    return q;
}

} // namespace

// Each output may be null and is then skipped. Expects translation, rotation and scale without
// shear, since the axes are normalised but not made perpendicular. On false, translation and scale
// have already been written, while rotation is untouched.
bool Mat4::decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const
{
    if (translation) {
        *translation = Vec3(m[12], m[13], m[14]);
    }
    if (!scale && !rotation) {
        return true;
    }

    Vec3 xaxis(m[0], m[1], m[2]);
    Vec3 yaxis(m[4], m[5], m[6]);
    Vec3 zaxis(m[8], m[9], m[10]);
    const float scaleX = xaxis.length();
    const float scaleY = yaxis.length();
    float scaleZ = zaxis.length();
    // A mirror is reported on z, whichever axis it was applied to.
    if (determinant() < 0.0f) {
        // Dividing by the negative length later flips the z axis, which makes the basis
        // right-handed again, as a quaternion cannot express a mirror. A scale of (-2, 3, 4) is
        // reported as (2, 3, -4) with a half turn about y.
        scaleZ = -scaleZ;
    }

    if (scale) {
        *scale = Vec3(scaleX, scaleY, scaleZ);
    }
    if (!rotation) {
        return true;
    }
    // Only the rotation needs to divide by the lengths, so this test comes after the scale has
    // been delivered.
    if (scaleX < kMinAxisScale || scaleY < kMinAxisScale || std::fabs(scaleZ) < kMinAxisScale) {
        return false;
    }

    xaxis = xaxis / scaleX;
    yaxis = yaxis / scaleY;
    zaxis = zaxis / scaleZ;
    *rotation = rotationFromAxes(xaxis, yaxis, zaxis);
    return true;
}

bool Mat4::getRotation(Quaternion* rotation) const
{
    return decompose(nullptr, rotation, nullptr);
}

} // namespace engine
