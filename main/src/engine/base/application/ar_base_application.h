// The application as the controller drives it: loading results, the script handlers a case
// registers, its scenes and cameras, background music, input, and the requests it forwards to the
// platform. Everything that is 3D goes through the callback records, whose bodies the 3D side
// fills when the application is constructed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/application/application.h"
#include "engine/base/application/application_callbacks.h"
#include "engine/base/application/ar_application_context.h"

// The script executor lives outside the engine namespace.
class LuaExecutor;

namespace ae {

class ARScene;
class GestureEvent;
class LuaHandler;
class MapData;
class TouchEvent;

class ARBaseApplication : public Application {
public:
    ARBaseApplication();
    // Deletes the scenes of the scene list and ends the engine timers unless the application did
    // so when it left the engine.
    ~ARBaseApplication() override;

    // Ends every engine timer of the process, delayed script calls of other applications included;
    // only the first call does. The controller calls it when the application leaves the engine,
    // which may be some time before the application is deleted: the timers scheduled in between
    // belong to whatever replaced it.
    void end_engine_timers();

    // While paused, clears the bound framebuffer and the engine stage's one, so that a stale
    // 3D frame is not shown under the camera.
    void update(std::function<void()> before = {}, std::function<void()> during = {},
                std::function<void()> after = {}) override;
    // The music and the camera transition are paused whatever the run state; a forced pause
    // holds until a forced resume.
    void pause(bool force = false) override;
    void resume(bool force = false) override;
    // Cancels the pending delayed script calls, then runs the case again from its start point.
    void reset() override;
    void interrupt() override;

    virtual void on_case_loading_complete(bool succeeded);
    virtual void on_templete_loading_complete(bool succeeded);
    virtual void on_scene_activated(ARScene* scene);
    virtual void resume_unless_forced();
    virtual void pause_without_force();

    const std::string& get_name() const { return _name; }
    void set_name(const std::string& name) { _name = name; }
    const ARApplicationContext& get_application_context() const { return _context; }
    void set_application_context(const ARApplicationContext& context) { _context = context; }
    // The message handler and executor of the script VM the application was created in; not owned.
    LuaHandler* get_lua_handler() const { return _lua_handler; }
    // Binding to another VM, or to none when the VM is deleted, forgets every handler the
    // application holds: their numbers name functions of the old VM only, and a new VM numbers
    // its own functions from 1 again.
    void set_lua_handler(LuaHandler* handler);
    ::LuaExecutor* get_lua_executor() const { return _lua_executor; }
    void set_lua_executor(::LuaExecutor* executor) { _lua_executor = executor; }

    // A handle number of the message handler; -1 for none.
    void set_on_loading_finish_handler(int handle);
    // Kept script function numbers; 0 for none.
    void set_script_loading_finish_handler(int number);
    void set_algo_data_handler(int number);
    void set_capture_data_handler(int number);
    // Run on the thread that delivers the data.
    void call_algo_data_handler(MapData* data);
    void call_capture_data_handler(MapData* data);

    // Script scenes of the world scenes; null when there is none or nothing maps them.
    ARScene* get_current_scene();
    ARScene* get_scene_by_name(const std::string& name);
    std::string get_current_scene_name() const { return current_scene_name(); }
    void active_scene_by_name(const std::string& name);
    void switch_to_scene_with_name(const std::string& name);
    void relocate_current_scene();
    void destroy_scene_by_name(const std::string& name);
    void add_scene_from_json(const std::string& description, const std::string& name,
                             const std::string& config = "common_config.json");
    // The scene list owns the script scenes the add-scene callback makes.
    void append_scene(ARScene* scene) { _scenes.push_back(scene); }
    const std::vector<ARScene*>& get_scenes() const { return _scenes; }

    // Eye, centre and up as texts of three comma-separated numbers; nothing when one is empty.
    void set_active_scene_camera_look_at(const std::string& eye, const std::string& center, const std::string& up,
                                         bool animated);
    void set_camera_look_at(const std::string& eye, const std::string& center, const std::string& up,
                            bool animated) {
        set_active_scene_camera_look_at(eye, center, up, animated);
    }
    void reset_active_scene_camera_look_at(bool animated);
    void switch_camera_by_name(const std::string& name, bool animated);
    void set_gl_cull_face(bool enabled);

    // The delay is cut toward zero to whole milliseconds.
    void play_bg_music(const std::string& path, int repeat_count, float delay);
    void pause_bg_music();
    void resume_bg_music();
    void stop_bg_music();

    void handle_touch_event(const TouchEvent* event);
    void handle_gesture_event(const GestureEvent* event);

    // Requests to the platform; the values are passed on unchecked.
    void switch_app_type(const std::string& app_type);
    void mirror_driven_data(bool mirrored);
    void reset_imu_location(int with_interaction);
    void open_url(const std::string& url, int type);
    void call(const std::string& number);
    void vibrate(int type, int interval, const std::string& pattern);
    void open_imu_service(int type, int init_pos);
    void close_imu_service();

    std::string get_platform_name() const { return _context.platform_name; }
    std::string get_engine_version() const;

    SceneCallbacks& scene_callbacks() { return _scene_callbacks; }
    MusicCallbacks& music_callbacks() { return _music_callbacks; }
    InputCallbacks& input_callbacks() { return _input_callbacks; }

protected:
    virtual void reset_script_handlers();
    void register_scene_callbacks();
    void register_input_callbacks();
    void register_music_callbacks();

    ARScene* to_ar_scene(Scene* scene) const;

private:
    void _run_loading_finish_handlers();
    // An absent key is stored with 0.
    int _script_handler(const std::string& key);
    void _call_data_handler(const std::string& key, MapData* data);

    std::string _name = "udefined";
    ARApplicationContext _context;
    std::vector<ARScene*> _scenes;
    std::map<int, int> _loading_finish_handlers;
    std::map<std::string, int> _script_handlers;
    bool _force_paused = false;
    bool _engine_timers_ended = false;
    LuaHandler* _lua_handler = nullptr;
    ::LuaExecutor* _lua_executor = nullptr;
    MusicCallbacks _music_callbacks;
    InputCallbacks _input_callbacks;
    SceneCallbacks _scene_callbacks;
};

}  // namespace ae
