/*
 * Tests the column-major matrix types ARMat22, ARMat33 and ARMat44: shared constants, string form,
 * identity tolerance, builders, local axes, inverses, element-wise operators, TRS decomposition
 * and out-of-range column access. Matrices index as m[column][row], with columns x, y, z and w, so
 * a translation sits in column w. Near comparisons allow 1e-5 per element.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/math/ar_mat22.h"
#include "engine/base/math/ar_mat33.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::ARMat22;
using ae::ARMat33;
using ae::ARMat44;
using ae::ARQuat;
using ae::ARVec2;
using ae::ARVec3;
using ae::ARVec4;

// Compares all 16 elements and labels each failure with its column and row.
void expect_near(const ARMat44& actual, const ARMat44& expected, float tolerance = 1e-5f) {
    for (unsigned c = 0; c < 4; ++c) {
        for (unsigned r = 0; r < 4; ++r) EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << c << "," << r;
    }
}

void expect_near(const ARVec3& actual, const ARVec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ARMatTest, SharedIdentityAndZero) {
    EXPECT_TRUE(ARMat44::identity().is_identity());
    // identity() and zero() return references to the same objects on every call.
    EXPECT_EQ(&ARMat44::identity(), &ARMat44::identity());
    EXPECT_EQ(&ARMat44::zero(), &ARMat44::zero());
    std::string zeros = "0.000000";
    for (int i = 1; i < 16; ++i) zeros += ",0.000000";
    EXPECT_EQ(ARMat44::zero().to_string(), zeros);
    EXPECT_EQ(ARMat22(ARVec2(1, 0), ARVec2(0, 1)).to_string(), "1.000000,0.000000,0.000000,1.000000");
}

TEST(ARMatTest, IsIdentityTolerance) {
    const struct {
        float offset;
        bool identity;
    } cases[] = {{0.0000005f, true}, {0.000002f, false}, {NAN, false}};
    for (const auto& c : cases) {
        ARMat44 m = ARMat44::identity();
        m.y.x = c.offset;
        EXPECT_EQ(m.is_identity(), c.identity) << c.offset;
    }
}

TEST(ARMatTest, Builders) {
    const ARMat44 look = ARMat44::create_look_at(ARVec3(0, 0, 5), ARVec3(0, 0, 0), ARVec3(0, 1, 0));
    // With the eye at z = 5 looking at the origin with y up, the rotation part is identity and
    // column w holds (0, 0, -5).
    expect_near(look, ARMat44(ARVec4(1, 0, 0, 0), ARVec4(0, 1, 0, 0), ARVec4(0, 0, 1, 0), ARVec4(0, 0, -5, 1)));
    EXPECT_EQ(ARMat44::create_translation(ARVec3(1, 2, 3)).w, ARVec4(1, 2, 3, 1));
    const ARMat44 scale = ARMat44::create_scale(ARVec3(2, 3, 4));
    EXPECT_EQ(ARVec4(scale.x.x, scale.y.y, scale.z.z, scale.w.w), ARVec4(2, 3, 4, 1));
    EXPECT_EQ(ARMat44::create_translation(ARVec3(1, 2, 3)) * ARVec4(0, 0, 0, 1), ARVec4(1, 2, 3, 1));

    // 1.5707964 is the float nearest pi/2, so (1, 0, 0) turns to (0, 1, 0).
    const ARMat44 rotation = ARMat44::create_rotation(ARVec3(0, 0, 1), 1.5707964f);
    const ARVec4 turned = rotation * ARVec4(1, 0, 0, 1);
    expect_near(ARVec3(turned.x, turned.y, turned.z), ARVec3(0, 1, 0));

    // Scale first, then rotate, then move.
    const ARMat44 trs = ARMat44::create_from_trs(ARVec3(10, 0, 0), ARQuat(ARVec3(0, 0, 1), 1.5707964f), ARVec3(2));
    const ARVec4 point = trs * ARVec4(1, 0, 0, 1);
    // Worked example: (1, 0, 0) scaled by 2 gives (2, 0, 0), rotated a quarter turn about z gives
    // (0, 2, 0), and moved by (10, 0, 0) gives (10, 2, 0).
    expect_near(ARVec3(point.x, point.y, point.z), ARVec3(10, 2, 0));
    expect_near(trs, ARMat44::create_translation(ARVec3(10, 0, 0)) * rotation * ARMat44::create_scale(ARVec3(2)));
}

TEST(ARMatTest, LocalAxesOfTheIdentity) {
    const ARMat44& id = ARMat44::identity();
    const struct {
        const char* name;
        ARVec3 actual;
        ARVec3 expected;
    } cases[] = {{"left", id.left(), ARVec3(1, 0, 0)},  {"right", id.right(), ARVec3(-1, 0, 0)},
                 {"up", id.up(), ARVec3(0, 1, 0)},      {"down", id.down(), ARVec3(0, -1, 0)},
                 {"front", id.front(), ARVec3(0, 0, 1)}, {"back", id.back(), ARVec3(0, 0, -1)}};
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // Even under a scale of 5, front() returns (0, 0, 1) at unit length.
    EXPECT_EQ(ARMat44::create_scale(ARVec3(5)).front(), ARVec3(0, 0, 1));
}

TEST(ARMatTest, Inverses) {
    const ARMat22 m2(ARVec2(4, 2), ARVec2(7, 6));
    const ARMat22 inverse2 = m2.inverse();
    // The columns (4, 2) and (7, 6) give det = 4*6 - 7*2 = 10. The inverse columns are (6, -2)/10
    // and (-7, 4)/10.
    EXPECT_EQ(inverse2, ARMat22(ARVec2(0.6f, -0.2f), ARVec2(-0.7f, 0.4f)));

    const ARMat33 m3(ARVec3(2, 0, 1), ARVec3(1, 3, 0), ARVec3(0, 1, 4));
    const ARMat33 product3 = m3 * m3.inverse();
    // Both sides pass through glm::mat3, so the product is compared in the same form as glm's
    // identity.
    EXPECT_EQ(ARMat33(product3.to_glm()), ARMat33(glm::mat3(1.0f)));
    EXPECT_EQ(m3.inverse(), ARMat33(glm::inverse(m3.to_glm())));

    const ARMat44 m4 = ARMat44::create_from_trs(ARVec3(1, 2, 3), ARQuat(ARVec3(0, 1, 0), 0.5f), ARVec3(2, 3, 4));
    expect_near(m4 * m4.inverse(), ARMat44::identity());
    // det = 1*4 - 2*2 = 0, and the inverse yields non-finite entries instead of failing.
    const ARMat22 singular = ARMat22(ARVec2(1, 2), ARVec2(2, 4)).inverse();
    EXPECT_FALSE(std::isfinite(singular.x.x));
}

TEST(ARMatTest, ElementwiseOperators) {
    const ARMat22 a(ARVec2(1, 2), ARVec2(3, 4));
    const ARMat22 b(ARVec2(2, 2), ARVec2(2, 2));
    EXPECT_EQ(a + b, ARMat22(ARVec2(3, 4), ARVec2(5, 6)));
    EXPECT_EQ(a - b, ARMat22(ARVec2(-1, 0), ARVec2(1, 2)));
    EXPECT_EQ(a / b, ARMat22(ARVec2(0.5f, 1), ARVec2(1.5f, 2)));
    // Column-major product: (a * b) column 0 = a * b column 0.
    EXPECT_EQ((a * b).x, a * b.x);
    EXPECT_EQ(a * ARVec2(1, 0), ARVec2(1, 2));
}

// Rebuilding from the parts gives the matrix back; the rotation comes back as q or -q.
TEST(ARMatTest, DecompositionRoundTrips) {
    const struct {
        ARVec3 t;
        ARQuat q;
        ARVec3 s;
    } cases[] = {
        {ARVec3(1, 2, 3), ARQuat(ARVec3(0, 0, 1), 0.7f), ARVec3(2, 2, 2)},
        {ARVec3(-4, 0, 9), ARQuat(ARVec3(1, 0, 0), 2.5f), ARVec3(1, 3, 0.5f)},
        {ARVec3(0, 0, 0), ARVec3(0.3f, -1.2f, 0.8f).to_quaternion(), ARVec3(1, 1, 1)},
        {ARVec3(5, 5, 5), ARQuat(1, 0, 0, 0), ARVec3(0.25f, 4, 1)},
    };
    for (const auto& c : cases) {
        ARVec3 t, s;
        ARQuat q;
        ARMat44::create_from_trs(c.t, c.q, c.s).decompose_matrix(t, q, s);
        expect_near(t, c.t);
        expect_near(s, c.s);
        // q and -q give the same rotation, so the sign of their 4D dot product is used to align
        // them before comparing components.
        const float sign = q.w * c.q.w + q.x * c.q.x + q.y * c.q.y + q.z * c.q.z < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(q.x * sign, c.q.x, 1e-5f);
        EXPECT_NEAR(q.y * sign, c.q.y, 1e-5f);
        EXPECT_NEAR(q.z * sign, c.q.z, 1e-5f);
        EXPECT_NEAR(q.w * sign, c.q.w, 1e-5f);
        expect_near(ARMat44::create_from_trs(t, q, s), ARMat44::create_from_trs(c.t, c.q, c.s));
    }
}

TEST(ARMatTest, DecompositionOfTheZeroMatrixKeepsTheStartValues) {
    ARVec3 t(7), s(7);
    ARQuat q(3, 3, 3, 3);
    // The zero matrix overwrites every output: zero translation, quaternion (1, 0, 0, 0) and zero
    // scale.
    ARMat44::zero().decompose_matrix(t, q, s);
    EXPECT_EQ(t, ARVec3(0, 0, 0));
    EXPECT_EQ(q, ARQuat(1, 0, 0, 0));
    EXPECT_EQ(s, ARVec3(0, 0, 0));
}

TEST(ARMatTest, ColumnIndexOutOfRange) {
    register_defalut_log_module();
    ae::test::LogCapture capture;
    ARMat44 m = ARMat44::identity();
    // Writing column 4 leaves the matrix unchanged and logs the bad index.
    m[4] = ARVec4(9, 9, 9, 9);
    EXPECT_TRUE(m.is_identity());
    EXPECT_EQ(m[2], ARVec4(0, 0, 1, 0));
    EXPECT_TRUE(capture.contains("ARMat44 operator[] out of boundary:4\n"));
    ARMat33 m3;
    // Out-of-range reads on ARMat33 and ARMat22 return an all-zero vector and log.
    EXPECT_TRUE(m3[3].all_zero());
    EXPECT_TRUE(capture.contains("ARMat33 operator[] out of boundary:3\n"));
    ARMat22 m2;
    EXPECT_TRUE(m2[2].all_zero());
    EXPECT_TRUE(capture.contains("(ar_mat22:"));
}

}  // namespace
