// Off-screen guidance on the CPU: a 360 x 640 screen, whose screen camera spans a 720 x 1280 view,
// the default perspective camera at z = 1536 looking at the origin, and a 20-unit box as target;
// the show and hide handlers are global functions of the case VM, counted by the script itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cJSON.h>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/loader/node_initial_data.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_scene.h"
#include "io_worker_port.h"
#include "node_fixture.h"
#include "support/box_mesh.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

// The name the scene gives its guidance quad entity; quads_in_world counts entities by it, and the
// removal case removes the quad through it.
constexpr const char* k_quad_name = "__offscreen_guidance_entity__";

const glm::vec3 k_in_view(0.0f, 0.0f, 0.0f);
// These offsets are far enough to the side, above, or beyond the far plane that the 20-unit box
// leaves the view of the camera at z = 1536.
const glm::vec3 k_right(3000.0f, 0.0f, 0.0f);
const glm::vec3 k_above(0.0f, 3000.0f, 0.0f);
// This point is 21536 units in front of the camera along its view axis.
const glm::vec3 k_beyond_far(0.0f, 0.0f, -20000.0f);
// On the view axis, closer to the camera than its near plane (50).
const glm::vec3 k_straight_ahead(0.0f, 0.0f, 1536.0f - 20.0f);
// This point is 100 units behind the camera at z = 1536, on the view axis but at its back.
const glm::vec3 k_straight_behind(0.0f, 0.0f, 1536.0f + 100.0f);

// Owns a resized scene with a default camera, plus the target box and a second entity named other
// under the root. It also holds the case VM script whose globals count handler calls, and it ends
// with guidance switched on for the target but nothing posted yet.
class Guidance {
public:
    Guidance() {
        // The host points at the scene before any entity is built; the destructor clears it only
        // after the scene is gone.
        host.scene = scene.get();
        scene->resize(360, 640);
        root = ensure_root(*scene);
        camera = scene->create_default_camera();
        target = new Entity("target");
        target->add_component(COMPONENT_TRANSFORM);
        give_box_mesh(*target, glm::vec3(-10.0f), glm::vec3(10.0f));
        root->ensure_binding()->add_child(target);
        other = new Entity("other");
        other->add_component(COMPONENT_TRANSFORM);
        root->ensure_binding()->add_child(other);
        // The target starts in view, so every case starts from a visible box.
        move(k_in_view);

        ARApplicationController::get_instance()->load_assets_with_path(dir.path() + "/none");
        ArBridge::get_instance()->set_interrupted_predicate(nullptr);
        ARScriptVM* vm = ARApplicationController::get_instance()->get_case_vm();
        state = vm->get_lua_executor()->get_state();
        vm->do_string(R"(
            shows, hides = 0, 0
            function on_show() shows = shows + 1 end
            function on_hide() hides = hides + 1 end
        )");
        LuaHandler* handler = ARApplicationController::get_instance()->get_lua_handler();
        // The handlers are registered by global function name, so they call the counters the
        // script above defines.
        scene->set_guidance_handler(GUIDANCE_SHOW_BUTTON, handler->register_handle("on_show"));
        scene->set_guidance_handler(GUIDANCE_HIDE_BUTTON, handler->register_handle("on_hide"));
        scene->set_offscreen_guidance_target("target");
        scene->set_guidance_working(true);
    }
    // Waits for the IO worker first, so no queued job is still running while the controller
    // instance is destroyed and the scene released.
    ~Guidance() {
        port.io.wait_idle();
        ARApplicationController::destroy_instance();
        ResourceManager::get_instance()->set_base_path("");
        scene.reset();
        host.scene = nullptr;
    }

