/*
 * Implements the base application. Construction fills the scene, input and music callback records
 * and seeds the script handlers. The lifecycle overrides wrap the Application base with calls to
 * those records. A finished case or template load is reported to the platform through ArBridge,
 * after which the script loading-finish handlers run. Algo and capture data go to the script
 * handlers stored under fixed keys. Scene, camera, music and input calls go to the callback
 * records, and each platform request packs its arguments into a MapData sent under its own message
 * id.
 */
#include "engine/base/application/ar_base_application.h"

#include <GLES2/gl2.h>

#include "engine/base/application/call_if_set.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/math/ar_mat44.h"
#include "engine/base/utils/string_utils.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/image-proc/filter_mgr/engine_framebuffer.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"

namespace ae {

namespace {

// Keys of `_script_handlers`; each names one kind of script callback.
const char* const k_script_loading_finish = "script_loading_finish";
const char* const k_algo_callback = "algo_callback";
const char* const k_capture_callback = "capture_callback";

void send(int type, const MapData& data) { ArBridge::get_instance()->send_message(type, data); }

// The payload shared by both load reports: a failed load of case 7 gives case_id 7 and succeeded
// 0.
MapData loading_result(int case_id, bool succeeded) {
    MapData data;
    data.put_int("case_id", case_id);
    data.put_int("succeeded", succeeded ? 1 : 0);
    return data;
}

// Acts on whatever framebuffer is bound, clearing colour to transparent black and depth to 1.0.
void clear_colour_and_depth() {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

// The callback records are registered before the handlers are seeded. The qualified call names
// this class's version explicitly, since a derived override is not reachable from a base
// constructor anyway.
ARBaseApplication::ARBaseApplication() {
    register_scene_callbacks();
    register_input_callbacks();
    register_music_callbacks();
    ARBaseApplication::reset_script_handlers();
}

// Each scene goes through the delete_scene record before the list is cleared. end_engine_timers
// returns at once if the application already ended them when it left the engine.
ARBaseApplication::~ARBaseApplication() {
    for (ARScene* scene : _scenes) call_if_set(_scene_callbacks.delete_scene, scene);
    _scenes.clear();
    end_engine_timers();
    call_if_set(_music_callbacks.destroy);
}

// Timers belong to the engine, not to one application: a new case starts with none pending.
void ARBaseApplication::end_engine_timers() {
    // The flag makes the call one-shot, so timers scheduled later by a replacing application
    // survive a second call or the destructor.
    if (_engine_timers_ended) return;
    _engine_timers_ended = true;
    TimerManager::get_instance()->end_all();
}

void ARBaseApplication::update(std::function<void()> before, std::function<void()> during,
                               std::function<void()> after) {
    // Only the paused state clears here; the base update still runs in every state.
    if (get_run_state() == APP_STATE_PAUSED) {
        clear_colour_and_depth();
        clear_engine_framebuffer();
    }
    Application::update(std::move(before), std::move(during), std::move(after));
}

// The camera transition is finished before the base pause. `_force_paused` copies `force` every
// time, so an unforced pause after a forced one drops the forced hold.
void ARBaseApplication::pause(bool force) {
    call_if_set(_scene_callbacks.finish_camera_transition);
    Application::pause(force);
    call_if_set(_music_callbacks.pause, false);
    _force_paused = force;
}

void ARBaseApplication::resume(bool force) {
    // After pause(true), resume(false) returns without doing anything; only resume(true) resumes
    // and clears the flag.
    if (_force_paused && !force) return;
    Application::resume(force);
    call_if_set(_music_callbacks.resume, false);
    _force_paused = false;
}

void ARBaseApplication::resume_unless_forced() {
    resume(false);
}

void ARBaseApplication::pause_without_force() { pause(false); }

void ARBaseApplication::reset() {
    // Pending delayed script calls are cancelled before the base reset, and the loading-finish
    // handlers run afterwards as they do after a load.
    LuaUtils::cancel_all_delay_function_calls();
    Application::reset();
    _run_loading_finish_handlers();
}

void ARBaseApplication::interrupt() {
    // The base interrupt runs first; then any scene still loading is aborted through the record.
    Application::interrupt();
    call_if_set(_scene_callbacks.abort_scene_loading);
}

void ARBaseApplication::on_case_loading_complete(bool succeeded) {
    // When the case_loaded record is set, it replaces the platform report and the failure path
    // entirely. No message is sent, stop() is not called, and the handlers and show_scene run even
    // for succeeded false.
    if (_scene_callbacks.case_loaded) {
        _scene_callbacks.case_loaded(succeeded, _context.case_id);
    } else {
        send(AR_MSG_CASE_LOADED, loading_result(_context.case_id, succeeded));
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine on_case_loading_complete succeeded： %d \n", succeeded ? 1 : 0);
        if (!succeeded) {
            stop();
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "loading case failed, please check the resource package\n");
            return;
        }
    }
    _run_loading_finish_handlers();
    call_if_set(_scene_callbacks.show_scene);
}

// start() runs only on success, before the report is sent. A failure still sends the report, then
// stops the application and skips the handlers.
void ARBaseApplication::on_templete_loading_complete(bool succeeded) {
    if (succeeded) start();
    MapData result = loading_result(_context.case_id, succeeded);
    result.put_int("show_immediately", 0);
    result.put_int("imu_relay_ctrl_when_track_lost", 0);
    send(AR_MSG_TEMPLETE_LOADED, result);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine on_templete_loading_complete succeeded： %d \n", succeeded ? 1 : 0);
    if (succeeded) {
        _run_loading_finish_handlers();
    } else {
        stop();
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "loading templete failed, please check the resource package\n");
    }
}

void ARBaseApplication::on_scene_activated(ARScene*) { call_if_set(_scene_callbacks.announce_interaction_config); }

void ARBaseApplication::set_lua_handler(LuaHandler* handler) {
    // Rebinding the same handler keeps every registered handler; any other value, null included,
    // clears them.
    if (handler == _lua_handler) return;
    _lua_handler = handler;
    reset_script_handlers();
}

void ARBaseApplication::reset_script_handlers() {
    _loading_finish_handlers.clear();
    _script_handlers.clear();
    // The loading-finish slot is reseeded so it exists after every reset, while key 0 of the
    // handle map is left absent.
    _script_handlers[k_script_loading_finish] = -1;
}

// Only key 0 is ever used, so a second registration replaces the first.
void ARBaseApplication::set_on_loading_finish_handler(int handle) { _loading_finish_handlers[0] = handle; }

void ARBaseApplication::set_script_loading_finish_handler(int number) {
    _script_handlers[k_script_loading_finish] = number;
}

void ARBaseApplication::set_algo_data_handler(int number) { _script_handlers[k_algo_callback] = number; }

void ARBaseApplication::set_capture_data_handler(int number) { _script_handlers[k_capture_callback] = number; }

void ARBaseApplication::call_algo_data_handler(MapData* data) { _call_data_handler(k_algo_callback, data); }

void ARBaseApplication::call_capture_data_handler(MapData* data) { _call_data_handler(k_capture_callback, data); }

// Data goes to the script with the "m" format; nothing runs when the key reads 0 or no handler is
// bound.
void ARBaseApplication::_call_data_handler(const std::string& key, MapData* data) {
    int number = _script_handler(key);
    if (number != 0 && _lua_handler) _lua_handler->invoke_lua_callback(number, "m", data);
}

// std::map::operator[] inserts the key with 0 on first read, so reading an unregistered kind also
// records it.
int ARBaseApplication::_script_handler(const std::string& key) { return _script_handlers[key]; }

// The handle under key 0 runs first, skipped when absent or -1. The script function runs second,
// skipped when 0. Both need a bound handler.
void ARBaseApplication::_run_loading_finish_handlers() {
    auto handle = _loading_finish_handlers.find(0);
    if (handle != _loading_finish_handlers.end() && handle->second != -1 && _lua_handler) {
        _lua_handler->invoke_handle(handle->second);
    }
    int number = _script_handler(k_script_loading_finish);
    if (number != 0 && _lua_handler) _lua_handler->invoke_lua_callback(number, nullptr);
}

// Null when the 3D side set no mapping.
ARScene* ARBaseApplication::to_ar_scene(Scene* scene) const {
    return _scene_callbacks.to_ar_scene ? _scene_callbacks.to_ar_scene(scene) : nullptr;
}

ARScene* ARBaseApplication::get_current_scene() { return to_ar_scene(current_scene()); }

ARScene* ARBaseApplication::get_scene_by_name(const std::string& name) { return to_ar_scene(find_scene(name)); }

// The current scene is set by name even when it maps to no script scene; activation follows only
// when it does.
void ARBaseApplication::active_scene_by_name(const std::string& name) {
    set_current_scene_by_name(name);
    if (ARScene* scene = get_scene_by_name(name)) on_scene_activated(scene);
}

// Relocation comes after activation, so it applies to the newly current scene.
void ARBaseApplication::switch_to_scene_with_name(const std::string& name) {
    active_scene_by_name(name);
    call_if_set(_scene_callbacks.relocate_scene);
}

void ARBaseApplication::relocate_current_scene() { call_if_set(_scene_callbacks.relocate_scene); }

// A scene that maps to no script scene is left in place.
void ARBaseApplication::destroy_scene_by_name(const std::string& name) {
    if (get_scene_by_name(name)) remove_scene_by_name(name);
}

void ARBaseApplication::add_scene_from_json(const std::string& description, const std::string& name,
                                            const std::string& config) {
    // Scene additions requested during an interrupted load are dropped.
    if (is_interrupted()) return;
    call_if_set(_scene_callbacks.add_scene, description, name, config);
}

void ARBaseApplication::set_active_scene_camera_look_at(const std::string& eye, const std::string& center,
                                                        const std::string& up, bool animated) {
    // One empty text cancels the whole call before any parsing.
    if (eye.empty() || center.empty() || up.empty()) return;
    ARMat44 view = ARMat44::create_look_at(string_to_vec3(eye.c_str()), string_to_vec3(center.c_str()),
                                           string_to_vec3(up.c_str()));
    call_if_set(_scene_callbacks.set_scene_camera_view, view.to_glm(), animated);
}

void ARBaseApplication::reset_active_scene_camera_look_at(bool animated) {
    call_if_set(_scene_callbacks.reset_camera_view, animated);
}

// The view is reset right after activation, with the caller's animated flag.
void ARBaseApplication::switch_camera_by_name(const std::string& name, bool animated) {
    call_if_set(_scene_callbacks.activate_camera, name);
    call_if_set(_scene_callbacks.reset_camera_view, animated);
}

void ARBaseApplication::set_gl_cull_face(bool enabled) { call_if_set(_scene_callbacks.set_cull_face, enabled); }

void ARBaseApplication::play_bg_music(const std::string& path, int repeat_count, float delay) {
    MapData params;
    params.put_int("repeat_count", repeat_count);
    // The float delay is truncated, so 2.9 becomes 2 and -0.5 becomes 0.
    params.put_int("delay", static_cast<int>(delay));
    call_if_set(_music_callbacks.play, path, &params);
}

void ARBaseApplication::pause_bg_music() { call_if_set(_music_callbacks.pause, true); }

void ARBaseApplication::resume_bg_music() { call_if_set(_music_callbacks.resume, true); }

void ARBaseApplication::stop_bg_music() { call_if_set(_music_callbacks.stop); }

void ARBaseApplication::handle_touch_event(const TouchEvent* event) { call_if_set(_input_callbacks.touch, event); }

void ARBaseApplication::handle_gesture_event(const GestureEvent* event) {
    call_if_set(_input_callbacks.gesture, event);
}

void ARBaseApplication::switch_app_type(const std::string& app_type) {
    MapData data;
    data.put_string("app_type", app_type);
    send(AR_MSG_APP_TYPE, data);
}

void ARBaseApplication::mirror_driven_data(bool mirrored) {
    MapData data;
    data.put_int("is_mirrored", mirrored ? 1 : 0);
    send(AR_MSG_MIRRORED_INPUT, data);
}

void ARBaseApplication::reset_imu_location(int with_interaction) {
    MapData data;
    data.put_int("with_interaction", with_interaction);
    send(AR_MSG_RESET_IMU_LOCATION, data);
}

// Each request builds a fresh MapData and sends it at once; nothing waits for an answer.
void ARBaseApplication::open_url(const std::string& url, int type) {
    MapData data;
    data.put_int("type", type);
    data.put_string("url", url);
    send(AR_MSG_OPEN_URL, data);
}

void ARBaseApplication::call(const std::string& number) {
    MapData data;
    data.put_string("number", number);
    send(AR_MSG_PLACE_CALL, data);
}

void ARBaseApplication::vibrate(int type, int interval, const std::string& pattern) {
    MapData data;
    data.put_int("type", type);
    data.put_int("interval", interval);
    data.put_string("pattern", pattern);
    send(AR_MSG_VIBRATE, data);
}

void ARBaseApplication::open_imu_service(int type, int init_pos) {
    MapData data;
    data.put_int("type", type);
    data.put_int("init_pos", init_pos);
    send(AR_MSG_OPEN_IMU_SERVICE, data);
}

// Closing needs no parameters, so an empty MapData is sent.
void ARBaseApplication::close_imu_service() { send(AR_MSG_CLOSE_IMU_SERVICE, MapData()); }

// The version comes from the engine constants, not from the case or platform context.
std::string ARBaseApplication::get_engine_version() const { return Constants::version; }

}  // namespace ae
