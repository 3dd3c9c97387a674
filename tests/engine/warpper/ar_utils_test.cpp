// Script utilities: the sampler flags of GL filter names, and ribbons handed to an entity of the
// current scene, with the device mesh built on the running engine.
#include "engine/warpper/ar_utils.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/map_data.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/world_render_fixture.h"
#include "engine/warpper/ar_scene.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// Each row fixes the flags from the min and mag names alone. The inner loops run all 25 wrap pairs
// from the list, including an empty and an unknown name, so a change that lets a wrap name reach
// the result fails here. The trailing-space row expects a different value than the plain GL_LINEAR
// row with the same mag, so names are not trimmed before matching.
TEST(ARUtilsTest, TextureFlagsComeFromTheFilterNamesOnly) {
    const struct {
        const char* min;
        const char* mag;
        uint32_t flags;
    } cases[] = {
        {"GL_LINEAR", "GL_NEAREST", 384},
        {"GL_LINEAR_MIPMAP_LINEAR", "GL_LINEAR", 1664},
        {"GL_NEAREST_MIPMAP_LINEAR", "GL_NEAREST", 1344},
        {"linear", "GL_LINEAR", 512},
        {"GL_NEAREST", "GL_NEAREST", 0x140},
        {"GL_LINEAR_MIPMAP_NEAREST", "", 0x680},
        {"GL_NEAREST_MIPMAP_NEAREST", "GL_NEAREST_MIPMAP_NEAREST", 0x640},
        {"GL_LINEAR ", "GL_NEAREST", 0x100},
    };
    const char* wraps[] = {"GL_REPEAT", "GL_CLAMP_TO_EDGE", "GL_MIRRORED_REPEAT", "", "repeat"};
    // 8 rows times 5 × 5 wrap pairs gives 200 comparisons, and SCOPED_TRACE names the failing row.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " / " + c.mag);
        for (const char* s : wraps) {
            for (const char* t : wraps) EXPECT_EQ(ARUtils::gen_texture_flag(c.min, c.mag, s, t), c.flags);
        }
    }
}

// A name is found in at most one table: every filter name gives 0 as a wrap, and every wrap name
// gives 0 as a filter. A lowercase name, two names joined by a bar, or an empty string gives 0 in
// both, so 0 is what an unknown name returns.
TEST(ARUtilsTest, NameTablesMatchWholeNamesExactly) {
    const struct {
        const char* name;
        uint32_t filter;
        uint32_t wrap;
    } cases[] = {
        {"GL_NEAREST", 0x2600, 0},
        {"GL_LINEAR", 0x2601, 0},
        {"GL_NEAREST_MIPMAP_NEAREST", 0x2700, 0},
        {"GL_LINEAR_MIPMAP_NEAREST", 0x2701, 0},
        {"GL_NEAREST_MIPMAP_LINEAR", 0x2702, 0},
        {"GL_LINEAR_MIPMAP_LINEAR", 0x2703, 0},
        {"GL_CLAMP_TO_EDGE", 0, 0x812F},
        {"GL_REPEAT", 0, 0x2901},
        {"GL_MIRRORED_REPEAT", 0, 0x8370},
        {"gl_repeat", 0, 0},
        {"GL_LINEAR|GL_NEAREST", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ARUtils::gl_filter_from_name(c.name), c.filter);
        EXPECT_EQ(ARUtils::gl_wrap_from_name(c.name), c.wrap);
    }
}

// The current scene of the shared application holds an entity "road" drawing the built-in cube,
// and an entity "bare" without a mesh render component.
class RibbonTest : public WorldRenderTest {
protected:
    // The scene must be appended, registered under "main" and then be the current scene, because
    // build_mesh_from_bezier looks its entity up in the current scene. The ASSERTs stop the test
    // early if that chain breaks.
    void SetUp() override {
        WorldRenderTest::SetUp();
        ARApplication* app = ARApplication::shared_application();
        scene = new ARScene();
        app->append_scene(scene);
        ASSERT_TRUE(app->add_scene("main", scene));
        ASSERT_EQ(app->get_current_scene(), scene);
        auto* road = new Entity("road");
        scene->add_entity(road);
        // The cast is valid only because COMPONENT_MESH_RENDER is the type that was asked for;
        // every test reads and checks this pointer.
        component = static_cast<MeshRenderComponent*>(road->add_component(COMPONENT_MESH_RENDER));
        // The built-in mesh is attached inside on_gl, like every device-side call in these tests.
        on_gl([&] {
            component->set_mesh(ResourceManager::get_instance()->get_builtin_primitives()->get_mesh(1), true);
        });
        // "bare" gets no component, so a lookup by name finds an entity that cannot take a ribbon.
        scene->add_entity(new Entity("bare"));
    }
    void TearDown() override {
        // The controller is destroyed inside on_gl, ahead of the base fixture's teardown.
        on_gl([] { ARApplicationController::destroy_instance(); });
        WorldRenderTest::TearDown();
    }

