// The process-wide owner of the running content: the platform's start parameters, the
// applications scripts register by name (the current one and, while a template is loaded, the
// template one), the case and template script VMs, the environment maps scripts and platform
// share, the case id counter, the interrupt flag that stops per-frame work while content is
// swapped, and the engine callbacks through which it makes, drives and tears down the 3D engine.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/application/ar_application_context.h"
#include "engine/base/bridge/map_data.h"
#include "engine/base/utils/singleton.h"

struct lua_State;

namespace ae {

class AREngine;
class ARApplication;
class ARBaseApplication;
class ARPreferenceInterface;
class ARScriptVM;
class GestureEvent;
class LuaHandler;
class TouchEvent;

class ARApplicationController : public Singleton<ARApplicationController> {
public:
    // A controller that a script makes for itself: it owns its applications and VMs like the
    // shared one, but the engine never reaches it, so it installs none of the process-wide
    // lookups and leaves them to the shared controller.
    explicit ARApplicationController(lua_State* maker);
    static ARApplicationController* shared_instance() { return get_instance(); }
    // The controller while it is alive, never making one: for lookups from bridge dispatch,
    // timers, frames and destructors, where making one (or waiting on the singleton mutex that a
    // running destruction holds) would be wrong.
    static ARApplicationController* peek_instance();
    // Deletes the applications, tears the 3D engine down on the render thread, deletes both
    // script VMs and then tells the platform (message 7).
    ~ARApplicationController() override;

    // Render thread. Always true.
    bool start_main_applicaiton_from_context(ARApplicationContext context);

    // IO thread. True when the entry script ran and registered an application.
    bool load_assets_with_path(const std::string& path);
    bool load_templete_with_path(const std::string& path);
    // Render thread: stops the case's application, drops the case VM and deletes the applications
    // that have left the engine.
    void interrupt_and_release();
    // IO thread.
    void unload_current_asset();
    void unload_templete_asset();

    void interrupt();
    bool is_interrupted() const { return _interrupted.load(); }
    // Render thread, once per frame: deletes the applications that have left the engine since,
    // then runs the engine frame while the current application runs.
    void update();
    void clear_screen();
    void pause_current_application();
    void resume_current_application();

    ARApplication* get_current_ar_application() const { return _current_application.load(); }
    ARApplication* get_templete_ar_application() const { return _templete_application.load(); }
    ARBaseApplication* get_current_application() const;
    ARApplication* add_application_with_name(const std::string& name);
    // The type is not used: every application is made the same way. An application registered
    // before under the name leaves the engine.
    ARApplication* add_application_with_type(int type, const std::string& name);
    void release_applications();

    LuaHandler* get_lua_handler() const;
    ARScriptVM* get_case_vm() const { return _case_vm; }
    ARScriptVM* get_templete_vm() const { return _templete_vm; }
    void require(const std::string& name);
    void templete_require(const std::string& name);
    void run_lua_string(const std::string& source);
    void set_native_message_handler(int function_id);
    void send_message_to_native(const MapData& data);
    bool run_templete_file_in_environment(const std::string& file_path, const std::string& env);

    void on_touch_event(const TouchEvent* event);
    void on_gesture_event(const GestureEvent* event);
    void dispatch_algo_data(MapData& data);
    void dispatch_capture_data(MapData& data);

    // Fills the six engine callbacks, replacing what was there.
    void register_engine_callback();
    AREngine* get_engine() const { return _engine; }

    ARApplicationContext& get_application_context() { return _context; }
    ARPreferenceInterface* get_preference() const { return _preference; }
    // Takes ownership when none is installed; otherwise deletes the one given.
    void set_preference(ARPreferenceInterface* preference);
    int get_case_id_counter() const { return _case_id_counter; }

    // Shared with scripts and the platform; handed out by pointer and not guarded.
    MapData environment;
    MapData native_data_pipe;

    // The engine callbacks, in this order: factory, flush, reset, init, teardown, frame.
    struct EngineCallbacks {
        std::function<AREngine*()> factory;
        std::function<void()> flush;
        std::function<void()> reset;
        std::function<void(const std::string&, const std::string&, const std::string&)> init;
        std::function<void()> teardown;
        std::function<void()> frame;
    };
    EngineCallbacks& engine_callbacks() { return _engine_callbacks; }

private:
    friend class Singleton<ARApplicationController>;
    ARApplicationController();

    bool _load(const std::string& path, bool templete);
    void _advance_case_id();
    void _remove_application(ARApplication* application);
    void _retire_application(ARApplication* application);
    void _delete_retired();
    std::vector<ARApplication*> _applications_in_name_order() const;
    void _forget_in_scripts(void* object, const char* type, const ARScriptVM* except = nullptr);
    void _replace_vm(ARScriptVM*& slot);
    void _delete_vm(ARScriptVM*& slot);

    // Set on the IO thread by a loading case's scripts and read on the render thread by frames,
    // pause, resume and interrupt. An application that leaves the engine is not deleted where it
    // leaves but kept in _retired until the render thread deletes it between its own uses.
    std::atomic<ARApplication*> _current_application{nullptr};
    std::atomic<ARApplication*> _templete_application{nullptr};
    ARPreferenceInterface* _preference = nullptr;
    ARApplicationContext _context;
    ARScriptVM* _case_vm = nullptr;
    ARScriptVM* _templete_vm = nullptr;
    // Guards the name map and the retired list.
    mutable std::mutex _applications_mutex;
    std::map<std::string, ARApplication*> _applications;
    std::vector<ARApplication*> _retired;
    int _case_id_counter = 0;
    int _delayed_call_handler = -1;
    std::atomic<bool> _interrupted{false};
    std::atomic<bool> _templete{false};
    EngineCallbacks _engine_callbacks;
    AREngine* _engine = nullptr;
};

}  // namespace ae
