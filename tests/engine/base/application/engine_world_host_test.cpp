// The world reaches the running engine and the case's script VM through the host the runtime
// installs: an entity's per-frame handler calls the case script with the frame's milliseconds.
#include <gtest/gtest.h>

#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_application_facade.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "support/gl_test_support.h"
#include "support/lua_eval.h"
#include "support/test_support.h"

namespace {

class EngineWorldHostTest : public ae::test::RenderContextTest {
protected:
    void TearDown() override {
        ae::ARApplicationController::destroy_instance();
        RenderContextTest::TearDown();
    }
    ae::test::TempDir dir;
};

TEST_F(EngineWorldHostTest, AnEntitysFrameHandlerCallsTheCaseScriptWithTheFramesMilliseconds) {
    ae::Entity early("early");
    ae::test::LogCapture log;
    EXPECT_EQ(early.add_component(ae::COMPONENT_TRANSFORM), nullptr) << "no engine has started yet";

    dir.write_file("case/default.lua",
                   "app = ae.ARApplicationController:shared_instance():add_application_with_name('fixture')\n"
                   "function on_frame(ms) frame_ms = ms end\n");
    bool destroyed = false;
    ae::ar_application_load_case(dir.path() + "/case", nullptr, 64, 64, &destroyed);
    ae::LuaHandler* handler = ae::ARApplicationController::shared_instance()->get_lua_handler();
    ASSERT_NE(handler, nullptr);

    ae::Entity entity("e");
    entity.set_event_handler(ae::k_entity_event_update, handler->register_handle("on_frame"));
    entity.update_script(1.0f / 33);
    EXPECT_EQ(ae::test::lua_eval(handler->get_lua_state(), "frame_ms"), "33");
    entity.update_script(1.0f / 7);
    EXPECT_EQ(ae::test::lua_eval(handler->get_lua_state(), "frame_ms"), "6");
}

}  // namespace
