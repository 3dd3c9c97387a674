/*
 * Exposes the engine to the platform as free functions that each reach the shared controller,
 * creating it on first call, and forward lifecycle, sizes, input, algo and capture data and script
 * calls to it or its current application. The engine stage in the filter pipeline is driven by
 * property writes addressed through its filter id, and every write is skipped while that filter is
 * absent. Loads can restart an engine the platform destroyed, with ownership of the passed
 * preference handled either way. At library load the file also installs the two per-frame steps
 * that the engine stage runs.
 */
#include "engine/base/application/ar_application_facade.h"

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/application/call_if_set.h"
#include "engine/base/application/scene_side.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/array_data.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/data/ar_data_handler.h"
#include "engine/base/math/ar_vec2.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/filter_framework/filter_manager.h"
#include "engine/image-proc/filter_mgr/engine_filter.h"
#include "engine/rendering/render/scene_renderer.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

const char* const k_global_engine_filter = "globalEngineFilter";

namespace {

// shared_instance creates the controller when none exists, so any call below may instantiate it.
ARApplicationController* controller() { return ARApplicationController::shared_instance(); }

// The engine stage's id among the filters that outlive cases; empty when it is not in the pipeline.
std::string engine_filter_id() {
    return FilterManager::get_instance()->get_filter_id_by_name(k_global_engine_filter, true);
}

void set_engine_filter_int(const std::string& property, int value) {
    const std::string id = engine_filter_id();
    if (!id.empty()) FilterManager::get_instance()->update_property_int(id, property, value);
}

// The size is stored both in the context, which a later start reads, and in the engine's preview
// size.
void store_preview_size(ARApplicationController* owner, int width, int height) {
    owner->get_application_context().preview_width = width;
    owner->get_application_context().preview_height = height;
    set_engine_preview_size(width, height);
}

// A load after the engine was destroyed starts the main application first.
void start_if_destroyed(ARApplicationController* owner, ARPreferenceInterface* preference, bool* destroyed) {
    // When the platform reports a destroyed engine, the preference is installed and the main
    // application restarts with the stored context, and the flag is cleared; otherwise the given
    // preference is deleted, so the caller gives up ownership in both cases.
    if (destroyed && *destroyed) {
        owner->set_preference(preference);
        owner->start_main_applicaiton_from_context(owner->get_application_context());
        *destroyed = false;
    } else {
        delete preference;
    }
}

}  // namespace

bool ar_application_create_app(ARPreferenceInterface* preference, ARApplicationContext context) {
    ARApplicationController* owner = controller();
    // A null preference leaves any installed one in place.
    if (preference) owner->set_preference(preference);
    return owner->start_main_applicaiton_from_context(std::move(context));
}

void ar_application_destroy_app() {
    ARApplicationController* owner = controller();
    // Stops the current application and unloads before destroying the singleton; any later facade
    // call makes a fresh controller.
    if (ARApplication* application = owner->get_current_ar_application()) application->stop();
    owner->unload_current_asset();
    ARApplicationController::destroy_instance();
}

void ar_application_interrupt() { controller()->interrupt(); }

bool ar_application_is_interrupted() { return controller()->is_interrupted(); }

bool ar_application_run_app_command(const std::string& name, bool flag) {
    ARApplication* application = controller()->get_current_ar_application();
    // Returns false only without a current application; an unknown command name does nothing and
    // still returns true.
    if (!application) return false;
    if (name == "resume") {
        application->resume(flag);
    } else if (name == "pause") {
        application->pause(flag);
    } else if (name == "reset") {
        application->reset();
    }
    return true;
}

void ar_application_set_engine_blend_state(int state) {
    // States 0 and 1 set blend-engine on or off; 2 and 3 map to 0 and 1 for camera-blend
    // disabling, so 3 writes 1; other values are ignored.
    if (state == 0 || state == 1) {
        set_engine_filter_int("is_enable_blend_engine", state);
    } else if (state == 2 || state == 3) {
        set_engine_filter_int("is_disable_blend_camera", state - 2);
    }
}

void ar_application_load_case(const std::string& path, ARPreferenceInterface* preference, int width, int height,
                              bool* destroyed) {
    ARApplicationController* owner = controller();
    // Restart, framebuffer size and preview size all come before the load, and the engine stage is
    // enabled only when the load succeeds; the view resize and the filter-name message follow
    // either way.
    start_if_destroyed(owner, preference, destroyed);
    ar_application_set_engine_framebuffer_size(width, height);
    store_preview_size(owner, width, height);
    if (owner->load_assets_with_path(path)) ar_application_set_engine_filter_enabled(1);
    set_engine3d_view_size(owner, width, height);
    MapData message;
    message.put_array_data("filter_name_list", FilterManager::get_instance()->get_filter_name_list());
    ArBridge::get_instance()->send_message(AR_MSG_FILTER_NAME_LIST, message);
}

void ar_application_set_engine_framebuffer_size(int width, int height) {
    const std::string id = engine_filter_id();
    if (!id.empty()) {
        FilterManager::get_instance()->update_property_vec2(
            id, "framebuffer_size", ARVec2(static_cast<float>(width), static_cast<float>(height)));
    }
}

void ar_application_load_templete(const std::string& path, ARPreferenceInterface* preference, int width, int height,
                                  bool* destroyed) {
    ARApplicationController* owner = controller();
    // On a restart the preview size is stored before start, because start reads it from the
    // context.
    if (destroyed && *destroyed) store_preview_size(owner, width, height);
    start_if_destroyed(owner, preference, destroyed);
    if (owner->load_templete_with_path(path)) ar_application_set_engine_filter_enabled(1);
}

