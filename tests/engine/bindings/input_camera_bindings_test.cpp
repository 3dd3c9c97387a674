// The input, camera and material classes of the scene module as case scripts meet them: hit
// tables keyed from 0, rays the script owns, handlers stored in the controllers, the named
// joystick, points mapped between world and window, textures and uniforms on a node's materials,
// and handles kept past what they stand for.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lodepng.h>

#include "engine/base/application/application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/data/gesture_event.h"
#include "engine/base/data/touch_event.h"
#include "engine/input/gesture_controller.h"
#include "engine/input/input_controller.h"
#include "engine/input/joystick.h"
#include "engine/input/touch_controller.h"
#include "engine/log/constants.h"
#include "engine/context/context.h"
#include "engine/context/context_dispatcher.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/rendering/render/exe_node.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/resource-manager/gpu_texture.h"
#include "engine/rendering/resource-manager/nyxa_resource_system.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_material.h"
#include "engine/warpper/ar_node.h"
#include "scene_script_fixture.h"
#include "support/test_support.h"

namespace ae::test {
namespace {

constexpr const char* kHelpers = R"(
    function pack(...) return select('#', ...), (...) end
    function v2(v) return string.format('%g,%g', v.x, v.y) end
    function v3(v) return string.format('%g,%g,%g', v.x, v.y, v.z) end
    -- The query, the length Lua sees, then the node names from key 0 on.
    function describe(hits)
        local text = hits.type .. '|' .. #hits.result
        local i = 0
        while hits.result[i] do
            text = text .. '|' .. hits.result[i].node:get_name()
            i = i + 1
        end
        return text
    end
    function ascending(hits)
        local i = 1
        while hits.result[i] do
            if hits.result[i].distance < hits.result[i - 1].distance then return false end
            i = i + 1
        end
        return true
    end
)";

// Three boxes on the default camera's axis, nearest first, a joystick named "Stick", and the
// scene's input objects and camera as globals.
class InputCameraBindings : public SceneScriptTest {
protected:
    void SetUp() override {
        SceneScriptTest::SetUp();
        add_box("near", {0, 0, 0});
        add_box("mid", {0, 0, -200});
        add_box("far", {0, 0, -400});
        stick = std::make_shared<Joystick>();
        stick->set_name("Stick");
        input().add_joystick(stick);
        ASSERT_TRUE(run(kHelpers));
        ASSERT_TRUE(run("input = scene:get_input_controller()\n"
                        "caster = input:get_ray_caster()\n"
                        "camera = scene:get_active_camera()\n"
                        "centre = caster:ray_from_screen(ae.ARVec2(360, 640))"));
    }

    InputController& input() { return *scene->get_input_controller(); }

    std::string outcome(const std::string& call) {
        if (!run("n, first = pack(" + call + ")")) return "<did not run>";
        return global("n") + ":" + global("tostring(first)");
    }

    static bool logged(const LogCapture& log, const std::string& text) { return log.contains("Lua error::" + text); }

    // The handle over the node's materials, from the node, as the global `name`.
    ARMaterial* material_global(const char* node, const char* name) {
        EXPECT_TRUE(run(std::string(name) + " = scene:node_with_name('" + node + "'):get_material()"));
        return scene->node_with_name(node)->get_material("");
    }

    // A fresh material on the box's mesh; the mesh.
    MeshRenderComponent* give_material(const char* name) {
        Entity* entity = scene->find_entity_by_name(name);
        auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
        mesh->material = std::make_shared<NyxaMaterial>();
        return mesh;
    }

