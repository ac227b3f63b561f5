/*
 * Checks how quaternions are built from an axis and angle, normalised, and carried through a
 * rotation matrix and back. The first two use tables compared component by component, while the
 * round trip goes through expectSameRotation because extraction may return either sign. The last
 * test pins that an extraction that cannot succeed leaves its output as it was.
 */
#include "engine/base/Mat4.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vec3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The sign of the four-component dot product decides whether actual is negated, so (0, 0, -1, 0)
// passes against (0, 0, 1, 0).
void expectSameRotation(const Quaternion& actual, const Quaternion& expected)
{
    // q and -q are the same rotation.
    const float sign = (actual.x * expected.x + actual.y * expected.y + actual.z * expected.z +
                        actual.w * expected.w) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(actual.x * sign, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y * sign, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z * sign, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w * sign, expected.w, 1e-5f);
}

TEST(QuaternionTest, AxisAngleUsesHalfAnglesAndANormalisedAxis)
{
    EXPECT_EQ(Quaternion(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(Quaternion::IDENTITY, Quaternion());

    struct Case {
        Vec3 axis;
        float angle;
        Quaternion expected;
    };
    const float h = std::sqrt(0.5f);
    // Axis (3, 0, 4) has length 5, so a half turn gives (0.6, 0, 0.8) times sin(pi/2) and w =
    // cos(pi/2) = 0. A zero axis keeps a zero vector part but still gets w = cos(0.5), so that
    // result is not of unit length.
    const Case cases[] = {
        {{0, 0, 1}, 3.14159265f, {0, 0, 1, 0}},
        {{0, 0, 5}, 1.5707963f, {0, 0, h, h}},
        {{3, 0, 4}, 3.14159265f, {0.6f, 0, 0.8f, 0}},
        {{0, 1, 0}, 0.0f, {0, 0, 0, 1}},
        {{0, 0, 0}, 1.0f, {0, 0, 0, std::cos(0.5f)}},
    };
    for (const auto& c : cases) {
        const Quaternion q(c.axis, c.angle);
        EXPECT_NEAR(q.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(q.w, c.expected.w, 1e-6f);
    }
}

TEST(QuaternionTest, NormalizeScalesToUnitAndLeavesTinyOnesAlone)
{
    struct Case {
        Quaternion in;
        Quaternion expected;
    };
    // (1, 1, 1, 1) has length 2, hence the halves. Lengths 5e-7 and 2e-6 lie on either side of the
    // cut-off below which nothing is scaled, which also keeps the zero quaternion from being
    // divided by zero.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 1, 0, 0}, {0, 1, 0, 0}},
        {{5e-7f, 0, 0, 0}, {5e-7f, 0, 0, 0}},
        {{2e-6f, 0, 0, 0}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        Quaternion q = c.in;
        q.normalize();
        EXPECT_FLOAT_EQ(q.x, c.expected.x);
        EXPECT_FLOAT_EQ(q.y, c.expected.y);
        EXPECT_FLOAT_EQ(q.z, c.expected.z);
        EXPECT_FLOAT_EQ(q.w, c.expected.w);
    }
}

TEST(QuaternionTest, RoundTripsThroughARotationMatrixOnEveryExtractionPath)
{
    const float pi = 3.14159265f;
    // A half turn has trace 1 + 2cos(pi) = -1, so extraction cannot work from w and has to start
    // from the largest diagonal element.
    const Quaternion cases[] = {
        Quaternion(Vec3(1, 2, 3), 0.5f),  // positive trace
        Quaternion(Vec3(1, 0, 0), pi),    // x dominates
        Quaternion(Vec3(0, 1, 0), pi),    // y dominates
        Quaternion(Vec3(0, 0, 1), pi),    // z dominates
        Quaternion(Vec3(1, 1, 0.2f), 3.0f),
        Quaternion(Vec3(-0.3f, 0.1f, 1), 2.9f),
        Quaternion(),
    };
    for (const auto& q : cases) {
        Mat4 m;
        Mat4::createRotation(q, &m);
        // No rotation has these components, so an extraction that wrote nothing would fail the
        // comparison.
        Quaternion back(9, 9, 9, 9);
        Quaternion::createFromRotationMatrix(m, &back);
        expectSameRotation(back, q);
    }
}

TEST(QuaternionTest, CreateFromASingularMatrixLeavesTheOutputAlone)
{
    float zeros[16] = {};
    const Quaternion untouched(1, 2, 3, 4);
    Quaternion q = untouched;
    Quaternion::createFromRotationMatrix(Mat4(zeros), &q);
    EXPECT_EQ(q, untouched);
}

} // namespace