    // This checks the result of the path (0,0,0) to (0,0,2) at width 1. It has two cross-sections
    // of two vertices each, giving 4 vertices. The quad between them has two triangles, giving 6
    // indices, and these are 16-bit, so wide is false. The edges sit at x = ±1, so the box runs
    // from (-1,0,0) to (1,0,2). Its centre (0,0,1) and half extents (1,0,1) are half the sum and
    // half the difference of those corners.
    void expect_two_point_strip() {
        const std::shared_ptr<NyxaMesh>& mesh = component->get_gpu_mesh();
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->vertex_buffers.size(), 1u);
        EXPECT_EQ(mesh->vertex_buffers[0]->count, 4u);
        ASSERT_NE(mesh->index_buffer, nullptr);
        EXPECT_EQ(mesh->index_buffer->count, 6u);
        EXPECT_FALSE(mesh->index_buffer->wide);
        EXPECT_EQ(mesh->bounds.min, glm::vec3(-1, 0, 0));
        EXPECT_EQ(mesh->bounds.max, glm::vec3(1, 0, 2));
        EXPECT_EQ(component->get_local_bounds().center, glm::vec3(0, 0, 1));
        EXPECT_EQ(component->get_local_bounds().half_extents, glm::vec3(1, 0, 1));
    }

    ARScene* scene = nullptr;
    MeshRenderComponent* component = nullptr;
};

// Before the call, the test keeps the CPU mesh and a weak pointer to the old device mesh.
TEST_F(RibbonTest, TheStripReplacesTheComponentsDeviceMeshAndBox) {
    const std::shared_ptr<Mesh> cpu_mesh = component->get_mesh();
    // The pointer is weak, so holding it here does not keep the old mesh alive, and expired() can
    // show that it was released.
    std::weak_ptr<NyxaMesh> old_mesh = component->get_gpu_mesh();
    LogCapture log;
    // The points come as a brace list, and only name, points and width are passed; the other
    // parameters are left at their defaults.
    on_gl([] { ARUtils::build_mesh_from_bezier("road", {{0, 0, 0}, {0, 0, 2}}, 1.0f); });
    expect_two_point_strip();
    EXPECT_TRUE(old_mesh.expired()) << "the shared pointer let the old mesh go";
    EXPECT_EQ(component->get_mesh(), cpu_mesh) << "the CPU mesh is not touched";
    EXPECT_TRUE(log.lines().empty());
    // At least one GL object is still live after the swap, which is the new strip's buffers at the
    // least.
    EXPECT_GT(gl_objects(), 0u);
}

// The map holds a vec3 list under "road" next to a mat44 list and an int. The result must still be
// the same two-point strip, so the map overload reads only the vec3 list and skips the other two
// entries.
TEST_F(RibbonTest, AMapGivesItsVectorsAndVectorLists) {
    MapData points;
    ArrayData list("vec3");
    list.push_vec3(ARVec3(0, 0, 0));
    list.push_vec3(ARVec3(0, 0, 2));
    points.put_array_data("road", list);
    ArrayData other("mat44");
    points.put_array_data("skipped list", other);
    points.put_int("skipped", 3);
    on_gl([&] { ARUtils::build_mesh_from_bezier("road", &points, 1.0f); });
    expect_two_point_strip();
}

TEST_F(RibbonTest, WithoutACurrentSceneNothingChanges) {
    // With "main" removed, no scene is current. The call must then leave the device mesh as it was
    // and write no log line at all.
    ARApplication::shared_application()->remove_scene_by_name("main");
    const std::shared_ptr<NyxaMesh> before = component->get_gpu_mesh();
    LogCapture log;
    on_gl([] { ARUtils::build_mesh_from_bezier("road", {{0, 0, 0}, {0, 0, 2}}, 1.0f); });
    EXPECT_EQ(component->get_gpu_mesh(), before);
    EXPECT_TRUE(log.lines().empty());
}