void ar_application_unload_case() {
    // The engine stage is disabled before the case is interrupted and released.
    ar_application_set_engine_filter_enabled(0);
    controller()->interrupt_and_release();
}

void ar_application_run_controller_command(const std::string& name) {
    ARApplicationController* owner = controller();
    if (name == "update") {
        owner->update();
    } else if (name == "unload_current_asset") {
        owner->unload_current_asset();
    } else if (name == "clear_screen") {
        owner->clear_screen();
    }
}

void ar_application_unload_templete() {
    ARApplicationController* owner = controller();
    if (ARApplication* application = owner->get_current_ar_application()) application->stop();
    owner->unload_templete_asset();
}

void ar_application_set_window_size(int width, int height) {
    ARApplicationController* owner = controller();
    // The new size reaches the context, the static screen size and the current application.
    owner->get_application_context().window_width = width;
    owner->get_application_context().window_height = height;
    Application::store_screen_size(width, height);
    if (ARApplication* application = owner->get_current_ar_application()) application->set_screen_size(width, height);
}

void ar_application_set_preview_size(int width, int height) {
    ARApplicationController* owner = controller();
    store_preview_size(owner, width, height);
    set_engine3d_view_size(owner, width, height);
}

void set_engine3d_view_size(ARApplicationController* owner, int width, int height) {
    AREngine* engine = owner ? owner->get_engine() : nullptr;
    // Does nothing without an owner, an engine or a renderer.
    if (SceneRenderer* renderer = engine ? engine->get_renderer() : nullptr) renderer->resize(width, height);
}

// Both pointers point into the controller and stay valid only until destroy_instance.
MapData* ar_application_get_shared_environment() { return &controller()->environment; }

MapData* ar_application_get_native_data_pipe() { return &controller()->native_data_pipe; }

void ar_application_set_algo_data_handle(const AlgoHandle* handle) {
    ARApplicationController* owner = controller();
    ARApplication* application = owner->get_current_ar_application();
    if (!application || application->is_interrupted()) return;
    // Called for its first-use creation of the data handler; dispatch then reaches every
    // non-interrupted application, not only the current one.
    application->get_data_handler();
    MapData data = ARDataHandler::algo_handle_to_map_data(handle);
    owner->dispatch_algo_data(data);
}

void ar_application_prepare_face_data_handler() {
    ARApplication* application = controller()->get_current_ar_application();
    if (application && !application->is_interrupted()) application->get_face_data_handler();
}

bool ar_application_has_no_application() { return controller()->get_current_ar_application() == nullptr; }

void ar_application_set_capture_data(MapData& data) {
    ARApplicationController* owner = controller();
    ARApplication* application = owner->get_current_ar_application();
    // Only the current application is checked here; dispatch still skips each interrupted
    // application.
    if (application && !application->is_interrupted()) owner->dispatch_capture_data(data);
}

void ar_application_on_touch(const TouchEvent* event) { controller()->on_touch_event(event); }

void ar_application_on_gesture(const GestureEvent* event) { controller()->on_gesture_event(event); }

void ar_application_update() { controller()->update(); }

namespace {

// The engine stage sits in the filter pipeline, below the applications, and runs their frame
// through the steps installed here when the library loads.
[[maybe_unused]] const bool s_engine_frame_steps_installed =
    (install_engine_frame_steps({&ar_application_update_face_data, &ar_application_update}), true);

}  // namespace

void ar_application_update_face_data() {
    ARApplication* application = controller()->get_current_ar_application();
    ARFaceDataHandler* handler = application ? application->get_face_data_handler() : nullptr;
    // The face data handler is created on first use here; it is passed to the scene side's
    // update_face_data only when it is non-null.
    if (handler) call_if_set(scene_side().update_face_data, handler);
}

void ar_application_do_lua_file(const std::string& path) {
    // Runs nothing without a case VM.
    if (ARScriptVM* vm = controller()->get_case_vm()) vm->get_lua_executor()->do_file(path);
}

void ar_application_run_lua_string(const std::string& source) { controller()->run_lua_string(source); }

void ar_application_send_message(int type, MapData* data) {
    // A null data pointer sends an empty MapData.
    ArBridge::get_instance()->send_message(type, data ? *data : MapData());
}

std::string ar_application_join_resource_path(const std::string& name) {
    // The result is discarded; the call only makes sure the controller exists. The name is
    // appended to the base path without a separator.
    controller();
    return ResourceManager::get_instance()->get_base_path() + name;
}

std::string ar_application_get_resource_path(const std::string& name) {
    controller();
    return ResourceManager::get_instance()->get_resource_path(name);
}

void ar_application_set_preference(ARPreferenceInterface* preference) { controller()->set_preference(preference); }

void ar_application_set_engine_filter_enabled(int state) {
    if (engine_filter_id().empty()) return;
    // Disabling also clears render-material-only mode first; enabling leaves it as it was.
    if (state == 0) set_engine_filter_int("is_only_render_material", 0);
    set_engine_filter_int("is_enable", state);
}

ARApplication* ar_application_get_current_ar_application() { return controller()->get_current_ar_application(); }

int64_t ar_application_get_lua_handler() {
    LuaHandler* handler = controller()->get_lua_handler();
    // The handler's address is returned as an integer, or -1 when there is no case VM.
    return handler ? static_cast<int64_t>(reinterpret_cast<intptr_t>(handler)) : -1;
}

int ar_application_ensure_controller() {
    controller();
    return 0;
}

}  // namespace ae
