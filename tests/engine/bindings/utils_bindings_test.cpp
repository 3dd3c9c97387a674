// The script utilities and the scene's guidance target as a case script reaches them: ribbons
// laid from a script's point container, sampler flags from GL filter names.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include <glm/vec3.hpp>

#include "scene_script_fixture.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_scene.h"
#include "support/box_mesh.h"

namespace ae::test {
namespace {

class UtilsBindings : public SceneScriptTest {
protected:
    // road is a box with a mesh render component. bare has no components, for the case that needs
    // an entity without one. line holds two points, (0,0,0) and (0,0,2), built through the bound
    // std::vector of ARVec3.
    void SetUp() override {
        SceneScriptTest::SetUp();
        road = add_box("road", {0, 0, 0});
        road_mesh = static_cast<MeshRenderComponent*>(road->find_component(COMPONENT_MESH_RENDER));
        ASSERT_NE(road_mesh, nullptr);
        scene->add_entity(new Entity("bare"));
        ASSERT_TRUE(run("line = std.vector_ae__ARVec3_()\n"
                        "line:push_back(ae.ARVec3(0, 0, 0))\n"
                        "line:push_back(ae.ARVec3(0, 0, 2))"));
    }
    // The tests read the ribbon's shape through the local bounds of the mesh.
    glm::vec3 half_extents() const { return road_mesh->get_local_bounds().half_extents; }
    glm::vec3 centre() const { return road_mesh->get_local_bounds().center; }

