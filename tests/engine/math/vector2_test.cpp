/*
 * Checks Vector2. It builds a vector from two points as their difference, works on itself in place
 * for arithmetic, smoothing and normalizing, and measures lengths, distances, dot products and an
 * unsigned angle. isZero and isOne use a small tolerance, and the comparison operators order
 * vectors by x first, then y. Results are compared component by component through expect_near with
 * an absolute tolerance of 1e-6.
 */
#include "engine/math/vector2.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ae::Vector2;

constexpr float k_pi = 3.14159265358979f;

// The tolerance is absolute, so it suits the small magnitudes these cases use.
void expect_near(const Vector2& actual, const Vector2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << what;
}

TEST(Vector2Test, Construction) {
    const float p[] = {3, -4};
    struct Case {
        const char* what;
        Vector2 actual;
        Vector2 expected;
    };
    // The two-point constructor gives p2 - p1: (4 - 1, -3 - 1) = (3, -4).
    const Case cases[] = {
        {"default", Vector2(), Vector2(0, 0)},
        {"from floats", Vector2(p), Vector2(3, -4)},
        {"from p1 to p2", Vector2(Vector2(1, 1), Vector2(4, -3)), Vector2(3, -4)},
    };
    for (const Case& c : cases) expect_near(c.actual, c.expected, c.what);
    Vector2 v(9, 9);
    // set from two points uses the same order: (0 - 1, 0 - 2) = (-1, -2).
    v.set(Vector2(1, 2), Vector2(0, 0));
    expect_near(v, Vector2(-1, -2), "set from p1 to p2");
    v.setZero();
    EXPECT_TRUE(v.isZero());
}

TEST(Vector2Test, InPlaceOperations) {
    struct Case {
        const char* what;
        void (*apply)(Vector2&);
        Vector2 expected;
    };
    // Each case starts from (2, -3).
    const Case cases[] = {
        {"add", [](Vector2& v) { v.add(Vector2(1, 1)); }, Vector2(3, -2)},
        {"+=", [](Vector2& v) { v += Vector2(1, 1); }, Vector2(3, -2)},
        {"subtract", [](Vector2& v) { v.subtract(Vector2(1, 1)); }, Vector2(1, -4)},
        {"-=", [](Vector2& v) { v -= Vector2(1, 1); }, Vector2(1, -4)},
        {"scale", [](Vector2& v) { v.scale(2); }, Vector2(4, -6)},
        {"*=", [](Vector2& v) { v *= 2; }, Vector2(4, -6)},
        {"scale by vector", [](Vector2& v) { v.scale(Vector2(3, 2)); }, Vector2(6, -6)},
        {"negate", [](Vector2& v) { v.negate(); }, Vector2(-2, 3)},
        {"set", [](Vector2& v) { v.set(5, 6); }, Vector2(5, 6)},
        {"smooth, elapsed 0", [](Vector2& v) { v.smooth(Vector2(10, 10), 0, 1); }, Vector2(2, -3)},
        {"smooth, elapsed -1", [](Vector2& v) { v.smooth(Vector2(10, 10), -1, 1); }, Vector2(2, -3)},
        {"smooth half way", [](Vector2& v) { v.smooth(Vector2(4, 1), 1, 1); }, Vector2(3, -1)},
    };
    // smooth leaves the vector alone when elapsed is 0 or negative. When elapsed equals the
    // response time it moves halfway: from (2, -3) toward (4, 1) it reaches (3, -1).
    for (const Case& c : cases) {
        Vector2 v(2, -3);
        c.apply(v);
        expect_near(v, c.expected, c.what);
    }
}

TEST(Vector2Test, Normalize) {
    struct Case {
        Vector2 in;
        Vector2 out;
    };
    // (3, 4) has length 5 and becomes (0.6, 0.8). A zero vector and one too short to divide by
    // both stay as they are.
    const Case cases[] = {
        {Vector2(3, 4), Vector2(0.6f, 0.8f)},
        {Vector2(0, 0), Vector2(0, 0)},
        {Vector2(1e-38f, 0), Vector2(1e-38f, 0)},  // too short to divide by
        {Vector2(0, -2), Vector2(0, -1)},
    };
    for (const Case& c : cases) {
        Vector2 v = c.in;
        v.normalize();
        expect_near(v, c.out, "normalize");
    }
    // This vector is checked by its squared length, because its unit components are not round
    // numbers.
    Vector2 v(0.5f, 1);
    v.normalize();
    EXPECT_NEAR(v.lengthSquared(), 1.0f, 1e-6f);
}