// Script input that cannot make a strip, or a strip with nowhere to go: one log line each, the
// component keeps its mesh; an accuracy out of range is bounded (and logged) and still draws.
TEST_F(RibbonTest, HostileScriptInputIsLoggedAndNeverHangs) {
    // Each row runs against the same fixture entity in turn. The "past 32768" row is refused
    // because 32768 cross-sections of two vertices make 65536 vertices, one more than the largest
    // 16-bit index can reach.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<ARVec3> line = {{0, 0, 0}, {0, 0, 2}};
    const struct {
        const char* what;
        const char* name;
        std::vector<ARVec3> points;
        float width;
        float accuracy;
        float max_angle_error;
        const char* logged;
        bool keeps_mesh;
    } cases[] = {
        {"no point", "road", {}, 1, 10, 0.3f, "needs two points or more", true},
        {"one point", "road", {{1, 1, 1}}, 1, 10, 0.3f, "needs two points or more", true},
        {"a point not a number", "road", {{0, 0, 0}, {0, nan, 2}}, 1, 10, 0.3f, "is not finite", true},
        {"an infinite point", "road", {{0, 0, -inf}, {0, 0, 2}}, 1, 10, 0.3f, "is not finite", true},
        {"a width not a number", "road", line, nan, 10, 0.3f, "is not finite", true},
        {"an infinite accuracy", "road", line, 1, inf, 0.3f, "is not finite", true},
        {"past 32768 cross-sections", "road", {{0, 0, 0}, {0, 0, 4000}}, 1, 10, -1.0f, "more than the 32768", true},
        {"no entity of the name", "nowhere", line, 1, 10, 0.3f, "has no entity 'nowhere'", true},
        {"no mesh render component", "bare", line, 1, 10, 0.3f, "has no mesh render component", true},
        {"a negative accuracy", "road", line, 1, -10, 0.3f, "taken as 0", false},
        {"a huge accuracy", "road", line, 1, 1e30f, 0.3f, "lowered to", false},
    };
    // For each row, the test snapshots the mesh and box, runs one call, and expects exactly one
    // log line containing the given phrase.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<NyxaMesh> before = component->get_gpu_mesh();
        const EntityBox box = component->get_local_bounds();
        LogCapture log;
        on_gl([&] {
            ARUtils::build_mesh_from_bezier(c.name, c.points, c.width, false, true, c.accuracy, c.max_angle_error);
        });
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(log.lines().size(), 1u);
        // The two accuracy rows expect the mesh to be replaced, because a bounded accuracy still
        // draws a strip. Every other row must leave the shared pointer identical.
        EXPECT_EQ(component->get_gpu_mesh() == before, c.keeps_mesh);
        // The box is compared only when the mesh is kept, because a new strip brings a new box.
        if (c.keeps_mesh) {
            EXPECT_EQ(component->get_local_bounds().half_extents, box.half_extents);
        }
    }
}

// The positional arguments are the points first, then flags and numbers that are passed through as
// they stand. Width 1 with two points gives the same 4-vertex strip as the ribbon tests.
TEST_F(RibbonTest, CreateBezierMeshGivesTheUploadedStripOrNull) {
    std::shared_ptr<NyxaMesh> mesh;
    on_gl([&] { mesh = ARUtils::create_bezier_mesh({{0, 0, 0}, {0, 0, 2}}, false, true, 0, true, 1, 10, 0.3f, 0, 1); });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertex_buffers[0]->count, 4u);
    LogCapture log;
    // A single point is refused, and null comes back instead of a mesh.
    on_gl([&] { mesh = ARUtils::create_bezier_mesh({{0, 0, 0}}, false, true, 0, true, 1, 10, 0.3f, 0, 1); });
    EXPECT_EQ(mesh, nullptr);
    // The last reference to the mesh is dropped inside on_gl, so the device buffers are released
    // there.
    on_gl([&] { mesh.reset(); });
}

// Drawn for real from above with clockwise faces culled: the strip faces up, spans its width
// across the path and its length along it, u running across (red) and v along (green).
TEST_F(RibbonTest, TheUploadedStripDrawsFacingUpWithUAcrossAndVAlong) {
    // A 64-pixel target over a view 10 units wide makes each pixel 10 / 64 = 0.15625 world units.
    constexpr int k_side = 64;
    constexpr float k_half_view = 5.0f;
    // The vertex shader multiplies a_normal by 0, which keeps the normal attribute read without
    // changing v_uv, and passes the texture coordinates to the fragment shader.
    const char* vertex = R"(#version 300 es
in vec3 a_position;
in vec3 a_normal;
in vec2 a_texcoord0;
uniform mat4 u_modelViewProj;
out vec2 v_uv;
void main() {
    v_uv = a_texcoord0 + vec2(0.0 * a_normal.x);
    gl_Position = u_modelViewProj * vec4(a_position, 1.0);
}
)";
    // The fragment shader writes u as red and v as green with blue at 0, so a pixel's colour can
    // be read back as its texture coordinates.
    const char* fragment = R"(#version 300 es
