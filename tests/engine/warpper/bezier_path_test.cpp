// Smooth paths through points: the cubic helpers, where the automatic controls go, and how the
// sampling picks vertices, tangents, distances, the up vector and the normals.
#include "engine/warpper/bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/warpper/bezier_vertex_path.h"

namespace ae::test {
namespace {

constexpr float k_pi = 3.14159265f;

// Each axis is compared on its own, with the same tolerance for all three.
void expect_near(const ARVec3& actual, const ARVec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// t values outside [0, 1] must behave like the clamped value, so -1 acts as 0 and 2.5 acts as 1.
// The reference lambda is the Bernstein form written out in full.
TEST(BezierPathTest, CubicHelpersClampTAndFollowTheBernsteinForm) {
    const ARVec3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 0), p3(4, 0, 1);
    auto point = [&](float t) {
        const float s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
    };
    const struct {
        float t;
        float clamped;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {2.5f, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        expect_near(cubic_bezier_point(p0, p1, p2, p3, c.t), point(c.clamped));
        // The derivative as the slope of the point over a small step.
        const float h = 1e-3f, lo = std::fmax(c.clamped - h, 0.0f), hi = std::fmin(c.clamped + h, 1.0f);
        expect_near(cubic_bezier_derivative(p0, p1, p2, p3, c.t), (point(hi) - point(lo)) * (1.0f / (hi - lo)), 0.05f);
    }
    // Chord 4.1231, polygon sqrt(5) + 2 + sqrt(6).
    EXPECT_NEAR(estimate_bezier_length(p0, p1, p2, p3),
                std::sqrt(17.0f) + (std::sqrt(5.0f) + 2.0f + std::sqrt(6.0f)) / 2, 1e-5f);
    // The angle is measured at the middle argument: a right angle for the first pair and a
    // straight line, π, for the second.
    EXPECT_NEAR(angle_at_point({1, 0, 0}, {0, 0, 0}, {0, 3, 0}), k_pi / 2, 1e-6f);
    EXPECT_NEAR(angle_at_point({1, 0, 0}, {0, 0, 0}, {-2, 0, 0}), k_pi, 1e-6f);
}

TEST(BezierPathTest, ControlsSitOnTheLineThroughEachAnchor) {
    // Two points: one straight segment, controls a quarter of the way in from each end.
    const BezierPath two({{0, 0, 0}, {0, 0, 2}}, false);
    ASSERT_EQ(two.get_points().size(), 4u);
    EXPECT_EQ(two.segment_count(), 1);
    // With a length of 2, the controls sit 0.5 in from each end, at z = 0.5 and z = 1.5.
    expect_near(two.get_points()[1], {0, 0, 0.5f});
    expect_near(two.get_points()[2], {0, 0, 1.5f});

    // An inner anchor's controls point away from each other at 0.3 of the distance to each
    // neighbour; the first and last controls sit halfway to the next control.
    const BezierPath bend({{0, 0, 0}, {2, 0, 0}, {2, 0, 4}}, false);
    const std::vector<ARVec3>& p = bend.get_points();
    // Three anchors make two segments and 2 × 3 + 1 = 7 points.
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(bend.segment_count(), 2);
    const ARVec3 dir = ARVec3(-1, 0, -1) * (1 / std::sqrt(2.0f));  // normalize(to prev) - normalize(to next)
    // The inner anchor (2,0,0) is 2 from its previous neighbour, so its first control is 0.6 along
    // dir. It is 4 from the next one, so its second control is 1.2 against dir.
    expect_near(p[2], ARVec3(2, 0, 0) + dir * (2 * 0.3f));
    expect_near(p[4], ARVec3(2, 0, 0) - dir * (4 * 0.3f));
    // The first and last controls are midpoints, between the end anchor and the nearest inner
    // control.
    expect_near(p[1], (p[0] + p[2]) * 0.5f);
    expect_near(p[5], (p[6] + p[4]) * 0.5f);

    // Closing records the flag only; fewer than two points make no path.
    const BezierPath closed({{0, 0, 0}, {2, 0, 0}, {2, 0, 4}}, true);
    EXPECT_TRUE(closed.is_closed());
    ASSERT_EQ(closed.get_points().size(), p.size()) << "no closing segment";
    for (size_t i = 0; i < p.size(); ++i) expect_near(closed.get_points()[i], p[i]);
    // A single point gives zero segments even when the path is closed.
    EXPECT_EQ(BezierPath({{1, 2, 3}}, true).segment_count(), 0);
    EXPECT_TRUE(BezierPath({}, false).get_points().empty());
}

// The index is clamped to [0, segment_count − 1], and segment i reads the points 3i to 3i + 3. For
// example, 99 reads segment 2, which is points 6 to 9, and -5 reads segment 0.
TEST(BezierPathTest, SegmentPointsClampTheIndex) {
    const BezierPath path({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, false);
    ASSERT_EQ(path.segment_count(), 3);
    const struct {
        int asked;
        int given;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const auto four = path.segment_points(c.asked);
        for (int k = 0; k < 4; ++k) expect_near(four[size_t(k)], path.get_points()[size_t(3 * c.given + k)]);
    }
}

// Sampling keeps only the ends of a straight path, so a middle anchor in a row is dropped.
// Accuracy 0 and a path of zero length each keep just the first vertex, at distance 0.
TEST(BezierPathTest, StraightPathsKeepOnlyTheirEnds) {
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        float accuracy;
        size_t vertices;
    } cases[] = {
        {"two points", {{0, 0, 0}, {0, 0, 2}}, 10.0f, 2},
        {"three points in a row", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 10.0f, 2},
        {"accuracy 0 samples nothing", {{0, 0, 0}, {0, 0, 2}}, 0.0f, 1},
        {"a path of no length samples nothing", {{1, 1, 1}, {1, 1, 1}}, 10.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The numbers are accuracy, then max angle error 0.3, then a last argument of 0 that these
        // tests always pass.
        const BezierVertexPath path(BezierPath(c.points, false), c.accuracy, 0.3f, 0.0f);
        ASSERT_EQ(path.size(), c.vertices);
        expect_near(path.get_vertices().front(), c.points.front());
        EXPECT_EQ(path.get_distances().front(), 0.0f);
        if (c.vertices == 2) {
            expect_near(path.get_vertices().back(), c.points.back());
            EXPECT_NEAR(path.get_distances().back(), (c.points.back() - c.points.front()).length(), 1e-5f);
            expect_near(path.get_tangents().back(), {0, 0, 1});
        }
    }
}

// The test walks the vertices, checking that the distances never decrease and that every tangent
// has unit length. The last distance must equal the summed straight steps between vertices, to
// within 1e-3.
TEST(BezierPathTest, DistancesSumTheStraightStepsBetweenVertices) {
    const BezierVertexPath path(BezierPath({{0, 0, 0}, {3, 0, 1}, {3, 0, 5}, {-2, 0, 6}}, false), 10.0f, 0.3f, 0.0f);
    ASSERT_GT(path.size(), 4u) << "a bending path keeps vertices along its bends";
    float sum = 0.0f;
    for (size_t i = 1; i < path.size(); ++i) {
        EXPECT_GE(path.get_distances()[i], path.get_distances()[i - 1]);
        sum += (path.get_vertices()[i] - path.get_vertices()[i - 1]).length();
        EXPECT_NEAR(path.get_tangents()[i].length(), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(path.get_distances().back(), sum, 1e-3f);
    expect_near(path.get_vertices().back(), {-2, 0, 6});
}

// The up vector comes from the path's extents. A path spread over x and z gets +y. An x-y path, a
// path along x only, and a tie between the y and z extents all get (0,0,-1).
TEST(BezierPathTest, UpVectorFollowsTheExtents) {
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        ARVec3 up;
    } cases[] = {
        {"x-z plane along z", {{0, 0, 0}, {1, 0, 2}, {0, 0, 4}}, {0, 1, 0}},
        {"x-y plane", {{0, 0, 0}, {1, 2, 0}, {0, 4, 0}}, {0, 0, -1}},
        {"along x only", {{0, 0, 0}, {4, 0, 0}}, {0, 0, -1}},
        {"equal y and z extents", {{0, 0, 0}, {1, 2, 2}}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BezierVertexPath path(BezierPath(c.points, false), 10.0f, 0.3f, 0.0f);
        // In these tests, get_up is read only after compute_normals has run.
        path.compute_normals();
        expect_near(path.get_up(), c.up);
    }
}

TEST(BezierPathTest, NormalsAreUnitAndAcrossTheTangent) {
    const std::vector<ARVec3> flat = {{0, 0, 0}, {2, 0, 1}, {1, 0, 4}, {3, 0, 6}};
    const std::vector<ARVec3> climbing = {{0, 0, 0}, {1, 1, 2}, {0, 2, 4}, {1, 3, 6}};
    // In the rows, space 1 is the planar mode and space 0 is the rotation-minimising one, as the
    // row names give.
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        int space;
        bool horizontal;  // normals with y = 0
    } cases[] = {
        {"planar, x-z plane", flat, 1, true},
        {"rotation-minimising, x-z plane", flat, 0, true},
        {"rotation-minimising, climbing", climbing, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BezierPath bezier(c.points, false);
        bezier.set_space(c.space);
        BezierVertexPath path(bezier, 10.0f, 0.3f, 0.0f);
        path.compute_normals();
        // There is one normal per sampled vertex. Each must be unit length and perpendicular to
        // its tangent. A path in the x-z plane must also keep its normals horizontal, while the
        // climbing path is not held to that.
        ASSERT_EQ(path.get_normals().size(), path.size());
        for (size_t i = 0; i < path.size(); ++i) {
            const ARVec3& n = path.get_normals()[i];
            EXPECT_NEAR(n.length(), 1.0f, 1e-4f);
            EXPECT_NEAR(n.dot(path.get_tangents()[i]), 0.0f, 1e-4f);
            if (c.horizontal) {
                EXPECT_NEAR(n.y, 0.0f, 1e-4f);
            }
        }
    }
}

}  // namespace
}  // namespace ae::test