    std::shared_ptr<Joystick> stick;
};

TEST_F(InputCameraBindings, HitTablesAreKeyedFromZero) {
    struct Case {
        const char* query;
        const char* described;
    };
    const Case cases[] = {
        {"first_hit", "first_hit|0|near"},
        {"all_hit", "all_hit|2|near|mid|far"},
        {"First_hit", "First_hit|0"},
        {"", "|0"},
    };
    for (const Case& c : cases) {
        const std::string query = std::string("caster:get_hit_result(centre, '") + c.query + "')";
        EXPECT_EQ(global(("describe(" + query + ")").c_str()), c.described) << c.query;
        EXPECT_EQ(global(("ascending(" + query + ")").c_str()), "true") << c.query;
    }
    EXPECT_EQ(global("caster:get_hit_result(centre, 'first_hit').result[1]"), "nil");
    EXPECT_EQ(global("#caster:get_hud_hit_result(centre, 'all_hit').result"), "0");
    // Keys 0, 1 and 2 hold tables; ipairs starts at 1 and so stops at once.
    EXPECT_EQ(global("select('#', ipairs(caster:get_hit_result(centre, 'first_hit').result))"), "3");
    EXPECT_EQ(global("(function() local c = 0 for _ in ipairs(caster:get_hit_result(centre, 'first_hit').result) "
                     "do c = c + 1 end return c end)()"),
              "0");
    ASSERT_TRUE(run("scene:node_with_name('near'):set_visible(false)"));
    EXPECT_EQ(global("describe(caster:get_hit_result(centre, 'first_hit'))"), "first_hit|0|mid");
}

TEST_F(InputCameraBindings, RaysAreCopiesTheScriptOwns) {
    EXPECT_EQ(global("v3(centre:direction())"), "0,0,-1");
    ASSERT_TRUE(run("centre:set_origin(ae.ARVec3(5, 5, 5))"));
    EXPECT_EQ(global("v3(caster:ray_from_screen(ae.ARVec2(360, 640)):origin())"), "0,0,1536");
    // Hundreds of rays left to the collector: the sanitizer's leak check sees none outlive the state.
    ASSERT_TRUE(run("for i = 1, 500 do caster:ray_from_screen(ae.ARVec2(i, i)) end collectgarbage()"));
    EXPECT_EQ(global("v3(caster:hud_ray_from_screen(ae.ARVec2(1, 2)):direction())"), "0,0,-1");
    // A scene without a perspective camera answers with the default ray.
    ARScene bare;
    tolua_pushusertype(state(), bare.get_input_controller()->get_ray_caster(), "ae::RayCaster");
    lua_setglobal(state(), "bare");
    EXPECT_EQ(global("v3(bare:ray_from_screen(ae.ARVec2(360, 640)):origin())"), "0,0,0");
    EXPECT_EQ(global("v3(bare:ray_from_screen(ae.ARVec2(360, 640)):direction())"), "0,0,1");
    ASSERT_TRUE(run("bare = nil"));
}

TEST_F(InputCameraBindings, ControllersJoysticksAndHandlers) {
    EXPECT_EQ(global("input:get_touch_controller() == input:get_touch_controller()"), "true");
    EXPECT_EQ(global("type(input:get_gesture_controller().get_property_bool)"), "function");
    EXPECT_EQ(global("input:get_joystick_by_name('Stick') == input:get_joystick_by_name('Stick')"), "true");
    EXPECT_EQ(outcome("input:get_joystick_by_name('stick')"), "2:nil");
    EXPECT_EQ(global("select(2, input:get_joystick_by_name('stick'))"), "stick");
    EXPECT_EQ(global("select(2, input:get_joystick_by_name('Stick'))"), "Stick");

    TouchController& touch = *input().get_touch_controller();
    GestureController& gestures = *input().get_gesture_controller();
    struct Case {
        const char* owner;
        std::function<int()> stored;
    };
    const Case cases[] = {
        {"input:get_touch_controller()", [&] { return touch.get_update_handler(); }},
        {"input:get_gesture_controller()", [&] { return gestures.get_update_handler(); }},
        {"input:get_joystick_by_name('Stick')", [&] { return stick->get_update_handler(); }},
    };
    for (const Case& c : cases) {
        const std::string owner = c.owner;
        ASSERT_TRUE(run("(" + owner + "):set_update_handler(function() end)")) << owner;
        const int first = c.stored();
        EXPECT_GE(first, 1) << owner;
        ASSERT_TRUE(run("(" + owner + "):set_update_handler(function() end)")) << owner;
        EXPECT_GT(c.stored(), first) << owner << ": the new function replaces the old";
        const int kept = c.stored();
        LogCapture log;
        ASSERT_TRUE(run("(" + owner + "):set_update_handler(nil)")) << owner;
        EXPECT_EQ(c.stored(), kept) << owner << ": nil is refused";
        EXPECT_TRUE(log.contains("argument type:value|argument #2|")) << owner;
        ASSERT_TRUE(run("(" + owner + "):set_update_handler(5)")) << owner;
        EXPECT_EQ(c.stored(), -1) << owner << ": a value that is not a function removes it";
    }
}

// The handlers are called with what happened: the touch itself, the stick's deflection.
TEST_F(InputCameraBindings, HandlersHearTouchesAndTheStick) {
    struct ScriptedHost : WorldTestHost {
        LuaHandler* get_lua_handler() override { return lua; }
        LuaHandler* lua = nullptr;
    } scripted;
    scripted.lua = vm->get_lua_handler();
    HostInstall install(&scripted);
    stick->set_outer_geometry(0.0f, 0.0f, 0.5f, 0.5f);
    ASSERT_TRUE(run("heard = ''\n"
                    "input:get_touch_controller():set_update_handler(function(e)\n"
                    "    heard = heard .. 'touch ' .. e.x .. ';'\n"
                    "end)\n"
                    "input:get_joystick_by_name('Stick'):set_update_handler(function(x, y)\n"
                    "    heard = heard .. 'stick ' .. x .. ';'\n"
                    "end)"));
    const float centre = stick->get_outer_rect().x + stick->get_radius();
    const float middle = stick->get_outer_rect().y + stick->get_radius();
    const TouchEvent begin(1, centre + stick->get_radius(), middle, 0, 0, 0, TOUCH_PHASE_BEGIN, 1);
    input().on_touch(&begin);
    EXPECT_EQ(global("heard"), "stick 1;touch " + global(("tostring(" + std::to_string(begin.x) + ")").c_str()) + ";");
}

TEST_F(InputCameraBindings, TheResponderIsTheNodesEntity) {
    ASSERT_TRUE(run("gestures = input:get_gesture_controller()\n"
                    "gestures:set_responser((scene:node_with_name('mid')))\n"
                    "gestures:set_property_bool('default_responser_enabled', false)"));
    const GestureEvent scroll(GESTURE_SINGLE_FINGER_SCROLL, 0, 0, -1, SWIPE_NONE, false, 10, 10, 1, 1, 0, 0, 0, 0, 0);
    input().on_gesture(&scroll);
    ASSERT_NE(input().get_gesture_controller()->get_target(), nullptr);
    EXPECT_EQ(input().get_gesture_controller()->get_target()->get_name(), "mid");
}

TEST_F(InputCameraBindings, CameraMapsPointsBetweenWorldAndWindow) {
    struct Case {
        int screen_w, screen_h, preview_w, preview_h;
        const char* projected;
    };
    // The half difference between preview and screen is taken as an integer: 121 / 2 is 60.
    const Case cases[] = {
        {1080, 1920, 1080, 1920, "540,960"},
        {1080, 1799, 1080, 1920, "540,899"},
        {1080, 1800, 1080, 1920, "540,900"},
    };
    for (const Case& c : cases) {
        Application::store_screen_size(c.screen_w, c.screen_h);
        set_engine_preview_size(c.preview_w, c.preview_h);
        EXPECT_EQ(global("v2(camera:project(ae.ARVec3(0, 0, 0)))"), c.projected) << c.screen_h;
    }
    // Back from the window at the depth the point lies behind the near plane (even difference).
    ASSERT_TRUE(run("p = camera:project(ae.ARVec3(0, 0, 0))\n"
                    "depth = " + std::to_string(Constants::default_camera_distance) +
                    " - camera:get_property_float('z_near')"));
    ASSERT_TRUE(run("function within(v, x, y, z)\n"
                    "    return math.abs(v.x - x) + math.abs(v.y - y) + math.abs(v.z - z) < 0.01\n"
                    "end"));
    EXPECT_EQ(global("within(camera:unproject(p, depth), 0, 0, 0)"), "true");
    EXPECT_EQ(global("within(camera:unproject(p, 0), 0, 0, depth)"), "true");

    EXPECT_EQ(global("camera:is_visible_in_frustum(nil)"), "false");
    EXPECT_EQ(global("camera:is_visible_in_frustum(ae.BoundingBox(ae.ARVec3(-1, -1, -1), ae.ARVec3(1, 1, 1)))"),
              "true");
    EXPECT_EQ(global("camera:is_visible_in_frustum(ae.BoundingBox(ae.ARVec3(-1, -1, 1e5), ae.ARVec3(1, 1, 2e5)))"),
              "false");
    EXPECT_EQ(outcome("camera:location_relative_to_frustum(nil)"), "1:");
}

// A camera of the script's own has no entity: it maps everything to the origin and sees nothing.
TEST_F(InputCameraBindings, CamerasTheScriptMakes) {
    EXPECT_EQ(global("v2(ae.ARCamera():project(ae.ARVec3(1, 2, 3)))"), "0,0");
    EXPECT_EQ(global("v3(ae.ARCamera:new_local():unproject(ae.ARVec2(1, 2), 3))"), "0,0,0");
    EXPECT_EQ(global("ae.ARCamera():is_visible_in_frustum(ae.BoundingBox())"), "false");
    ASSERT_TRUE(run("own = ae.ARCamera:new() own:delete() collectgarbage()"));
    LogCapture log;
    ASSERT_TRUE(run("camera:delete()"));
    EXPECT_EQ(global("v2(camera:project(ae.ARVec3(0, 0, 0)))"),
              global("v2(scene:get_active_camera():project(ae.ARVec3(0, 0, 0)))"))
        << "the scene's camera is not the script's to delete";
}

// The camera's node and the active camera are one object; reaching it both ways leaves each usable.
TEST_F(InputCameraBindings, TheCameraNodeThenTheActiveCamera) {
    Application::store_screen_size(1080, 1920);
    set_engine_preview_size(1080, 1920);
    ASSERT_TRUE(run("node = scene:node_with_name('camera_entity')\n"
                    "projected = v2(scene:get_active_camera():project(ae.ARVec3(0, 0, 0)))"));
    EXPECT_EQ(global("projected"), "540,960");
    EXPECT_EQ(global("rawequal(node, scene:get_active_camera())"), "true");
    EXPECT_EQ(global("scene:node_with_name('camera_entity'):get_name()"), "camera_entity");
    EXPECT_EQ(global("v2(scene:get_active_camera():project(ae.ARVec3(0, 0, 0)))"), "540,960");
    ASSERT_TRUE(run("scene:remove_node_by_name('camera_entity')"));
    scene->flush_pending_removals();
    LogCapture log;
    EXPECT_EQ(outcome("camera:project(ae.ARVec3(0, 0, 0))").substr(0, 2), "1:");
    EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function 'project''"));
}

TEST_F(InputCameraBindings, MaterialsTakeTexturesUniformsAndShaders) {
    MeshRenderComponent* mesh = give_material("near");
    material_global("near", "material");
    ASSERT_TRUE(run("material:set_texture('minus.png', 's_minus', -3)"));
    EXPECT_TRUE(mesh->material->has_texture("s_minus")) << "set_texture adds the slot";
    EXPECT_EQ(global("table.concat({material:set_texture('a.png', 's_texColor', 0)}, ',')"), "a.png,s_texColor");
    EXPECT_EQ(global("table.concat({material:replace_texture('b.png', 's_none')}, ',')"), "b.png,s_none");
    EXPECT_FALSE(mesh->material->has_texture("s_none"));
    EXPECT_EQ(global("table.concat({material:set_texture_id(77, 'map')}, ',')"), "map");
    EXPECT_EQ(global("select('#', material:set_shader('unlit'))"), "1");
    EXPECT_EQ(mesh->material->program, HashedName("unlit"));
    EXPECT_EQ(global("material:set_uniform_vec4('u_tint', ae.ARVec4(1, 2, 3, 4))"), "u_tint");
}

// The render-device layer and a resource system of its own, so that textures load for real; gone
// in the renderer's order.
class GpuTextures {
public:
    GpuTextures() {
        Context* context = Context::get_instance();
        EXPECT_TRUE(context->setup(nullptr));
        context->run_sync([] { EXPECT_TRUE(gfx::init()); });
        _resources = new NyxaResourceSystem();  // the chain owns it
        _resources->init();
    }
    ~GpuTextures() {
        _resources->shutdown();
        SystemNode::head().reset();
        Context::get_instance()->run_sync([] { gfx::shutdown(); });
        Context::get_instance()->purge();
        ContextDispatcher::release_instance();
        Context::release_instance();
    }
    GpuTextures(const GpuTextures&) = delete;
    GpuTextures& operator=(const GpuTextures&) = delete;