    // Flushes pending removals before updating, so removals queued during the previous frame take
    // effect at the start of this one.
    void frame(int milliseconds = 16) {
        scene->flush_pending_removals();
        scene->update(milliseconds);
    }
    // Moves the target and lets enough time pass for its box to be measured again.
    void move(const glm::vec3& place) {
        target->get_transform()->position = place;
        target->update_transform(0.0f);
    }
    // The 301 ms frame passes the 300 ms after which the box is measured again (see
    // BoxMeasuredAgainOnlyAfter300Ms); a default frame then runs after it.
    void move_and_settle(const glm::vec3& place) {
        move(place);
        frame(301);
        frame();
    }
    // Reads the script's counters through the Lua state; std::stoi throws if the global does not
    // read back as a number.
    int shows() { return std::stoi(lua_eval(state, "shows")); }
    int hides() { return std::stoi(lua_eval(state, "hides")); }
    std::string current_state() {
        return scene->get_property_string("offscreen_guidance/current_state");
    }
    Entity* quad() { return scene->get_guidance_entity(); }
    int quads_in_world() {
        int count = 0;
        // Counts by name across all world entities, so a second quad built with the same name
        // would show up as 2.
        for (Entity* entity : scene->get_world_scene()->get_entities()) count += entity->get_name() == k_quad_name;
        return count;
    }
    const glm::vec3& quad_position() { return quad()->get_transform()->position; }
    const glm::quat& quad_rotation() { return quad()->get_transform()->rotation; }

    // host is declared before install, which takes its address; scene comes after port and dir, so
    // it is destroyed before them.
    NodeTestHost host;
    HostInstall install{&host};
    IoWorkerPort port;
    TempDir dir;
    std::unique_ptr<ARScene> scene = std::make_unique<ARScene>();
    Entity* root = nullptr;
    Entity* camera = nullptr;
    Entity* target = nullptr;
    Entity* other = nullptr;
    lua_State* state = nullptr;
};

// Compares components directly, so q and -q, which are the same rotation, do not match; the
// expected values fix the sign.
void expect_quat(const glm::quat& q, float x, float y, float z, float w) {
    EXPECT_NEAR(q.x, x, 1e-4f);
    EXPECT_NEAR(q.y, y, 1e-4f);
    EXPECT_NEAR(q.z, z, 1e-4f);
    EXPECT_NEAR(q.w, w, 1e-4f);
}

// Each row holds the steps to run on a fresh fixture, the expected show and hide counts, the
// expected offscreen_guidance/current_state, the quad's expected visibility, and any extra checks.
struct GuidanceCase {
    const char* name;
    std::function<void(Guidance&)> run;
    int shows;
    int hides;
    const char* state;
    // -1 no quad was built, 0 hidden, 1 shown.
    int quad;
    std::function<void(Guidance&)> check;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const GuidanceCase& c, std::ostream* out) { *out << c.name; }

void nothing(Guidance&) {}