precision highp float;
in vec2 v_uv;
out vec4 o_color;
void main() { o_color = vec4(v_uv, 0.0, 1.0); }
)";
    std::shared_ptr<NyxaMesh> mesh;
    gfx::ProgramHandle program;
    // Untiled, 8 long: v runs 0 to 1 from z = -4 to z = 4; half width 2.
    on_gl([&] {
        mesh = ARUtils::create_bezier_mesh({{0, 0, -4}, {0, 0, 4}}, false, true, 0, false, 2, 10, 0.3f, 0, 1);
        program = make_program(vertex, fragment);
    });
    ASSERT_NE(mesh, nullptr);
    // The target is cleared to this colour, which every pixel off the strip must keep.
    gfx::TextureHandle colour = target(0, k_side, k_side, 0x0000ffff);
    on_gl([&] {
        // From above, image right along +x and image up along -z.
        const glm::mat4 view = glm::lookAt(glm::vec3(0, 5, 0), glm::vec3(0), glm::vec3(0, 0, -1));
        // The orthographic box of ±5 around the camera axis maps the 10-unit square directly onto
        // the 64 × 64 target.
        const glm::mat4 projection = glm::ortho(-k_half_view, k_half_view, -k_half_view, k_half_view, 0.1f, 10.0f);
        gfx::set_view_transform(0, &view, &projection);
        gfx::set_vertex_buffer(0, mesh->vertex_buffers[0]->handles->static_handle, 0, mesh->vertex_buffers[0]->count);
        gfx::set_index_buffer(mesh->index_buffer->handles->static_handle, 0, mesh->index_buffer->count);
        // Clockwise faces are culled, so the strip shows only if its triangles wind
        // counter-clockwise as seen from above, which means it faces up.
        gfx::set_state(gfx::STATE_WRITE_RGB | gfx::STATE_WRITE_A | gfx::STATE_CULL_CW);
        gfx::submit(0, program);
    });
    const std::vector<uint8_t> pixels = texels(colour, k_side, k_side);
    const float cell = 2 * k_half_view / k_side;
    const struct {
        float x, z;
        bool on_strip;
    } points[] = {{0, 0, true},     {-1.5f, 3, true}, {1.5f, -3, true},  {1.8f, 0.5f, true},
                  {3, 0, false},    {-3, 2, false},   {0, 4.6f, false},  {0, -4.6f, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.z);
        // This maps the world point to a pixel. For example, x = 1.5 gives floor(6.5 / 0.15625) =
        // 41, and z = -3 gives the row floor(8 / 0.15625) = 51, so rows grow as z falls.
        const int px = int(std::floor((p.x + k_half_view) / cell));
        const int py = int(std::floor((k_half_view - p.z) / cell));
        const std::array<int, 4> seen = pixel(pixels, px, py, k_side);
        if (!p.on_strip) {
            EXPECT_EQ(seen, (std::array<int, 4>{0, 0, 255, 255})) << "the clear colour";
            continue;
        }
        // The colour is predicted at the centre of the chosen pixel, not at the asked point. For
        // (0,0), px = 32 gives x = 0.078125, so u = 2.078125 / 4 ≈ 0.52, which is about 132 in
        // red.
        const float x = -k_half_view + (float(px) + 0.5f) * cell;
        const float z = k_half_view - (float(py) + 0.5f) * cell;
        // u maps x from -2 to 2 onto 0 to 1, and v maps z from -4 to 4 onto 0 to 1. The tolerance
        // of 3 allows for 8-bit rounding.
        EXPECT_NEAR(seen[0], 255.0f * (x + 2) / 4, 3.0f) << "u across";
        EXPECT_NEAR(seen[1], 255.0f * (z + 4) / 8, 3.0f) << "v along";
        EXPECT_EQ(seen[2], 0);
    }
    on_gl([&] {
        // The mesh and program are both released inside on_gl.
        mesh.reset();
        gfx::destroy(program);
    });
}

}  // namespace
}  // namespace ae::test