    // The GL name behind the texture once a frame has run what was queued.
    static uintptr_t gl_name(gfx::TextureHandle handle) {
        uintptr_t name = 0;
        Context::get_instance()->run_sync([&] {
            gfx::frame();
            name = gfx::get_internal(handle);
        });
        return name;
    }

    // A 1x1 PNG file; its full path.
    std::string image(const std::string& name) {
        std::vector<uint8_t> file;
        EXPECT_EQ(lodepng::encode(file, std::vector<uint8_t>{255, 0, 0, 255}, 1, 1), 0u);
        return _dir.write_file(name, std::string(file.begin(), file.end()));
    }

private:
    NyxaResourceSystem* _resources = nullptr;
    TempDir _dir;
};

// The flags reach the loader as an unsigned number, truncated toward zero, negatives 0.
TEST_F(InputCameraBindings, TextureFlagsAreUnsigned) {
    GpuTextures gpu;
    MeshRenderComponent* mesh = give_material("near");
    material_global("near", "material");
    struct Case {
        const char* flags;
        uint32_t loaded;
    };
    const Case cases[] = {{"-3", 0}, {"3.9", 3}, {"1e20", 0xffffffffu}, {"'7'", 7}};
    int number = 0;
    for (const Case& c : cases) {
        // A file of its own each: loaded textures are kept by name, with their first flags.
        const std::string path = gpu.image("flags" + std::to_string(number++) + ".png");
        ASSERT_TRUE(run("material:set_texture('" + path + "', 's_texColor', " + c.flags + ", true)")) << c.flags;
        const GpuTextureRef bound = mesh->material->get_texture("s_texColor");
        ASSERT_TRUE(bound) << c.flags;
        EXPECT_EQ(bound->sampler_flags, c.loaded) << c.flags;
    }
    // The texture id of the "map" slot is the one of "s_texColor".
    const gfx::TextureHandle handle = mesh->material->get_texture("s_texColor")->handle;
    EXPECT_EQ(global("table.concat({material:set_texture_id(77, 'map')}, ',')"), "map");
    EXPECT_EQ(GpuTextures::gl_name(handle), 77u);
}

// Records and nodes are taken by reference or copied and refuse nil; a nil self calls nothing.
TEST_F(InputCameraBindings, RefusedArgumentsAreReported) {
    material_global("near", "material");
    ASSERT_TRUE(run("gestures = input:get_gesture_controller()"));
    struct Case {
        const char* call;
        const char* outcome;
        const char* log;
    };
    const Case cases[] = {
        {"caster:ray_from_screen(nil)", "0:nil",
         "#ferror in function '#ferror in function 'ray_from_screen'.'|argument type:value|argument #2|\n"},
        {"caster:get_hit_result(nil, 'all_hit')", "0:nil",
         "#ferror in function '#ferror in function 'get_hit_result'.'|argument type:value|argument #2|\n"},
        {"gestures:set_responser(nil)", "0:nil",
         "#ferror in function '#ferror in function 'set_responser'.'|argument type:value|argument #2|\n"},
        // A camera reaches scripts as a camera, not as a node.
        {"gestures:set_responser(camera)", "0:nil",
         "#ferror in function '#ferror in function 'set_responser'.'|argument type:ae::ARNode|argument #2|\n"},
        {"gestures:set_responser(scene:node_with_name('mid'))", "0:nil",
         "#ferror in function '#ferror in function 'set_responser'.'|argument type:[no object]|argument #3|\n"},
        {"input.get_joystick_by_name(nil, 'Stick')", "1:Stick",
         "#ferror in function 'invalid 'self' in function 'get_joystick_by_name''"},
        {"camera:project(nil)", "0:nil",
         "#ferror in function '#ferror in function 'project'.'|argument type:value|argument #2|\n"},
        {"camera:unproject(ae.ARVec2(), 'deep')", "0:nil",
         "#ferror in function '#ferror in function 'unproject'.'|argument type:number|argument #3|\n"},
        {"material:set_uniform_vec4('u_tint', nil)", "0:nil",
         "#ferror in function '#ferror in function 'set_uniform_vec4'.'|argument type:value|argument #3|\n"},
        {"material:set_texture('a.png', 's', {})", "0:nil",
         "#ferror in function '#ferror in function 'set_texture'.'|argument type:number|argument #4|\n"},
        {"ae.ARMaterial.set_shader(nil, 'unlit')", "1:unlit",
         "#ferror in function 'invalid 'self' in function 'set_shader''"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(outcome(c.call), c.outcome) << c.call;
        EXPECT_TRUE(logged(log, c.log)) << c.call;
    }
}

// A handle kept while the node's materials are replaced or removed, or the node's entity goes:
// its calls reach nothing, and nothing freed.
TEST_F(InputCameraBindings, MaterialsKeptPastWhatTheyStoodFor) {
    Entity* near = scene->find_entity_by_name("near");
    Entity* mid = scene->find_entity_by_name("mid");
    for (const char* name : {"near", "mid"}) give_material(name);
    ARMaterial* replaced = material_global("near", "replaced");
    ARMaterial* removed = material_global("mid", "removed");
    ASSERT_TRUE(run("scene:node_with_name('near'):set_all_component_default_material(true)"));
    // Scripts reach only the components they added, so the model's own goes from here.
    mid->remove_component(mid->find_component(COMPONENT_MESH_RENDER));
    EXPECT_TRUE(replaced->live_materials().empty());
    EXPECT_TRUE(removed->live_materials().empty());
    const char* calls[] = {"set_texture('a.png', 's_texColor', 1)", "replace_texture('a.png', 's_texColor')",
                           "set_texture_id(3, 'map')", "set_uniform_vec4('u', ae.ARVec4())", "set_shader('unlit')"};
    for (const char* handle : {"replaced", "removed"}) {
        for (const char* call : calls) {
            EXPECT_TRUE(run(std::string(handle) + ":" + call)) << handle << ":" << call;
        }
    }
    auto* fresh = static_cast<MeshRenderComponent*>(near->find_component(COMPONENT_MESH_RENDER));
    EXPECT_FALSE(fresh->material && fresh->material->has_texture("s_texColor"))
        << "the new default is not the handle's";

    // The node and its handles go with the entity: the kept handle is cut off.
    ASSERT_TRUE(run("scene:remove_node_by_name('mid')"));
    scene->flush_pending_removals();
    LogCapture log;
    // The key-value functions first: they are reached through the base class.
    EXPECT_EQ(outcome("removed:get_property_bool('fade/enabled')").substr(0, 2), "1:");
    EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function 'get_property_bool''"));
    EXPECT_EQ(outcome("removed:set_shader('unlit')").substr(0, 2), "1:");
    EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function 'set_shader''"));
}

// Input objects go with their scene: a script that kept them past the scene meets the self error.
TEST_F(InputCameraBindings, InputObjectsKeptPastTheirScene) {
    ASSERT_TRUE(run("do\n"
                    "  local own = ae.ARScene()\n"
                    "  kept_input = own:get_input_controller()\n"
                    "  kept_caster = kept_input:get_ray_caster()\n"
                    "  kept_touch = kept_input:get_touch_controller()\n"
                    "  kept_gestures = kept_input:get_gesture_controller()\n"
                    "end\n"
                    "collectgarbage() collectgarbage()"));
    struct Case {
        const char* call;
        const char* outcome;
        const char* function;
    };
    const Case cases[] = {
        {"kept_caster:ray_from_screen(ae.ARVec2(1, 2))", "1:userdata", "ray_from_screen"},
        {"kept_caster:get_hit_result(ae.Ray(), 'all_hit')", "1:all_hit", "get_hit_result"},
        {"kept_input:get_ray_caster()", "1:userdata", "get_ray_caster"},
        {"kept_input:get_joystick_by_name('Stick')", "1:Stick", "get_joystick_by_name"},
        {"kept_touch:set_update_handler(print)", "1:function", "set_update_handler"},
        {"kept_gestures:get_property_bool('default_responser_enabled')", "1:default_responser_enabled",
         "get_property_bool"},
        {"kept_gestures:set_responser((scene:node_with_name('near')))", "1:userdata", "set_responser"},
    };
    // Each case runs twice: the first call cuts the userdata off, the second meets it cut off.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            LogCapture log;
            EXPECT_EQ(outcome(c.call).rfind(c.outcome, 0), 0u) << c.call << " gave " << outcome(c.call);
            const std::string function = c.function;
            EXPECT_TRUE(logged(log, "#ferror in function 'invalid 'self' in function '" + function + "''")) << c.call;
        }
    }
    EXPECT_EQ(global("select('#', input:get_ray_caster())"), "1") << "the current scene's input is untouched";
}

}  // namespace
}  // namespace ae::test