const GuidanceCase k_cases[] = {
    {"InViewPostsHideEveryFrameAndCallsNoHandler",
     [](Guidance& g) {
         // The target is visible from the start, so the state reads hide, and since nothing was
         // shown, 12 frames call no handler.
         g.scene->set_show_offscreen_guidance(true);
         for (int i = 0; i < 12; ++i) g.frame();
     },
     0, 0, "hide", 0, nothing},
    {"OutThenBackShowsOnceAndHidesOnce",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         // Handlers run only when the state changes: the five further frames after each move add
         // no call.
         g.move_and_settle(k_right);
         for (int i = 0; i < 5; ++i) g.frame();
         g.move_and_settle(k_in_view);
         for (int i = 0; i < 5; ++i) g.frame();
     },
     1, 1, "hide", 0, nothing},
    {"BeyondTheFarPlaneShowsWithTheQuadHidden",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         // The box is past the far plane, so the state is show but the quad stays hidden.
         g.move_and_settle(k_beyond_far);
     },
     1, 0, "show", 0, nothing},
    {"TargetToTheRightSitsOnTheRightEdgeTurned",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
     },
     1, 0, "show", 1,
     [](Guidance& g) {
         // 338.4 is the right edge of the guidance rectangle worked out in the GuidanceQuad test;
         // the quad sits at depth 10000.
         EXPECT_NEAR(g.quad_position().x, 338.4f, 1e-3f);
         EXPECT_NEAR(g.quad_position().y, 0.0f, 1e-3f);
         EXPECT_EQ(g.quad_position().z, 10000.0f);
         expect_quat(g.quad_rotation(), -0.5f, 0.5f, 0.5f, -0.5f);
     }},
    {"TargetAboveSitsOnTheTopEdge",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_above);
     },
     1, 0, "show", 1,
     [](Guidance& g) {
         EXPECT_NEAR(g.quad_position().x, 0.0f, 1e-3f);
         // 520 is the rectangle's top edge.
         EXPECT_NEAR(g.quad_position().y, 520.0f, 1e-3f);
         expect_quat(g.quad_rotation(), -0.70710677f, 0.0f, 0.0f, -0.70710677f);
     }},
    {"SwitchedOffWhileShownHidesAndCallsHide",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         // Switching off while shown calls the hide handler once and puts the state back to hide.
         g.scene->set_show_offscreen_guidance(false);
         for (int i = 0; i < 3; ++i) g.frame();
     },
     1, 1, "hide", 0,
     [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.target) << "switching off keeps the target"; }},
    {"OnAgainBuildsNoSecondQuad",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         // Switching on, off and on again reuses the first quad.
         g.scene->set_show_offscreen_guidance(false);
         g.scene->set_show_offscreen_guidance(true);
         g.frame();
     },
     0, 0, "hide", 0, [](Guidance& g) { EXPECT_EQ(g.quads_in_world(), 1); }},
    {"RemovedTargetIsForgotten",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         g.scene->remove_node_by_name("target");
         // Frames run both before and after the IO worker finishes the removal job; by the end the
         // target is dropped and hide has been called.
         for (int i = 0; i < 3; ++i) g.frame();
         g.port.io.wait_idle();
         for (int i = 0; i < 3; ++i) g.frame();
     },
     1, 1, "hide", 0, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), nullptr); }},
    {"HiddenTargetHidesButIsKept",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         // Hiding the target posts hide although it is off screen, while the target stays set.
         g.target->set_visible(false);
         g.frame();
     },
     1, 1, "hide", 0, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.target); }},
    {"UnknownTargetNameLogsAndKeepsTheOldTarget",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         LogCapture log;
         // An unknown name logs one line and leaves the current target in place, so moving that
         // target right still shows it.
         g.scene->set_offscreen_guidance_target("nowhere");
         EXPECT_EQ(log.matching("set_offscreen_guidance_target: can not find the node :nowhere \n").size(), 1u);
         EXPECT_EQ(log.matching("(ar_scene:").size(), 1u);
         g.move_and_settle(k_right);
     },
     1, 0, "show", 1, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.target); }},
    {"TargetByPropertyName",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         // The property path switches the target to other without calling
         // set_offscreen_guidance_target.
         g.scene->set_property_string("offscreen_guidance/target_node_name", "other");
     },
     0, 0, "hide", 0, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.other); }},
    {"NoMarkAndNoBatchTargetsTheRoot",
     [](Guidance& g) {
         // With an empty mark on the root and no batch carrying a target, the root itself becomes
         // the target.
         g.root->mark_guidance_target("");
         g.scene->set_show_offscreen_guidance(true);
     },
     0, 0, "hide", 0, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.root); }},
    {"AGuidanceBatchBringsTheTargetLater",
     [](Guidance& g) {
         g.root->mark_guidance_target("");
         // Batch 2 carries a node flagged as guidance target, so after
         // initialize_offscreen_guidance the target is awaited from that batch rather than taken
         // from the root.
         cJSON* entry = cJSON_Parse(R"({"name":"later","type":"group","offScreenGuidanceNodeConfig":{"offScreenGuidanceTarget":1}})");
         g.scene->add_node_to_batch(2, "", NodeInitialData::create(entry));
         cJSON_Delete(entry);
         g.scene->initialize_offscreen_guidance();
         g.scene->set_show_offscreen_guidance(true);
         EXPECT_EQ(g.scene->get_guidance_target(), nullptr) << "the target is expected with its batch";
         g.move_and_settle(k_right);
         EXPECT_EQ(g.shows(), 0) << "no target, nothing posted";
         // Marking the root with the target's name and calling update_guidance_target_from_batch
         // sets the target, and one frame then posts show.
         g.root->mark_guidance_target("target");
         g.scene->update_guidance_target_from_batch();
         g.frame();
     },
     1, 0, "show", 1, [](Guidance& g) { EXPECT_EQ(g.scene->get_guidance_target(), g.target); }},
    {"BoxMeasuredAgainOnlyAfter300Ms",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.frame();
         // The box is measured at the first frame. The 200 and 100 ms frames after the move still
         // use that box, and only the following 16 ms frame measures the moved box and shows.
         g.move(k_right);
         g.frame(200);
         g.frame(100);
         EXPECT_EQ(g.shows(), 0) << "the box of 316 ms ago still holds";
         g.frame();
     },
     1, 0, "show", 1, nothing},
    {"StraightAheadKeepsTheLastPose",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         // The target is on the view axis inside the near plane; the quad keeps the right-edge
         // pose it had.
         g.move_and_settle(k_straight_ahead);
     },
     1, 0, "show", 1,
     [](Guidance& g) {
         EXPECT_NEAR(g.quad_position().x, 338.4f, 1e-3f);
         expect_quat(g.quad_rotation(), -0.5f, 0.5f, 0.5f, -0.5f);
     }},
    {"StraightBehindKeepsTheLastPose",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_above);
         // Directly behind the camera, the quad keeps its top-edge position, and only a finite
         // rotation is required.
         g.move_and_settle(k_straight_behind);
     },
     1, 0, "show", 1,
     [](Guidance& g) {
         EXPECT_NEAR(g.quad_position().x, 0.0f, 1e-3f);
         EXPECT_NEAR(g.quad_position().y, 520.0f, 1e-3f);
         EXPECT_TRUE(std::isfinite(g.quad_rotation().w));
     }},
    {"RemovedQuadIsBuiltAgainAtTheNextSwitchOn",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         // The counts trace as follows: moving right shows (1), and the quad is then removed and
         // not rebuilt. In view hides (1), and right shows (2) with no quad. Off hides (2), and on
         // builds a new quad and shows (3).
         g.scene->remove_node_by_name(k_quad_name);
         g.frame();
         g.port.io.wait_idle();
         g.move_and_settle(k_in_view);
         g.move_and_settle(k_right);
         EXPECT_EQ(g.quad(), nullptr);
         g.scene->set_show_offscreen_guidance(false);
         g.scene->set_show_offscreen_guidance(true);
         g.frame();
     },
     3, 2, "show", 1, [](Guidance& g) { EXPECT_EQ(g.quads_in_world(), 1); }},
    {"WithoutAPerspectiveCameraNothingIsPosted",
     [](Guidance& g) {
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
         // With the perspective camera disabled, moving back into view posts nothing, so the state
         // stays show with no hide.
         g.camera->get_camera()->enabled = false;
         g.move_and_settle(k_in_view);
     },
     1, 0, "show", 1, nothing},
    {"WithoutAnOrthographicCameraNoQuadIsBuilt",
     [](Guidance& g) {
         // Without an orthographic camera, switching on logs once and builds no quad, yet the show
         // handler still runs.
         g.scene->find_active_camera(PROJECTION_ORTHOGRAPHIC)->enabled = false;
         LogCapture log;
         g.scene->set_show_offscreen_guidance(true);
         EXPECT_EQ(log.matching("no orthographic camera").size(), 1u);
         g.move_and_settle(k_right);
     },
     1, 0, "show", -1, nothing},
    {"DegenerateViewHidesTheQuad",
     [](Guidance& g) {
         // A zero-sized orthographic view makes the rectangle degenerate, and the quad stays
         // hidden while the state is show.
         g.scene->find_active_camera(PROJECTION_ORTHOGRAPHIC)->set_orthographic(0, 0, 0, 0, -1, 1);
         g.scene->set_show_offscreen_guidance(true);
         g.move_and_settle(k_right);
     },
     1, 0, "show", 0, [](Guidance& g) { EXPECT_TRUE(g.scene->get_guidance_rect().degenerate); }},
};

