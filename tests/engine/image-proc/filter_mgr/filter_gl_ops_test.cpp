/*
 * Tests the filter manager's geometry, index, draw mode, blend and property-handle operations on
 * script filters built from a vertex and a fragment shader. The fixture makes an 8x8 blue input
 * and a transparent output texture and connects them as the manager's source and output. Each
 * frame refills the input with blue, renders and reads the input back, so the result is what the
 * filter drew over it in place. points and floats build MapData lists keyed "0", "1" and so on,
 * which the manager reads as vertex attributes or indices. Green pixels mark what a filter drew.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/bridge/map_data.h"
#include "engine/filter_framework/filter.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/filter_framework/property_helper.h"
#include "engine/gl_objects/texture_object.h"
#include "pipeline_fixture.h"
#include "support/engine_state.h"
#include "support/test_support.h"

namespace {

using ae::MapData;
using ae::test::PipelineTest;

constexpr int kSize = 8;
// Points are one pixel wide, so drawing points lights exactly one pixel per vertex.
const char* const kVertex =
    "attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); gl_PointSize = 1.0; }";

MapData points(const std::vector<std::pair<float, float>>& list) {
    MapData data;
    // Keys are the decimal positions, so the list's order becomes the vertex order.
    for (size_t i = 0; i < list.size(); ++i) data.put_vec2(std::to_string(i), ae::ARVec2(list[i].first, list[i].second));
    return data;
}

MapData floats(const std::vector<float>& list) {
    MapData data;
    for (size_t i = 0; i < list.size(); ++i) data.put_float(std::to_string(i), list[i]);
    return data;
}

// A script filter with its own geometry draws in place over its blue input, which is read back.
class FilterGlOpsTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        on_gl([&] {
            input = ae::test::make_texture(kSize, kSize, blue());
            output = ae::test::make_texture(kSize, kSize, ae::test::solid(kSize * kSize, 0, 0, 0, 0));
        });
        make_source_and_output(input, output);
    }
    void TearDown() override {
        on_gl([&] {
            input->release();
            output->release();
        });
        PipelineTest::TearDown();
    }
    static std::vector<uint8_t> blue() { return ae::test::solid(kSize * kSize, 0, 0, 255, 255); }

    std::string script_filter(const std::string& colour) {
        // Each call makes a new Script filter named geometry and wires it to both the camera and
        // the output.
        const std::string id = manager->create_filter_by_shader(
            "Script", "geometry", kVertex, "precision mediump float; void main() { gl_FragColor = " + colour + "; }",
            false);
        EXPECT_TRUE(manager->connect_filter_to_camera(id));
        EXPECT_TRUE(manager->connect_filter_to_output(id));
        return id;
    }
    // Refills the input with blue, runs a frame and returns what the filter drew over it.
    std::vector<uint8_t> frame() {
        on_gl([&] {
            glBindTexture(GL_TEXTURE_2D, input->get_texture());
            // The input is refilled before every render because the filter draws into the input
            // texture itself. Without this, earlier frames' drawing would remain.
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, blue().data());
        });
        manager->render(++pts);
        std::vector<uint8_t> pixels;
        on_gl([&] { pixels = ae::test::read_texture(input); });
        return pixels;
    }
    // The (x, y) of the green pixels, rows from the bottom.
    static std::vector<std::pair<int, int>> green(const std::vector<uint8_t>& pixels) {
        std::vector<std::pair<int, int>> found;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Only the green byte is tested, and the blue fill has green 0.
                if (pixels[(y * kSize + x) * 4 + 1] == 255) found.emplace_back(x, y);
            }
        }
        return found;
    }

    ae::TextureObject* input = nullptr;
    ae::TextureObject* output = nullptr;
    long long pts = 0;
};

TEST_F(FilterGlOpsTest, NumberedListsDrawATriangleByDrawMode) {
    const std::string id = script_filter("vec4(0.0, 1.0, 0.0, 1.0)");
    ASSERT_TRUE(manager->update_property_attribute(id, "position", points({{0, 0}, {1, 0}, {0, 1}})));
    // 2.9 is accepted as an index and, judging by the expected triangle, is read as 2.
    ASSERT_TRUE(manager->update_property_indices(id, floats({0, 1, 2.9f})));
    const std::vector<std::pair<int, int>> triangle = green(frame());
    // The pixels whose centres lie inside the triangle: x, y >= 4 and below the diagonal.
    std::vector<std::pair<int, int>> expected;
    for (int y = 4; y < kSize; ++y) {
        for (int x = 4; x < kSize; ++x) {
            // Clip-space 0 is the centre of the 8x8 frame, so pixel x maps to (x + 0.5) / 4 - 1.
            // For example, pixel (5, 6) gives 0.375 + 0.625 = 1, which is not below 1, so it is
            // excluded.
            if ((x + 0.5) / 4 - 1 + (y + 0.5) / 4 - 1 < 1) expected.emplace_back(x, y);
        }
    }
    EXPECT_EQ(triangle, expected);

    // Points land on the pixels of their vertices.
    ASSERT_TRUE(manager->update_property_attribute(id, "position",
                                                   points({{0.0625f, 0.0625f}, {0.5625f, 0.0625f}, {0.0625f, 0.5625f}})));
    ASSERT_TRUE(manager->update_property_draw_mode(id, 1));
    EXPECT_EQ(green(frame()), (std::vector<std::pair<int, int>>{{4, 4}, {6, 4}, {4, 6}}));
    ASSERT_TRUE(manager->update_property_draw_mode(id, 3));
    // With draw mode 3, these three vertices leave the frame unchanged.
    EXPECT_EQ(frame(), blue());
}

TEST_F(FilterGlOpsTest, BadListsAndIdsAreRefused) {
    ae::test::enable_log_levels({LEVEL_ERROR});
    const std::string id = script_filter("vec4(0.0, 1.0, 0.0, 1.0)");
    ae::test::LogCapture log;
    MapData gap = points({{0, 0}, {1, 0}});
    // The list has three entries, so it is taken as three long, and the missing "2" refuses the
    // whole list.
    gap.put_vec2("5", ae::ARVec2(0, 1));
    EXPECT_FALSE(manager->update_property_attribute(id, "position", gap));
    EXPECT_TRUE(log.contains("numbered list of 3 entries lacks entry 2"));
    EXPECT_FALSE(manager->update_property_attribute(id, "position", MapData()));
    EXPECT_FALSE(manager->update_property_attribute(id, "missing", points({{0, 0}})));
    // Indices must be float entries. A vec2 list, a negative index and 70000 are all refused.
    EXPECT_FALSE(manager->update_property_indices(id, points({{0, 0}})));
    EXPECT_FALSE(manager->update_property_indices(id, floats({-3})));
    EXPECT_FALSE(manager->update_property_indices(id, floats({70000})));
    // Nothing was set, so the filter still draws nothing of its own.
    EXPECT_EQ(frame(), blue());

    // No filter has this id, so every operation on it must fail.
    const std::string none = "Script.none.1";
    EXPECT_FALSE(manager->update_property_attribute(none, "position", points({{0, 0}})));
    EXPECT_FALSE(manager->update_property_indices(none, floats({0})));
    EXPECT_FALSE(manager->update_property_draw_mode(none, 1));
    EXPECT_FALSE(manager->update_filter_blend_func(none, 1, 0));
    EXPECT_FALSE(manager->update_filter_blend_func_separate(none, 6, 7, 1, 7));
    EXPECT_FALSE(manager->update_property_point_mapdata(none, "p", points({{0, 0}})));
    EXPECT_FALSE(manager->register_property_texture(none, "t", "", ""));
    // A texture handle the registry never issued reads nothing.
    ASSERT_TRUE(manager->register_property_texture(id, "t", "", ""));
    EXPECT_FALSE(manager->update_property_texture(id, "t", "12345"));
    EXPECT_FALSE(manager->update_property_float_data_handle(id, "t", "12345"));
}

TEST_F(FilterGlOpsTest, GeometryReachingPastItsVerticesIsNotDrawn) {
    ae::test::enable_log_levels({LEVEL_ERROR});
    // This triangle covers the whole clip square, since its long edge passes through (1, 1), so
    // any accepted draw turns the frame all green.
    const MapData triangle = points({{-1, -1}, {3, -1}, {-1, 3}});
    struct Case {
        const char* what;
        MapData shift;
        std::vector<float> indices;  // none: drawn without indices
        const char* logged;
    };
    const Case cases[] = {
        {"an index past the last vertex", triangle, {0, 1, 3}, "index 3 beyond the 3 vertices"},
        {"attributes of unequal length", points({{0, 0}, {0, 0}}), {}, "attributes of 3 and 2 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // shift * 0.0001 barely moves the vertices, so once the geometry is consistent the frame
        // is still fully covered.
        const std::string shape = manager->create_filter_by_shader(
            "Script", c.what, "attribute vec2 position; attribute vec2 shift;"
            " void main() { gl_Position = vec4(position + shift * 0.0001, 0.0, 1.0); }",
            "precision mediump float; void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }", false);
        // Removes the previous case's filter from the chain so that only this shape draws.
        manager->disconnect_all_filters();
        ASSERT_TRUE(manager->connect_filter_to_camera(shape));
        ASSERT_TRUE(manager->connect_filter_to_output(shape));
        ae::test::LogCapture log;
        ASSERT_TRUE(manager->update_property_attribute(shape, "position", triangle));
        ASSERT_TRUE(manager->update_property_attribute(shape, "shift", c.shift));
        if (!c.indices.empty()) ASSERT_TRUE(manager->update_property_indices(shape, floats(c.indices)));
        // Two frames are rendered but only one log line is expected, which shows the problem is
        // reported per change of the geometry, not per frame.
        EXPECT_EQ(frame(), blue());
        EXPECT_EQ(frame(), blue());
        EXPECT_EQ(log.matching(c.logged).size(), 1u) << "once per change of the geometry";
        // Made whole again, the shape covers the frame.
        ASSERT_TRUE(manager->update_property_attribute(shape, "shift", triangle));
        if (!c.indices.empty()) ASSERT_TRUE(manager->update_property_indices(shape, floats({0, 1, 2})));
        EXPECT_EQ(green(frame()).size(), static_cast<size_t>(kSize * kSize));
    }
}

TEST_F(FilterGlOpsTest, PointMapDataBecomesTheFloatArray) {
    const std::string id = script_filter("vec4(0.0, 1.0, 0.0, 1.0)");
    // Registered empty, as null with length 0, so the map's values alone fill the array.
    ASSERT_TRUE(manager->register_property_float_array(id, "p", nullptr, 0, ""));
    EXPECT_TRUE(manager->update_property_point_mapdata(id, "p", points({{1, 2}, {3, 4}})));
    float* stored = nullptr;
    on_gl([&] { manager->get_filter_by_id(id)->get_property_helper()->get_property("p", stored); });
    ASSERT_NE(stored, nullptr);
    // Two vec2 entries flatten in key order to x, y, x, y.
    EXPECT_EQ(std::vector<float>(stored, stored + 4), std::vector<float>({1, 2, 3, 4}));
    // An empty map is accepted for a registered property, and only the unknown name fails.
    EXPECT_TRUE(manager->update_property_point_mapdata(id, "p", MapData()));
    EXPECT_FALSE(manager->update_property_point_mapdata(id, "absent", MapData()));
}

TEST_F(FilterGlOpsTest, SeparateBlendWrapsEveryDrawAndLeavesTheGlStateAsItWas) {
    const std::string id = script_filter("vec4(1.0, 0.0, 0.0, 0.5)");
    ASSERT_TRUE(manager->update_property_attribute(id, "position", points({{-1, -1}, {3, -1}, {-1, 3}})));
    ASSERT_TRUE(manager->update_property_int(id, "is_blend_enable", 1));
    // Blending half-alpha red over the blue input gives about 128 red, 0 green, 128 blue and alpha
    // 255 in every pixel.
    ASSERT_TRUE(manager->update_filter_blend_func_separate(id, 6, 7, 1, 7));
    // Blending starts off, so the check after each frame shows that the filter turned it back off.
    on_gl([] { glDisable(GL_BLEND); });
    // Two rounds show that the separate blend is applied on every draw, not only the first.
    for (int round = 0; round < 2; ++round) {
        const std::vector<uint8_t> pixels = frame();
        for (int i = 0; i < kSize * kSize; ++i) {
            ASSERT_NEAR(pixels[i * 4], 128, 1) << i;
            ASSERT_EQ(pixels[i * 4 + 1], 0);
            ASSERT_NEAR(pixels[i * 4 + 2], 128, 1);
            ASSERT_EQ(pixels[i * 4 + 3], 255);
        }
        GLboolean blending = GL_TRUE;
        on_gl([&] { blending = glIsEnabled(GL_BLEND); });
        EXPECT_EQ(blending, GL_FALSE);
    }

    // The plain blend function changes the current state at once and stays.
    EXPECT_TRUE(manager->update_filter_blend_func(id, 1, 0));
    GLint source = 0;
    GLboolean blending = GL_FALSE;
    on_gl([&] {
        blending = glIsEnabled(GL_BLEND);
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        // Puts blending back to off with GL_ONE and GL_ZERO, the GL defaults, so that later GL
        // work starts from the usual state.
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    });
    EXPECT_EQ(blending, GL_TRUE);
    EXPECT_EQ(source, GL_ONE);
}

}  // namespace
