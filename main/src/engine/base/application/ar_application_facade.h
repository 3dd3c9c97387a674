// The free functions through which the platform layer and a few engine stages reach the
// application controller. Each one makes the controller when it does not exist yet.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/application/ar_application_context.h"

namespace ae {

class ARApplication;
class ARApplicationController;
class ARPreferenceInterface;
class GestureEvent;
class MapData;
class TouchEvent;
struct AlgoHandle;

// The instance name under which cases create the engine stage filter.
extern const char* const k_global_engine_filter;

// Ownership of the preference passes in.
bool ar_application_create_app(ARPreferenceInterface* preference, ARApplicationContext context);
void ar_application_destroy_app();
void ar_application_interrupt();
bool ar_application_is_interrupted();
bool ar_application_run_app_command(const std::string& name, bool flag);
void ar_application_set_engine_blend_state(int state);
// `destroyed` is the platform's flag: set, it starts the main application first and is cleared.
void ar_application_load_case(const std::string& path, ARPreferenceInterface* preference, int width, int height,
                              bool* destroyed);
void ar_application_load_templete(const std::string& path, ARPreferenceInterface* preference, int width, int height,
                                  bool* destroyed);
void ar_application_unload_case();
void ar_application_run_controller_command(const std::string& name);
void ar_application_unload_templete();
void ar_application_set_window_size(int width, int height);
void ar_application_set_preview_size(int width, int height);
// The engine stage's "framebuffer_size"; nothing when the stage is not in the pipeline.
void ar_application_set_engine_framebuffer_size(int width, int height);
void set_engine3d_view_size(ARApplicationController* controller, int width, int height);
MapData* ar_application_get_shared_environment();
MapData* ar_application_get_native_data_pipe();
void ar_application_set_algo_data_handle(const AlgoHandle* handle);
void ar_application_prepare_face_data_handler();
bool ar_application_has_no_application();
void ar_application_set_capture_data(MapData& data);
void ar_application_on_touch(const TouchEvent* event);
void ar_application_on_gesture(const GestureEvent* event);
void ar_application_update();
void ar_application_update_face_data();
void ar_application_do_lua_file(const std::string& path);
void ar_application_run_lua_string(const std::string& source);
void ar_application_send_message(int type, MapData* data);
std::string ar_application_join_resource_path(const std::string& name);
std::string ar_application_get_resource_path(const std::string& name);
void ar_application_set_preference(ARPreferenceInterface* preference);
void ar_application_set_engine_filter_enabled(int state);
ARApplication* ar_application_get_current_ar_application();
// The handler's address, or all bits set when there is none.
int64_t ar_application_get_lua_handler();
int ar_application_ensure_controller();

}  // namespace ae