class GuidanceTable : public ::testing::TestWithParam<GuidanceCase> {};

TEST_P(GuidanceTable, HandlersQuadAndState) {
    const GuidanceCase& c = GetParam();
    // Each case gets a fresh fixture, so the counters start at zero.
    Guidance g;
    c.run(g);
    EXPECT_EQ(g.shows(), c.shows);
    EXPECT_EQ(g.hides(), c.hides);
    EXPECT_EQ(g.current_state(), c.state);
    if (c.quad < 0) {
        EXPECT_EQ(g.quad(), nullptr);
    } else {
        // ASSERT stops the test before a null quad is dereferenced.
        ASSERT_NE(g.quad(), nullptr);
        EXPECT_EQ(g.quad()->is_visible(), c.quad == 1);
        EXPECT_TRUE(std::isfinite(g.quad_position().x) && std::isfinite(g.quad_position().y));
    }
    c.check(g);
}

// Cases are named by GuidanceCase::name, which gtest requires to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Guidance, GuidanceTable, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<GuidanceCase>& info) { return info.param.name; });

// A 720 x 1280 view: the quad is a fifteenth of the width high, 0.9 of that wide, kept 2.5 heights from
// the top, 4.5 from the bottom and half its width from the sides.
TEST(GuidanceQuad, RectangleAndScaleFollowTheOrthographicView) {
    Guidance g;
    g.scene->set_show_offscreen_guidance(true);
    const ARScene::GuidanceRect& rect = g.scene->get_guidance_rect();
    // Worked from the 720 x 1280 view: height is 720 / 15 = 48 and width is 0.9 x 48 = 43.2. Top
    // is 640 - 2.5 x 48 = 520, bottom is -640 + 4.5 x 48 = -424, and right is 360 - 43.2 / 2 =
    // 338.4.
    EXPECT_NEAR(rect.top, 520.0f, 1e-3f);
    EXPECT_NEAR(rect.bottom, -424.0f, 1e-3f);
    EXPECT_NEAR(rect.left, -338.4f, 1e-3f);
    EXPECT_NEAR(rect.right, 338.4f, 1e-3f);
    EXPECT_FALSE(rect.degenerate);
    // Switching on builds the quad at once, without a frame.
    ASSERT_NE(g.quad(), nullptr);
    const glm::vec3& scale = g.quad()->get_transform()->scale;
    // Width lies on x and height on z, matching the 43.2 and 48 above; y stays 1.
    EXPECT_NEAR(scale.x, 43.2f, 1e-3f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_NEAR(scale.z, 48.0f, 1e-3f);
    EXPECT_FALSE(g.quad()->is_touchable());
    EXPECT_NE(g.quad()->get_hud(), nullptr);
    auto* render = static_cast<MeshRenderComponent*>(g.quad()->find_component(COMPONENT_MESH_RENDER));
    ASSERT_NE(render, nullptr);
    ASSERT_NE(render->material, nullptr);
    EXPECT_EQ(render->material->program, HashedName("off_sceen_guidance")) << "the program that draws the wedge";
    EXPECT_EQ(render->material->get_shading_model(), 8);
    EXPECT_TRUE(render->material->has_texture("s_texColor"));
}

}  // namespace
}  // namespace ae::test
