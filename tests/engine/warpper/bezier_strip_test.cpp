// The ribbon's CPU half: vertices and indices laid across a sampled path, texture coordinates,
// the flatten and planar switches, and input that must be refused or must not produce
// not-a-number.
#include "engine/warpper/bezier_strip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/warpper/bezier_path.h"
#include "engine/warpper/bezier_vertex_path.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Every option except width keeps its default.
BezierMeshOptions options_with(float width) {
    BezierMeshOptions options;
    options.width = width;
    return options;
}

// The path takes its space from the options, so the path and the layer agree on planar versus
// rotation-minimising. A failed lay is reported through EXPECT_TRUE, and the strip is still
// returned.
BezierStrip laid(const std::vector<ARVec3>& points, const BezierMeshOptions& options) {
    BezierPath path(points, false);
    path.set_space(options.space);
    BezierStrip strip;
    EXPECT_TRUE(lay_bezier_strip(path, options, strip));
    return strip;
}

ARVec3 position(const StripVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
ARVec3 normal(const StripVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// All eight floats of every vertex must be finite: position, normal and uv.
bool all_finite(const BezierStrip& strip) {
    for (const StripVertex& v : strip.vertices) {
        for (float value : {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2],
                            v.uv[0], v.uv[1]}) {
            if (!std::isfinite(value)) return false;
        }
    }
    return true;
}

// Width 1 puts the edges at x = ±1, so width is the distance from the centre line to each edge.
TEST(BezierStripTest, TwoPointsMakeOneQuadAcrossTheUpVector) {
    const BezierStrip strip = laid({{0, 0, 0}, {0, 0, 2}}, options_with(1.0f));
    ASSERT_EQ(strip.vertices.size(), 4u);
    const struct {
        ARVec3 position;
        float u, v;
    } expected[] = {{{-1, 0, 0}, 0, 0}, {{1, 0, 0}, 1, 0}, {{-1, 0, 2}, 0, 2}, {{1, 0, 2}, 1, 2}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(position(strip.vertices[i]), expected[i].position);
        EXPECT_EQ(normal(strip.vertices[i]), ARVec3(0, 1, 0));
        EXPECT_FLOAT_EQ(strip.vertices[i].uv[0], expected[i].u);
        EXPECT_FLOAT_EQ(strip.vertices[i].uv[1], expected[i].v);
    }
    // The quad splits into the triangles (0,2,1) and (1,2,3), which span the two cross-sections.
    EXPECT_EQ(strip.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
}

// The rows expect these results. A middle point in a row is dropped, leaving 2 sections. Accuracy
// 0 leaves 1 section, and 6 × 0 indices. Length 3 tiled by width 0.5 with tiling 2 ends at v = 3,
// which is 3 / (0.5 × 2).
TEST(BezierStripTest, CrossSectionsAndTextureCoordinates) {
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        BezierMeshOptions options;
        size_t sections;
        float last_v;
    } cases[] = {
        {"three points in a row: two cross-sections", {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, options_with(1.0f), 2, 2.0f},
        {"accuracy 0: one cross-section, no triangles", {{0, 0, 0}, {0, 0, 2}},
         [] {
             BezierMeshOptions o;
             o.accuracy = 0.0f;
             return o;
         }(),
         1, 0.0f},
        {"untiled, 2.5 long: v up to 2.5 / 2", {{0, 0, 0}, {0, 0, 2.5f}},
         [] {
             BezierMeshOptions o;
             o.tile_by_width = false;
             return o;
         }(),
         2, 1.25f},
        {"tiled by width 0.5 times tiling 2", {{0, 0, 0}, {0, 0, 3}},
         [] {
             BezierMeshOptions o;
             o.width = 0.5f;
             o.texture_tiling = 2.0f;
             return o;
         }(),
         2, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BezierStrip strip = laid(c.points, c.options);
        // Each section adds 2 vertices, and each gap between sections adds 6 indices.
        ASSERT_EQ(strip.vertices.size(), 2 * c.sections);
        EXPECT_EQ(strip.indices.size(), 6 * (c.sections - 1));
        EXPECT_FLOAT_EQ(strip.vertices.back().uv[1], c.last_v);
    }
}

// A negative width leaves positions and u exactly as they were and negates only v, so the edges do
// not swap sides.
TEST(BezierStripTest, ANegativeWidthFlipsOnlyV) {
    const std::vector<ARVec3> points = {{0, 0, 0}, {1, 0, 2}, {0, 0, 4}};
    const BezierStrip plus = laid(points, options_with(1.5f));
    const BezierStrip minus = laid(points, options_with(-1.5f));
    ASSERT_EQ(plus.vertices.size(), minus.vertices.size());
    for (size_t i = 0; i < plus.vertices.size(); ++i) {
        EXPECT_EQ(position(minus.vertices[i]), position(plus.vertices[i]));
        EXPECT_EQ(minus.vertices[i].uv[0], plus.vertices[i].uv[0]);
        EXPECT_FLOAT_EQ(minus.vertices[i].uv[1], -plus.vertices[i].uv[1]);
    }
}

// Flattened, the strip faces the up vector; otherwise it lies across the path's normals and faces
// across its tangent, which for a climbing path tilts away from the up vector. A planar path lies
// across its planar normals whatever flatten says.
TEST(BezierStripTest, FlattenAndSpaceChooseTheStripsPlane) {
    const std::vector<ARVec3> climbing = {{0, 0, 0}, {1, 1, 2}, {0, 2, 4}, {1, 3, 6}};
    BezierMeshOptions flat = options_with(1.0f);
    BezierMeshOptions framed = flat;
    framed.flatten = false;
    const BezierStrip flattened = laid(climbing, flat);
    const BezierStrip following = laid(climbing, framed);
    ASSERT_EQ(flattened.vertices.size(), following.vertices.size());
    bool tilted = false;
    // The loop steps by 2 to visit each section's left vertex, paired with the right one at i + 1.
    for (size_t i = 0; i < following.vertices.size(); i += 2) {
        EXPECT_EQ(normal(flattened.vertices[i]), ARVec3(0, 1, 0));
        const ARVec3 face = normal(following.vertices[i]);
        const ARVec3 side = position(following.vertices[i + 1]) - position(following.vertices[i]);
        EXPECT_NEAR(face.length(), 1.0f, 1e-4f);
        // The left-to-right span is 2, which is the half width of 1 on each side.
        EXPECT_NEAR(side.length(), 2.0f, 1e-4f) << "a unit normal times the half width, both ways";
        EXPECT_NEAR(face.dot(side), 0.0f, 1e-4f);
        // At least one section of the framed strip must tilt its normal away from +y by more than
        // 0.01. This is what tells the flatten setting apart on a climbing path.
        tilted = tilted || std::fabs(face.y - 1.0f) > 0.01f;
    }
    EXPECT_TRUE(tilted);

    BezierMeshOptions planar_flat = flat, planar_framed = framed;
    // Under planar space, both flatten settings must give identical positions and normals.
    planar_flat.space = planar_framed.space = 1;
    const BezierStrip a = laid(climbing, planar_flat);
    const BezierStrip b = laid(climbing, planar_framed);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(position(a.vertices[i]), position(b.vertices[i]));
        EXPECT_EQ(normal(a.vertices[i]), normal(b.vertices[i]));
    }
}

// Input whose directions or v divisor vanish still gives a whole strip of finite numbers.
TEST(BezierStripTest, DegenerateInputGivesFiniteStrips) {
    // The rows cover repeated points, a full reversal, a zero v divisor (width 0, tiled by width),
    // tiling 0, and tangents along the up vector or a vertical path. Each must still lay a strip
    // with at least one vertex.
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        BezierMeshOptions options;
    } cases[] = {
        {"equal consecutive points", {{0, 0, 0}, {0, 0, 0}, {1, 0, 3}, {1, 0, 3}, {2, 0, 0}}, options_with(1.0f)},
        {"all points equal", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, options_with(1.0f)},
        {"a path that turns straight back", {{0, 0, 0}, {0, 0, 4}, {0, 0, 0}}, options_with(1.0f)},
        {"width 0 tiled by width: a zero v divisor", {{0, 0, 0}, {1, 0, 2}, {0, 0, 4}}, options_with(0.0f)},
        {"tiling 0", {{0, 0, 0}, {0, 0, 4}},
         [] {
             BezierMeshOptions o;
             o.texture_tiling = 0.0f;
             return o;
         }()},
        {"untiled and shorter than 1", {{0, 0, 0}, {0, 0, 0.5f}},
         [] {
             BezierMeshOptions o;
             o.tile_by_width = false;
             return o;
         }()},
        {"a tangent along the up vector, planar", {{0, 0, 0}, {0, 0, -3}},
         [] {
             BezierMeshOptions o;
             o.space = 1;
             return o;
         }()},
        {"a vertical path, rotation-minimising", {{0, 0, 0}, {0, 3, 0}, {0, 6, 0.001f}},
         [] {
             BezierMeshOptions o;
             o.flatten = false;
             return o;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BezierStrip strip = laid(c.points, c.options);
        EXPECT_FALSE(strip.vertices.empty());
        EXPECT_TRUE(all_finite(strip));
    }
    // The untiled short path spans v 0 to 1 over its length.
    const BezierStrip short_path = laid({{0, 0, 0}, {0, 0, 0.5f}}, cases[5].options);
    EXPECT_FLOAT_EQ(short_path.vertices.back().uv[1], 1.0f);
}

// Refusals return false and write exactly one log line. They leave the output as it was: the {7}
// sentinel in the indices must survive, and the vertices stay empty.
TEST(BezierStripTest, RefusedInputIsLoggedAndLeavesTheStripAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto with = [](auto change) {
        BezierMeshOptions o;
        change(o);
        return o;
    };
    const struct {
        const char* what;
        std::vector<ARVec3> points;
        BezierMeshOptions options;
        const char* logged;
    } cases[] = {
        {"no point", {}, options_with(1.0f), "needs two points or more"},
        {"one point", {{1, 2, 3}}, options_with(1.0f), "needs two points or more"},
        {"a point not a number", {{0, 0, 0}, {nan, 0, 1}}, options_with(1.0f), "is not finite"},
        {"points whose controls overflow", {{0, 0, 3e38f}, {0, 0, -3e38f}, {0, 0, 3e38f}}, options_with(1.0f),
         "is not finite"},
        {"an infinite width", {{0, 0, 0}, {0, 0, 1}}, options_with(inf), "is not finite"},
        {"an accuracy not a number", {{0, 0, 0}, {0, 0, 1}}, with([&](BezierMeshOptions& o) { o.accuracy = nan; }),
         "is not finite"},
        {"a tiling not a number", {{0, 0, 0}, {0, 0, 1}},
         with([&](BezierMeshOptions& o) { o.texture_tiling = nan; }), "is not finite"},
        {"more cross-sections than 16-bit indices reach", {{0, 0, 0}, {0, 0, 4000}},
         with([](BezierMeshOptions& o) { o.max_angle_error = -1.0f; }), "more than the 32768"},
        {"a width so large the edges overflow", {{3e38f, 0, 0}, {3e38f, 0, 1}}, options_with(3e38f), "overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        BezierStrip strip;
        strip.indices = {7};
        EXPECT_FALSE(lay_bezier_strip(BezierPath(c.points, false), c.options, strip));
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(strip.vertices.empty());
        EXPECT_EQ(strip.indices, std::vector<uint16_t>{7});
    }
}

// A negative accuracy would never finish sampling and a huge one would sample without bound: the
// first is taken as 0, the second lowered to the path's sample budget, each with a log line.
TEST(BezierStripTest, AccuracyOutsideItsRangeIsBoundedAndLogged) {
    const struct {
        const char* what;
        float accuracy;
        const char* logged;
        size_t sections;
    } cases[] = {
        {"negative", -5.0f, "taken as 0", 1},
        {"huge", 1e30f, "lowered to", 2},
    };
    // A negative accuracy acts as 0 and keeps one section. A huge one is lowered to the path's
    // sample budget, and the straight path of length 5 still ends with 2 sections.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        BezierMeshOptions options;
        options.accuracy = c.accuracy;
        const BezierStrip strip = laid({{0, 0, 0}, {0, 0, 5}}, options);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(strip.vertices.size(), 2 * c.sections);
        EXPECT_TRUE(all_finite(strip));
    }
}

}  // namespace
}  // namespace ae::test