TEST(Vector2Test, AngleIsUnsignedAndDefinedForParallelVectors) {
    struct Case {
        Vector2 a, b;
        float angle;
    };
    // The angle is unsigned, so swapping the operands gives the same π/2. (2, 2) against (-1, 0)
    // gives 3π/4.
    const Case cases[] = {
        {Vector2(1, 0), Vector2(0, 1), k_pi / 2},
        {Vector2(0, 1), Vector2(1, 0), k_pi / 2},
        {Vector2(1, 0), Vector2(-1, 0), k_pi},
        {Vector2(2, 2), Vector2(-1, 0), 3 * k_pi / 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(Vector2::angle(c.a, c.b), c.angle, 1e-6f);
    // Two equal directions are expected to give exactly atan2f(2e-37, 1), a small positive value
    // and not zero.
    const float same = Vector2::angle(Vector2(1, 0), Vector2(1, 0));
    EXPECT_GT(same, 0.0f);
    EXPECT_EQ(same, atan2f(2e-37f, 1.0f));
}

TEST(Vector2Test, Measures) {
    // The difference is (3, 4), so the distance is 5 and the squared distance 25. b's squared
    // length is 16 + 36 = 52, the dot product 4 + 12 = 16 and the centre (2.5, 4).
    const Vector2 a(1, 2);
    const Vector2 b(4, 6);
    EXPECT_FLOAT_EQ(a.distance(b), 5);
    EXPECT_FLOAT_EQ(a.distanceSquared(b), 25);
    EXPECT_FLOAT_EQ(b.lengthSquared(), 52);
    EXPECT_FLOAT_EQ(a.dot(b), 16);
    EXPECT_FLOAT_EQ(Vector2::dot(a, b), 16);
    expect_near(a.getCenter(b), Vector2(2.5f, 4), "center");
}

TEST(Vector2Test, ZeroAndOneWithinTolerance) {
    struct Case {
        Vector2 v;
        bool zero, one;
    };
    // 5e-7 off counts as zero or one, but 2e-6 does not. isOne needs both components near 1, so
    // (1, 0) fails.
    const Case cases[] = {
        {Vector2(0, 0), true, false},          {Vector2(5e-7f, -5e-7f), true, false},
        {Vector2(2e-6f, 0), false, false},     {Vector2(1, 1), false, true},
        {Vector2(1 + 5e-7f, 1), false, true},  {Vector2(1, 0), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.isZero(), c.zero) << c.v.x << "," << c.v.y;
        EXPECT_EQ(c.v.isOne(), c.one) << c.v.x << "," << c.v.y;
    }
}

TEST(Vector2Test, OperatorsAndOrdering) {
    const Vector2 a(1, 5);
    expect_near(a + Vector2(1, 1), Vector2(2, 6), "+");
    expect_near(a - Vector2(1, 1), Vector2(0, 4), "-");
    expect_near(-a, Vector2(-1, -5), "unary -");
    expect_near(a * 2, Vector2(2, 10), "* s");
    expect_near(2 * a, Vector2(2, 10), "s *");
    expect_near(a / 2, Vector2(0.5f, 2.5f), "/");

    struct Case {
        Vector2 a, b;
        bool less, greater, equal;
    };
    // x decides first, and y only when the x values are equal. So (1, 5) < (2, 0) even though 5 >
    // 0.
    const Case cases[] = {
        {Vector2(1, 5), Vector2(2, 0), true, false, false},
        {Vector2(1, 5), Vector2(1, 6), true, false, false},
        {Vector2(2, 0), Vector2(1, 5), false, true, false},
        {Vector2(1, 6), Vector2(1, 5), false, true, false},
        {Vector2(1, 5), Vector2(1, 5), false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

}  // namespace
