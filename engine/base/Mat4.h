// A 4x4 float matrix, column-major, acting on column vectors: M * v, and A * B applies B
// first. Projections map view depth to 0..1.
#pragma once

namespace engine {

struct Quaternion;
struct Vec3;
struct Vec4;

class Mat4 {
public:
    // Element (row r, column c) is m[c * 4 + r]; m[12..14] is the translation.
    float m[16];

    constexpr Mat4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Copies 16 floats in column-major order.
    explicit Mat4(const float* columnMajor);

    static const Mat4 IDENTITY;

    // A view matrix looking from eye at target with the given up direction.
    static void createLookAt(const Vec3& eye, const Vec3& target, const Vec3& up, Mat4* dst);
    static void createLookAt(float eyeX, float eyeY, float eyeZ, float targetX, float targetY,
                             float targetZ, float upX, float upY, float upZ, Mat4* dst);
    // fov in degrees. A half angle at a multiple of 90 degrees has no usable tangent, so
    // dst is then left as it was.
    static void createPerspective(float fieldOfView, float aspectRatio, float zNear, float zFar,
                                  Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
    // q is taken to be of unit length.
    static void createRotation(const Quaternion& q, Mat4* dst);
    static void createScale(float xScale, float yScale, float zScale, Mat4* dst);
    static void createTranslation(float xTranslation, float yTranslation, float zTranslation,
                                  Mat4* dst);

    // All forms read their inputs completely before writing, so dst may be an input.
    void multiply(const Mat4& other);                  // this = this * other
    void multiply(const Mat4& other, Mat4* dst) const; // dst = this * other
    static void multiply(const Mat4& m1, const Mat4& m2, Mat4* dst);
    static void multiply(const Mat4& mat, float scalar, Mat4* dst);

    float determinant() const;
    // False, leaving the matrix untouched, when it is singular.
    bool inverse();
    // A singular matrix comes back unchanged.
    Mat4 getInversed() const;

    void setIdentity() { *this = IDENTITY; }
    bool isIdentity() const;

    // dst = first three components of this * (x, y, z, w).
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    // Directions: w = 0.
    void transformVector(const Vec3& v, Vec3* dst) const;
    void transformVector(Vec3* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;
    void transformVector(Vec4* v) const;
    // Points: w = 1.
    void transformPoint(const Vec3& p, Vec3* dst) const;
    void transformPoint(Vec3* p) const;

    // Each output may be null. False only when a rotation was asked for and the matrix has a
    // vanishing axis; scale and translation are written regardless.
    bool decompose(Vec3* scale, Quaternion* rotation, Vec3* translation) const;
    bool getRotation(Quaternion* rotation) const;

    Mat4 operator*(const Mat4& other) const;
    Mat4& operator*=(const Mat4& other)
    {
        multiply(other);
        return *this;
    }
};

inline constexpr Mat4 Mat4::IDENTITY{};

} // namespace engine
