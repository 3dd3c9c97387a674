/*
 * Unit tests for the engine's ARVec2/3/4 vectors and ARQuat quaternion. They cover defaults,
 * string and glm conversion, tolerant equality, arithmetic, bounds-checked indexing, Euler round
 * trips, rotation products, shortest-arc rotation, swing-twist decomposition and the free
 * direction helpers. ARQuat's four-float constructor takes w first, while its fields and to_string
 * follow x, y, z, w, so several tests pin that order explicitly. The indexing test registers the
 * default log module and opens a capture before going out of range, because its assertions read
 * the logged boundary messages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"
#include "engine/log/log.h"
#include "support/test_support.h"

namespace {

using ae::ARQuat;
using ae::ARVec2;
using ae::ARVec3;
using ae::ARVec4;

// Compares each component on its own with an absolute tolerance, so a failure names the component
// that drifted; the default 1e-5 absorbs rounding from normalize and trig-based results.
void expect_near(const ARVec3& actual, const ARVec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Quaternion overload with a tighter default; passing 0 as the tolerance demands the exact float
// result, as the shortest-rotation and direction tests do.
void expect_near(const ARQuat& actual, const ARQuat& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

TEST(ARVecTest, DefaultsAndTexts) {
    EXPECT_TRUE(ARVec2().all_zero());
    EXPECT_TRUE(ARVec3().all_zero());
    EXPECT_TRUE(ARVec4().all_zero());
    // The single-float constructor fills every component with the same value.
    EXPECT_EQ(ARVec3(2.0f), ARVec3(2, 2, 2));
    // to_string joins the components with commas, at six decimal places and with no spaces.
    EXPECT_EQ(ARVec3(1, 2, 3).to_string(), "1.000000,2.000000,3.000000");
    EXPECT_EQ(ARVec2(1, 0.5f).to_string(), "1.000000,0.500000");
    EXPECT_EQ(ARVec4(0, -1, 2, 3).to_string(), "0.000000,-1.000000,2.000000,3.000000");
    EXPECT_EQ(ARVec3(1, 2, 3).to_glm(), glm::vec3(1, 2, 3));
    EXPECT_EQ(ARVec3(glm::vec3(4, 5, 6)), ARVec3(4, 5, 6));
}

// == applies an absolute per-component threshold that lies between 0.0000005 and 0.000002, so tiny
// rounding counts as equal but a two-millionths gap does not; NaN compares unequal even to itself.
TEST(ARVecTest, EqualityToleranceIsStrict) {
    EXPECT_TRUE(ARVec3(0, 0, 0) == ARVec3(0.0000005f, 0, 0));
    EXPECT_FALSE(ARVec3(0, 0, 0) == ARVec3(0.000002f, 0, 0));
    EXPECT_FALSE(ARVec2(NAN, 0) == ARVec2(NAN, 0));
}

TEST(ARVecTest, Vec3Operations) {
    const struct {
        const char* name;
        ARVec3 actual;
        ARVec3 expected;
    } cases[] = {
        {"add", ARVec3(1, 2, 3) + ARVec3(1, 1, 1), ARVec3(2, 3, 4)},
        {"sub", ARVec3(1, 2, 3) - ARVec3(1, 1, 1), ARVec3(0, 1, 2)},
        {"mul", ARVec3(1, 2, 3) * ARVec3(2, 2, 2), ARVec3(2, 4, 6)},
        {"scale", ARVec3(1, 2, 3) * 2.0f, ARVec3(2, 4, 6)},
        {"div", ARVec3(2, 4, 6) / ARVec3(2, 2, 3), ARVec3(1, 2, 2)},
        {"cross", ARVec3(1, 0, 0).cross(ARVec3(0, 1, 0)), ARVec3(0, 0, 1)},
        {"static cross", ARVec3::cross(ARVec3(0, 1, 0), ARVec3(0, 0, 1)), ARVec3(1, 0, 0)},
        {"normalize", ARVec3(3, 0, 4).normalize(), ARVec3(0.6f, 0, 0.8f)},
    };
    // SCOPED_TRACE tags any failure with the case name, since every case goes through one shared
    // expect_near call.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(c.actual, c.expected);
    }
    EXPECT_FLOAT_EQ(ARVec3(1, 2, 3).dot(ARVec3(4, 5, 6)), 32.0f);
    EXPECT_FLOAT_EQ(ARVec3::dot(ARVec3(1, 2, 3), ARVec3(1, 1, 1)), 6.0f);
    EXPECT_FLOAT_EQ(ARVec3(3, 0, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(ARVec3(3, 0, 4).length_squared(), 25.0f);
    // Perpendicular vectors give a quarter turn and opposite ones a half turn, in radians; the
    // second vector's length does not matter.
    EXPECT_FLOAT_EQ(ARVec3(1, 0, 0).vector_angle(ARVec3(0, 3, 0)), 1.5707964f);
    EXPECT_FLOAT_EQ(ARVec3(1, 0, 0).vector_angle(ARVec3(-2, 0, 0)), 3.1415927f);
    // Float rounding of the normalised dot leaves a small angle for parallel vectors.
    EXPECT_NEAR(ARVec3(1, 1, 0).vector_angle(ARVec3(2, 2, 0)), 0.0f, 1e-3f);
}

TEST(ARVecTest, Vec2AndVec4Operations) {
    EXPECT_EQ(ARVec2(4, 6) / 2.0f, ARVec2(2, 3));
    EXPECT_EQ(ARVec2(1, 2) + ARVec2(3, 4), ARVec2(4, 6));
    EXPECT_FLOAT_EQ(ARVec2(3, 4).length(), 5.0f);
    // Normalising the zero vector divides by a zero length and yields NaN components; nothing
    // guards against it.
    const ARVec2 nan = ARVec2(0, 0).normalize();
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y));
    EXPECT_EQ(ARVec4(1, 2, 3, 4) * 2.0f, ARVec4(2, 4, 6, 8));
    EXPECT_FLOAT_EQ(ARVec4(1, 1, 1, 1).dot(ARVec4(1, 2, 3, 4)), 10.0f);
    // (0,0,0,2) has length 2, so after normalising w becomes 1.
    EXPECT_FLOAT_EQ(ARVec4(0, 0, 0, 2).normalize().w, 1.0f);
}

// Reads past the end return 0 and writes past the end are dropped, and each one logs "ARVecN
// operator[] out of boundary:i" with a source tag; the capture must exist before the bad accesses.
TEST(ARVecTest, IndexingAndOutOfRange) {
    register_defalut_log_module();
    ae::test::LogCapture capture;
    ARVec4 v(1, 2, 3, 4);
    EXPECT_EQ(v[3], 4.0f);
    v[1] = 9;
    EXPECT_EQ(v.y, 9.0f);
    EXPECT_EQ(v[4], 0.0f);
    v[7] = 5;  // discarded
    // The out-of-range write left every real component untouched.
    EXPECT_EQ(v, ARVec4(1, 9, 3, 4));
    EXPECT_TRUE(capture.contains("(ar_vec4:"));
    EXPECT_TRUE(capture.contains("ARVec4 operator[] out of boundary:4\n"));
    ARVec3 w;
    w[3] = 1;
    EXPECT_TRUE(capture.contains("ARVec3 operator[] out of boundary:3\n"));
    ARVec2 u;
    u[2] = 1;
    EXPECT_TRUE(capture.contains("ARVec2 operator[] out of boundary:2\n"));
    // The dropped writes on ARVec3 and ARVec2 leave them at their zero defaults.
    EXPECT_TRUE(w.all_zero() && u.all_zero());
}

// ARQuat(1,2,3,4) has w=1 and x=2, and both to_string and the glm quaternion see it that way;
// default construction is all zeros, not the identity.
TEST(ARQuatTest, ConstructionOrder) {
    const ARQuat zero;
    EXPECT_EQ(zero.x + zero.y + zero.z + zero.w, 0.0f);
    const ARQuat identity(1, 0, 0, 0);
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(ARQuat(1, 2, 3, 4).to_string(), "2.000000,3.000000,4.000000,1.000000");
    const glm::quat g = ARQuat(1, 2, 3, 4).to_glm();
    EXPECT_EQ(g.w, 1.0f);
    EXPECT_EQ(g.x, 2.0f);
    EXPECT_EQ(ARQuat(g), ARQuat(1, 2, 3, 4));
}

// ARQuat(axis, angle) builds a rotation about a unit axis, and a single-axis rotation must come
// back as that angle on the matching Euler component; to_quaternion and to_euler_angles invert
// each other for the small mixed angles listed.
TEST(ARQuatTest, EulerAnglesRoundTrip) {
    expect_near(ARQuat(ARVec3(1, 0, 0), 0.5f).to_euler_angles(), ARVec3(0.5f, 0, 0));
    expect_near(ARQuat(ARVec3(0, 1, 0), 0.3f).to_euler_angles(), ARVec3(0, 0.3f, 0));
    expect_near(ARQuat(ARVec3(0, 0, 1), -0.7f).to_euler_angles(), ARVec3(0, 0, -0.7f));
    const ARVec3 angles_cases[] = {ARVec3(0.1f, 0.2f, 0.3f), ARVec3(-0.5f, 1.0f, 0.25f), ARVec3(0, 0, 0)};
    for (const ARVec3& angles : angles_cases) {
        expect_near(angles.to_quaternion().to_euler_angles(), angles);
    }
    // Euler angles (0.5,0,0) are the same rotation as 0.5 rad about X, so the two constructions
    // agree.
    expect_near(ARVec3(0.5f, 0, 0).to_quaternion(), ARQuat(ARVec3(1, 0, 0), 0.5f));
}

TEST(ARQuatTest, ProductAndRotation) {
    // 1.5707964f is a quarter turn about Z; applied as quaternion * vector it maps +X to +Y, and
    // applied twice it maps +X to -X.
    const ARQuat quarter_z(ARVec3(0, 0, 1), 1.5707964f);
    expect_near(quarter_z * ARVec3(1, 0, 0), ARVec3(0, 1, 0));
    expect_near(quarter_z * quarter_z * ARVec3(1, 0, 0), ARVec3(-1, 0, 0));
    // Left-multiplying by the identity (w=1) leaves a quaternion unchanged.
    expect_near(ARQuat(1, 0, 0, 0) * quarter_z, quarter_z);
    // The product matches glm's.
    const ARQuat a(0.9f, 0.1f, 0.3f, -0.2f), b(0.5f, -0.4f, 0.2f, 0.7f);
    // Neither input is unit length (a's squared norm is 0.95), so the comparison covers the raw
    // product formula, not only rotations.
    expect_near(a * b, ARQuat(a.to_glm() * b.to_glm()));
}

// rotation(from, to) overwrites q with the rotation that carries from's direction onto to's; input
// lengths are ignored, so (0,0,2) to (0,0,1) gives exactly the identity.
TEST(ARQuatTest, ShortestRotation) {
    ARQuat q;
    q.rotation(ARVec3(0, 0, 2), ARVec3(0, 0, 1));
    expect_near(q, ARQuat(1, 0, 0, 0), 0);
    // Opposite vectors have no unique axis, so the exact-tolerance checks pin which perpendicular
    // axis is chosen and the exact small w the computation produces.
    q.rotation(ARVec3(1, 0, 0), ARVec3(-1, 0, 0));
    expect_near(q, ARQuat(-4.3711388e-8f, 0, 1, 0), 0);
    q.rotation(ARVec3(0, 0, 1), ARVec3(0, 0, -1));
    expect_near(q, ARQuat(-4.3711388e-8f, 0, -1, 0), 0);  // (1, 0, 0) x (0, 0, 1)
    // A general case is checked by its effect on a vector rather than by its components.
    q.rotation(ARVec3(1, 0, 0), ARVec3(0, 1, 0));
    expect_near(q * ARVec3(1, 0, 0), ARVec3(0, 1, 0));
}

// angle() and axis() recover the rotation; the identity has angle 0 and reports +Z as its axis.
TEST(ARQuatTest, AngleAxisAndSwingTwist) {
    const ARQuat identity(1, 0, 0, 0);
    EXPECT_EQ(identity.angle(), 0.0f);
    EXPECT_EQ(identity.axis(), ARVec3(0, 0, 1));
    const ARQuat q(ARVec3(0, 1, 0), 0.8f);
    EXPECT_NEAR(q.angle(), 0.8f, 1e-6f);
    expect_near(q.axis(), ARVec3(0, 1, 0));

    // The identity object it is called on is incidental; the rotation to split is the first
    // argument, the parts come back through the out parameters, and a non-unit axis such as
    // (0,3,0) is accepted.
    ARQuat swing, twist;
    identity.swing_twist_decomposition(identity, ARVec3(0, 3, 0), swing, twist);
    expect_near(swing, identity);
    expect_near(twist, identity);

    // Twist about Y of a rotation made of a Y twist and an X swing.
    const ARQuat twist_y(ARVec3(0, 1, 0), 0.6f);
    const ARQuat swing_x(ARVec3(1, 0, 0), 0.4f);
    // The rotation is swing * twist, so splitting it about Y must return the Y twist and the X
    // swing exactly as they were built.
    identity.swing_twist_decomposition(swing_x * twist_y, ARVec3(0, 1, 0), swing, twist);
    expect_near(twist, twist_y);
    expect_near(swing, swing_x);
}

// Turning a facing direction into angles: the zero direction gives zero angles, straight up gives
// +pi/2 about X and straight down gives -pi/2, all pinned exactly.
TEST(ARQuatTest, DirectionHelpers) {
    const struct {
        ARVec3 direction;
        ARVec3 angles;
    } euler_cases[] = {
        {ARVec3(0, 0, 0), ARVec3(0, 0, 0)},
        {ARVec3(0, 2, 0), ARVec3(1.5707964f, 0, 0)},
        {ARVec3(0, -1, 0), ARVec3(-1.5707964f, 0, 0)},
    };
    for (const auto& c : euler_cases) expect_near(ae::euler_angles_from_direction(c.direction), c.angles, 0);
    expect_near(ARVec3(0, 2, 0).to_euler_angles(), ARVec3(1.5707964f, 0, 0), 0);
    // w = x = 0.70710677 is a quarter turn about X, matching the Euler angles of the upward
    // direction; the zero direction gives the identity.
    expect_near(ae::quaternion_from_direction(ARVec3(0, 5, 0)), ARQuat(0.70710677f, 0.70710677f, 0, 0), 0);
    expect_near(ae::quaternion_from_direction(ARVec3(0, -5, 0)), ARQuat(0.70710677f, -0.70710677f, 0, 0), 0);
    expect_near(ae::quaternion_from_direction(ARVec3()), ARQuat(1, 0, 0, 0), 0);

    // The look rotation turns the view's forward (-Z) onto the direction.
    const ARVec3 directions[] = {ARVec3(1, 0, 0), ARVec3(0, 0, -1), ARVec3(1, 1, 1), ARVec3(-2, 0.5f, 3)};
    // For each direction, the conjugate of the look quaternion sends -Z onto the normalised
    // direction, and the Euler helper agrees with the quaternion's own angles.
    for (const ARVec3& d : directions) {
        const ARQuat q = ae::quaternion_from_direction(d);
        expect_near(q.conjugate() * ARVec3(0, 0, -1), d.normalize());
        expect_near(ae::euler_angles_from_direction(d), q.to_euler_angles());
    }
}

}  // namespace
