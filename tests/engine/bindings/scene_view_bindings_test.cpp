// What a case script sees of the frame and the view: the node's per-frame handler, points mapped
// between the world and the window, the node's textures, and a scene the script keeps after the
// application destroyed it.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/application/application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/warpper/ar_node.h"
#include "scene_script_fixture.h"
#include "support/lua_eval.h"

namespace ae::test {
namespace {

// "box" in the current scene, as the global `box`, with the scene's default camera, on a screen
// of 1080 x 1920 pixels that shows the whole camera preview.
class SceneView : public SceneScriptTest {
protected:
    void SetUp() override {
        SceneScriptTest::SetUp();
        Application::store_screen_size(1080, 1920);
        set_engine_preview_size(1080, 1920);
        box = add_box("box", {0, 0, 0});
        box->add_component(COMPONENT_TRANSFORM);
        ASSERT_TRUE(run("box = scene:node_with_name('box')"));
    }

    Entity* box = nullptr;
};

// The engine hands each entity the frame's rate (1 / milliseconds); the handler gets the whole
// milliseconds of 1 / rate as single precision computes them.
TEST_F(SceneView, UpdateHandlerGetsTheFrameInWholeMilliseconds) {
    ARScriptVM* case_vm = case_vm_with(scene->node_with_name("box"), "box");
    ASSERT_NE(case_vm, nullptr);
    lua_State* case_state = case_vm->get_lua_executor()->get_state();
    ASSERT_TRUE(case_vm->do_string("got = {} box:set_update_handler(function(ms) got[#got + 1] = ms end)"));
    struct Case {
        float milliseconds;
        const char* handed;
    };
    const Case cases[] = {{30.0f, "29"}, {33.0f, "33"}, {16.0f, "16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        box->update_components(1.0f / c.milliseconds);
        EXPECT_EQ(lua_eval(case_state, "got[#got]"), c.handed);
    }
    EXPECT_EQ(lua_eval(case_state, "#got"), "3") << "once a frame";
}

TEST_F(SceneView, PointsMapBetweenTheWorldAndTheWindow) {
    struct Case {
        float x;
        float y;
        float depth;
    };
    const Case cases[] = {{540, 960, 100}, {100, 300, 50}, {1000, 1800, 400}};
    for (const Case& c : cases) {
        const std::string point = std::to_string(c.x) + ", " + std::to_string(c.y);
        SCOPED_TRACE(point);
        ASSERT_TRUE(run("world = scene:unproject(" + point + ", " + std::to_string(c.depth) + ")\n" +
                        "window = scene:project(world.x, world.y, world.z)"));
        EXPECT_EQ(global("tolua.type(world)"), "ae::ARVec3");
        EXPECT_NEAR(std::stod(global("window.x")), c.x / 1080.0, 1e-3) << "a fraction of the width";
        EXPECT_NEAR(std::stod(global("window.y")), c.y / 1920.0, 1e-3);
        EXPECT_EQ(global("window.z"), "0");
    }
    Application::store_screen_size(0, 0);
    EXPECT_EQ(results("scene:project(0, 0, 0):length()"), "1 0") << "no window size, no fractions";
}

TEST_F(SceneView, TextureRowsHandTheirNamesBack) {
    struct Case {
        const char* call;
        const char* results;
    };
    const Case cases[] = {
        {"box:replace_texture('missing.png', 'unused')", "2 missing.png unused"},
        {"box:replace_texture('missing.png', 'unused', true, true)", "2 missing.png unused"},
        {"box:replace_texture_with_id(5)", "0"},
        {"box:get_texture_id('s_texColor')", "2 0 s_texColor"},
        {"box:update_webview_texture(3)", "1 true"},
        {"ae.ARNode():get_texture_id('uWebViewTexture')", "2 0 uWebViewTexture"},
        {"ae.ARNode():update_webview_texture(3)", "1 true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(results(c.call), c.results);
    }
}

// Destroying a scene by name takes it from the application's names; the application keeps it (and
// the nodes it handed out) until the application goes with its controller, and what the script
// kept is cut off then.
TEST_F(SceneView, ASceneKeptAfterItsDestructionIsCutOffWithItsApplication) {
    ASSERT_TRUE(run("doomed = scene\n"
                    "app:destroy_scene_by_name('main')"));
    EXPECT_EQ(global("app:get_current_scene()"), "nil");
    EXPECT_EQ(results("doomed:node_with_name('box') == box"), "1 true") << "still held by the application";
    ARApplicationController::destroy_instance();
    struct Case {
        const char* call;
        const char* log;
    };
    const Case cases[] = {
        {"doomed:get_root_node()", "invalid 'self' in function 'get_root_node'"},
        {"doomed:project(1, 2, 3)", "invalid 'self' in function 'project'"},
        {"box:play_audio('a.mp3')", "invalid 'self' in function 'play_audio'"},
        {"box:get_texture_id('video_texture')", "invalid 'self' in function 'get_texture_id'"},
    };
    // Each twice: the first call cuts the userdata off, the second meets it cut off.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.call);
            LogCapture log;
            ASSERT_TRUE(run(std::string("local _ = ") + c.call));
            EXPECT_TRUE(log.contains(c.log));
        }
    }
}

}  // namespace
}  // namespace ae::test