    Entity* road = nullptr;
    MeshRenderComponent* road_mesh = nullptr;
};

// Only the two filter names move the value. Changing the wrap names, even to 'bogus' or '', leaves
// it as it was. Lowercase 'linear'/'nearest' are not GL names and give a value that differs from
// the GL_ cases.
TEST_F(UtilsBindings, TextureFlagsOfFilterNamesWhateverTheWrapNames) {
    const struct {
        const char* call;
        const char* flags;
    } cases[] = {
        {"ae.ARUtils:gen_texture_flag('GL_LINEAR', 'GL_NEAREST', 'GL_REPEAT', 'GL_REPEAT')", "384"},
        {"ae.ARUtils:gen_texture_flag('GL_LINEAR', 'GL_NEAREST', 'GL_CLAMP_TO_EDGE', 'bogus')", "384"},
        {"ae.ARUtils:gen_texture_flag('GL_NEAREST', 'GL_NEAREST', 'GL_REPEAT', 'GL_MIRRORED_REPEAT')", "320"},
        {"ae.ARUtils:gen_texture_flag('GL_LINEAR_MIPMAP_LINEAR', 'GL_LINEAR', '', '')", "1664"},
        {"ae.ARUtils:gen_texture_flag('GL_NEAREST_MIPMAP_LINEAR', 'GL_NEAREST', 'GL_REPEAT', 'GL_REPEAT')", "1344"},
        {"ae.ARUtils:gen_texture_flag('linear', 'nearest', 'GL_REPEAT', 'GL_REPEAT')", "512"},
        {"ae.ARUtils:gen_texture_flag('linear', 'nearest', 'GL_CLAMP_TO_EDGE', 'GL_CLAMP_TO_EDGE')", "512"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // lua_eval returns the call's result as text, so the flags are compared as strings.
        EXPECT_EQ(lua_eval(state(), c.call), c.flags);
    }
}

// A call the argument checks refuse reaches no engine code: one error line, no ribbon.
TEST_F(UtilsBindings, RefusedArgumentsAreLoggedAndBuildNothing) {
    // Argument numbers count the object before the colon as #1. For example, the missing fourth
    // name of gen_texture_flag is #5, and 'extra' after eleven arguments is #13.
    const struct {
        const char* call;
        const char* logged;
    } cases[] = {
        {"ae.ARUtils:gen_texture_flag('GL_LINEAR', 'GL_NEAREST', 'GL_REPEAT')",
         "'gen_texture_flag'.'|argument type:string|argument #5|"},
        {"ae.ARUtils:gen_texture_flag('GL_LINEAR', 'GL_NEAREST', 'GL_REPEAT', {})",
         "'gen_texture_flag'.'|argument type:string|argument #5|"},
        {"ae.ARUtils:build_mesh_from_bezier('road', {}, 1)",
         "'build_mesh_from_bezier'.'|argument type:std::vector<ae::ARVec3>|argument #3|"},
        {"ae.ARUtils:build_mesh_from_bezier('road', line)", "'build_mesh_from_bezier'.'|argument type:number|argument #4|"},
        {"ae.ARUtils:build_mesh_from_bezier('road', line, 1, false, true, 10, 0.3, 0, 0, true, 1, 'extra')",
         "'build_mesh_from_bezier'.'|argument type:[no object]|argument #13|"},
        {"ae.ARUtils:build_mesh_from_bezier('road', line, 1, 'closed')",
         "'build_mesh_from_bezier'.'|argument type:boolean|argument #5|"},
        {"scene:set_offscreen_guidance_target('road', 4)",
         "'set_offscreen_guidance_target'.'|argument type:[no object]|argument #3|"},
    };
    // The mesh and target are recorded first, so each refused call can be shown to have changed
    // neither.
    const auto box_mesh = road_mesh->get_gpu_mesh();
    Entity* const target = scene->get_guidance_target();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        LogCapture log;
        // The result of run is not checked, because the logged line is what shows the refusal.
        run(c.call);
        EXPECT_EQ(log.matching(c.logged).size(), 1u);
        EXPECT_EQ(road_mesh->get_gpu_mesh(), box_mesh);
    }
    EXPECT_EQ(scene->get_guidance_target(), target);
}

TEST_F(UtilsBindings, ARibbonFromTheScriptsPointsLeavesTheContainerAsItWas) {
    // Points run along z from 0 to 2 and the width is 1. The bounds come out centred at (0,0,1)
    // with half extents (1,0,1): the x half extent equals the width given.
    ASSERT_TRUE(run("ae.ARUtils:build_mesh_from_bezier('road', line, 1)"));
    EXPECT_NE(road_mesh->get_gpu_mesh(), nullptr);
    EXPECT_EQ(centre(), glm::vec3(0, 0, 1));
    EXPECT_EQ(half_extents(), glm::vec3(1, 0, 1));
    // The container's count and the far point's z are unchanged after the build.
    EXPECT_EQ(global("line:size() .. ' ' .. line[1].z"), "2 2");
}

// Only the name, the points and the width: the eight settings take their defaults, and a negative
// width lays the vertices as its absolute value does.
TEST_F(UtilsBindings, DefaultsAndANegativeWidthLayTheSameRibbon) {
    const char* calls[] = {
        "ae.ARUtils:build_mesh_from_bezier('road', line, 1, false, true, 10, 0.3, 0, 0, true, 1)",
        "ae.ARUtils:build_mesh_from_bezier('road', line, 1)",
        "ae.ARUtils:build_mesh_from_bezier('road', line, -1)",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // Each case first lays a width-3 ribbon (x half extent 3). A call that built nothing would
        // therefore fail the later check for 1.
        ASSERT_TRUE(run("ae.ARUtils:build_mesh_from_bezier('road', line, 3)"));
        ASSERT_EQ(half_extents(), glm::vec3(3, 0, 1));
        ASSERT_TRUE(run(call));
        EXPECT_EQ(centre(), glm::vec3(0, 0, 1));
        EXPECT_EQ(half_extents(), glm::vec3(1, 0, 1));
    }
}

// Hostile script input: each is logged once, none hangs, and a refused one leaves the road's
// ribbon in place; an entity missing or without a mesh render component builds nothing.
TEST_F(UtilsBindings, HostileRibbonsAreBoundedAndLogged) {
    // A ribbon is laid first so that keeps_ribbon can be judged by comparing mesh pointers. many
    // holds 100000 points zig-zagging in x between 0 and 6.
    ASSERT_TRUE(run("ae.ARUtils:build_mesh_from_bezier('road', line, 1)"));
    ASSERT_TRUE(run("many = std.vector_ae__ARVec3_()\n"
                    "for i = 0, 99999 do many:push_back(ae.ARVec3(i % 7, 0, i)) end"));
    // keeps_ribbon true means the call was refused and the old mesh stays. False means the value
    // was adjusted (taken as 0, lowered) and a new mesh was built.
    const struct {
        const char* what;
        const char* call;
        const char* logged;
        bool keeps_ribbon;
    } cases[] = {
        {"density -1", "ae.ARUtils:build_mesh_from_bezier('road', line, 1, false, true, -1)", "taken as 0", false},
        {"density 0/0", "ae.ARUtils:build_mesh_from_bezier('road', line, 1, false, true, 0/0)", "is not finite", true},
        {"density 1e9", "ae.ARUtils:build_mesh_from_bezier('road', line, 1, false, true, 1e9)", "lowered to", false},
        {"10^5 points", "ae.ARUtils:build_mesh_from_bezier('road', many, 1)", "lowered to", false},
        {"width 0/0", "ae.ARUtils:build_mesh_from_bezier('road', line, 0/0)", "is not finite", true},
        {"no such entity", "ae.ARUtils:build_mesh_from_bezier('ghost', line, 1)", "has no entity 'ghost'", true},
        {"no mesh render component", "ae.ARUtils:build_mesh_from_bezier('bare', line, 1)",
         "has no mesh render component", true},
        {"an empty container", "ae.ARUtils:build_mesh_from_bezier('road', std.vector_ae__ARVec3_(), 1)",
         "needs two points or more", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = road_mesh->get_gpu_mesh();
        LogCapture log;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(run(c.call));
        // A 20-second bound stands in for "does not hang".
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(log.matching(c.logged).size(), 1u);
        EXPECT_EQ(road_mesh->get_gpu_mesh() == before, c.keeps_ribbon);
        // Whether refused or adjusted, a mesh remains and its bounds stay finite, so NaN input
        // never reaches the vertices.
        ASSERT_NE(road_mesh->get_gpu_mesh(), nullptr);
        EXPECT_TRUE(std::isfinite(half_extents().x) && std::isfinite(half_extents().z));
    }
    // A failed build on bare does not add a mesh render component.
    EXPECT_EQ(scene->find_entity_by_name("bare")->find_component(COMPONENT_MESH_RENDER), nullptr);
}

// The call returns the name it was given whether or not it is found. An unknown name logs once and
// leaves 'far' as the target.
TEST_F(UtilsBindings, TheGuidanceTargetIsSetByNameAndTheNameComesBack) {
    add_box("far", {0, 0, -5000});
    LogCapture log;
    ASSERT_TRUE(run("given = scene:set_offscreen_guidance_target('far')\n"
                    "missing = scene:set_offscreen_guidance_target('ghost')"));
    EXPECT_EQ(global("given"), "far");
    EXPECT_EQ(global("missing"), "ghost");
    EXPECT_EQ(scene->get_guidance_target(), scene->find_entity_by_name("far")) << "an unknown name keeps the target";
    EXPECT_EQ(log.matching("set_offscreen_guidance_target: can not find the node :ghost").size(), 1u);
}

// After switching guidance on, the enabled property reads true, the state reads "hide", and a
// guidance entity exists.
TEST_F(UtilsBindings, AScriptSwitchesGuidanceOnAndReadsItsState) {
    ASSERT_TRUE(run("scene:set_show_offscreen_guidance(true)\n"
                    "enabled = scene:get_property_bool('offscreen_guidance/enabled')\n"
                    "state = scene:get_property_string('offscreen_guidance/current_state')"));
    EXPECT_EQ(global("enabled"), "true");
    EXPECT_EQ(global("state"), "hide");
    EXPECT_NE(scene->get_guidance_entity(), nullptr);
}

}  // namespace
}  // namespace ae::test
