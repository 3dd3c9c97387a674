// The world's view of the running engine: factories, render queue and screen come from the engine
// and the application, the current scene from the current application, script calls go to the
// case's script VM. Installed when the library loads, so scenes made before the engine starts
// already see the screen size; the parts that need the engine answer null until it runs.
#include "engine/base/application/application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_base_application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/application/scene_side.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

class EngineWorldHost final : public WorldHost {
public:
    // Gone at process exit: whatever the world does after that sees no engine.
    ~EngineWorldHost() override {
        if (get_world_host() == this) set_world_host(nullptr);
    }
    ComponentTraitsTable get_component_traits() override {
        AREngine* engine = get_ar_engine();
        return engine ? engine->get_component_traits() : nullptr;
    }
    RenderQueue* get_render_queue() override {
        AREngine* engine = get_ar_engine();
        return engine ? engine->get_render_queue() : nullptr;
    }
    int get_screen_width() override { return Application::get_screen_width(); }
    int get_screen_height() override { return Application::get_screen_height(); }
    Scene* get_current_scene() override {
        ARScene* scene = get_current_ar_scene();
        const auto& to_scene = scene_side().frame.scene;
        return scene && to_scene ? to_scene(scene) : nullptr;
    }
    void invoke_script_function(int function_id, int argument) override {
        if (LuaHandler* handler = case_lua_handler()) handler->invoke_handle_with_format(function_id, "%i", argument);
    }
    capnp::MallocMessageBuilder* get_render_settings() override {
        AREngine* engine = get_ar_engine();
        return engine ? engine->get_message_builder() : nullptr;
    }
    bool get_cull_face() override {
        AREngine* engine = get_ar_engine();
        return engine && engine->get_cull_face();
    }
    std::shared_ptr<ARPhysicsWorld> get_current_physics_world() override {
        ARScene* scene = get_current_ar_scene();
        const auto& to_world = scene_side().frame.physics_world;
        return scene && to_world ? to_world(scene) : nullptr;
    }
    PodModelCache* get_pod_model_cache() override {
        AREngine* engine = get_ar_engine();
        return engine ? engine->get_pod_model_cache() : nullptr;
    }
    void invoke_kept_function(int function_id, int argument) override {
        if (LuaHandler* handler = case_lua_handler()) handler->invoke_lua_callback(function_id, "i", argument);
    }
    void invoke_collision_handler(int function_id, const std::string& name, const std::string& other_name,
                                  const ArrayData& points, const ArrayData& other_points, int count) override {
        if (LuaHandler* handler = case_lua_handler()) {
            handler->invoke_lua_callback(function_id, "ssaai", name.c_str(), other_name.c_str(), &points, &other_points,
                                         count);
        }
    }

    void call_script_handle(int function_id) override {
        if (LuaHandler* handler = case_lua_handler()) handler->invoke_handle(function_id);
    }
    void call_kept_function(int function_id) override {
        if (LuaHandler* handler = case_lua_handler()) handler->invoke_lua_callback(function_id, nullptr);
    }
    LuaHandler* get_lua_handler() override { return case_lua_handler(); }
    void relocate_current_scene() override {
        ARApplicationController* controller = ARApplicationController::peek_instance();
        ARBaseApplication* application = controller ? controller->get_current_application() : nullptr;
        if (application) application->relocate_current_scene();
    }

private:
    // The controller's lookup logs when there is no script VM.
    static LuaHandler* case_lua_handler() {
        ARApplicationController* controller = ARApplicationController::peek_instance();
        return controller ? controller->get_lua_handler() : nullptr;
    }
};

EngineWorldHost s_engine_world_host;
[[maybe_unused]] const bool s_installed = (set_world_host(&s_engine_world_host), true);

}  // namespace

}  // namespace ae
