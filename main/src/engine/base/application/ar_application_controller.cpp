/*
 * Owns the applications that scripts register by name, in a map guarded by a mutex, and keeps the
 * current and template applications in atomics so the render thread can read them while the IO
 * thread loads. A displaced or released application is forgotten by every script VM first; the
 * shared controller then queues it in a retired list that _delete_retired empties, and update and
 * the destructor call _delete_retired, while a script's own controller deletes it at once. A
 * file-scope atomic lets other code find the shared controller without making one, and the
 * lookups, bridge predicate and algo-data consumer installed by the private constructor all go
 * through it. The destructor releases the applications, tears the engine down on the render
 * thread, clears the live pointer, and only then deletes the VMs and tells the platform.
 */
#include "engine/base/application/ar_application_controller.h"

#include <fstream>

#include "engine/base/application/application_host.h"
#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_engine.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/bridge/ar_preference_interface.h"
#include "engine/base/data/algo_data_cache.h"
#include "engine/base/grade/ar_engine_configs.h"
#include "engine/base/info/device_info.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/luavm/lua_utils.h"
#include "engine/base/luavm/script_host.h"
#include "engine/context/context_dispatcher.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/warpper/ar_scene.h"

namespace ae {

namespace {

// Only the private constructor stores here, so a controller made through the lua_State constructor
// never becomes the live one; the release store pairs with these acquire loads so another thread
// sees a fully built controller.
std::atomic<ARApplicationController*> s_live{nullptr};

// Never creates a controller, unlike shared_instance; null before construction and after the
// destructor clears it.
ARApplicationController* live() { return s_live.load(std::memory_order_acquire); }

// Null when no controller is live or it has no current application.
ARApplication* live_current_application() {
    ARApplicationController* controller = live();
    return controller ? controller->get_current_ar_application() : nullptr;
}

// False when no controller is live, so the bridge treats a missing controller as not interrupted.
bool live_interrupted() {
    ARApplicationController* controller = live();
    return controller && controller->is_interrupted();
}

// The application objects ask for the current application and make the default one through this
// host; it is installed when the library loads, before any application can exist.
const bool s_application_host_installed = [] {
    // Only the factory entry goes through shared_instance and so may create the controller; the
    // current-application lookup only peeks.
    set_application_host({&live_current_application, [](const std::string& name) {
                              return ARApplicationController::shared_instance()->add_application_with_name(name);
                          }});
    return true;
}();

}  // namespace

ARApplicationController* ARApplicationController::peek_instance() { return live(); }

// Makes the template VM and keeps the delayed-call handler id so the destructor can remove it; the
// case VM stays null until a case load creates it.
ARApplicationController::ARApplicationController(lua_State*) {
    _templete_vm = new ARScriptVM();
    _delayed_call_handler = LuaUtils::register_delayed_call_message_handler();
}

// The controller is published as live before the lookups are installed, because each lambda below
// reads live() at call time and returns null once the destructor clears it.
ARApplicationController::ARApplicationController() : ARApplicationController(static_cast<lua_State*>(nullptr)) {
    s_live.store(this, std::memory_order_release);
    set_script_host({[] {
                         ARApplicationController* controller = live();
                         return controller ? controller->get_case_vm() : nullptr;
                     },
                     [] {
                         ARApplicationController* controller = live();
                         return controller ? controller->get_preference() : nullptr;
                     }});
    ArBridge::get_instance()->set_interrupted_predicate(&live_interrupted);
    AlgoDataConsumer consumer;
    // Algo data is consumed only when a current application exists, is not interrupted and already
    // has a scene.
    consumer.ready = [] {
        ARApplication* application = live_current_application();
        return application && !application->is_interrupted() && application->get_current_scene() != nullptr;
    };
    consumer.dispatch_algo_data = [](MapData& data) {
        if (ARApplicationController* controller = live()) controller->dispatch_algo_data(data);
    };
    consumer.prepare_face_data_handler = [] {
        ARApplication* application = live_current_application();
        if (application && !application->is_interrupted()) application->get_face_data_handler();
    };
    AlgoDataCache::get_instance()->set_consumer(std::move(consumer));
}

ARApplicationController::~ARApplicationController() {
    // The delayed-call handler goes first, so no delayed script call can arrive while the
    // applications and VMs are torn down.
    ArBridge::get_instance()->remove_msg_handler(_delayed_call_handler);
    // For the shared controller this only queues every application in _retired; the deletion below
    // happens on the render thread while an engine exists.
    release_applications();
    if (_engine) {
        ContextDispatcher::get_instance()->run_sync(
            [this] {
                _delete_retired();
                if (_engine_callbacks.teardown) _engine_callbacks.teardown();
            },
            CONTEXT_RENDER);
    }
    // Without an engine no frame can be using them.
    _delete_retired();
    // The lookups go dark before the VMs close, so that nothing reached from a closing state finds
    // a half-destroyed controller. A script's own controller never was the live one.
    ARApplicationController* self = this;
    // Clears the live pointer only if it still points at this controller, so destroying a script's
    // own controller leaves the shared one reachable.
    s_live.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    delete _templete_vm;
    _templete_vm = nullptr;
    delete _case_vm;
    _case_vm = nullptr;
    // The preference is owned here, because set_preference takes ownership of the first one it
    // receives.
    delete _preference;
    ArBridge::get_instance()->send_message(AR_MSG_CONTROLLER_DESTROYED, MapData());
}

bool ARApplicationController::start_main_applicaiton_from_context(ARApplicationContext context) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "AR Engine Verison: %s\n", Constants::version.c_str());
    // Callbacks are filled before the factory and init below read them, and the context is stored
    // before the render-thread lambda reads _context.
    register_engine_callback();
    _context = std::move(context);
    Application::store_screen_size(_context.window_width, _context.window_height);
    set_engine_preview_size(_context.preview_width, _context.preview_height);
    ResourceManager::get_instance()->set_platform(_context.platform_name);
    // A second start replaces the engine instead of leaking the first one.
    if (_engine && _engine_callbacks.teardown) _engine_callbacks.teardown();
    if (_engine_callbacks.factory) _engine = _engine_callbacks.factory();
    // run_sync blocks until init has run on the render thread, so the started message below
    // follows a finished init.
    ContextDispatcher::get_instance()->run_sync(
        [this] {
            if (_engine_callbacks.init) {
                _engine_callbacks.init(_context.resource_path, _context.platform_name, _context.resource_path_extra);
            }
        },
        CONTEXT_RENDER);
    ArBridge::get_instance()->send_message(AR_MSG_ENGINE_STARTED, MapData());
    AREngineConfigs* configs = AREngineConfigs::get_instance();
    // Stores the device's total memory and graphics API version into the runtime engine configs.
    configs->set_config_float_runtime(2, get_total_memory());
    configs->set_config_string_runtime(3, get_graphics_api_version());
    return true;
}

void ARApplicationController::interrupt() {
    // The flag is raised before the application is interrupted, so a concurrent update already
    // skips the frame.
    _interrupted.store(true);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine interrupt\n");
    if (ARApplication* application = _current_application.load()) application->interrupt();
}

void ARApplicationController::update() {
    // Between frames the render thread holds no application.
    _delete_retired();
    if (_interrupted.load()) {
        print_log(LEVEL_WARN, MODULE_DEFAULT, "ARApplicationController::update() called without any 3d model rendering job");
        return;
    }
    ARApplication* application = _current_application.load();
    // The engine frame runs only with a current application in the running state and a frame
    // callback set.
    if (application && application->get_run_state() == APP_STATE_RUNNING && _engine_callbacks.frame) {
        _engine_callbacks.frame();
    }
}

void ARApplicationController::clear_screen() {
    if (ARApplication* application = _current_application.load()) application->clear_screen();
}

void ARApplicationController::pause_current_application() {
    if (ARApplication* application = _current_application.load()) application->pause_without_force();
}

void ARApplicationController::resume_current_application() {
    if (ARApplication* application = _current_application.load()) application->resume_unless_forced();
}

ARBaseApplication* ARApplicationController::get_current_application() const { return _current_application.load(); }

ARApplication* ARApplicationController::add_application_with_name(const std::string& name) {
    return add_application_with_type(0, name);
}

ARApplication* ARApplicationController::add_application_with_type(int, const std::string& name) {
    // An empty name is only logged; the application is still registered under the empty key.
    if (name.empty()) AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "empty application name\n");
    auto* application = new ARApplication();
    ARScriptVM* vm = _case_vm;
    // While a template loads, the new application becomes the template application and binds to
    // the template VM; otherwise it binds to the case VM, and gets null executor and handler when
    // there is none.
    if (_templete.load()) {
        _templete_application = application;
        vm = _templete_vm;
    }
    application->set_name(name);
    application->set_lua_executor(vm ? vm->get_lua_executor() : nullptr);
    application->set_lua_handler(vm ? vm->get_lua_handler() : nullptr);
    application->set_application_context(_context);
    application->set_screen_size(_context.window_width, _context.window_height);
    // A second registration under the same name displaces the first, which nothing could reach any
    // more: it leaves the engine rather than leaking.
    ARApplication* displaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(_applications_mutex);
        // emplace keeps the existing entry on a duplicate name, so the old pointer is taken out
        // and the slot is overwritten by hand.
        auto inserted = _applications.emplace(name, application);
        if (!inserted.second) {
            displaced = inserted.first->second;
            inserted.first->second = application;
        }
    }
    // The template pointer is cleared before retiring, so no reader is left holding the displaced
    // application.
    if (displaced && displaced == _templete_application.load()) _templete_application = nullptr;
    // Every newly added application becomes current, including a template one.
    _current_application = application;
    // Retiring happens outside the lock scope, because _retire_application locks the same
    // non-recursive mutex.
    if (displaced) _retire_application(displaced);
    return application;
}

void ARApplicationController::_forget_in_scripts(void* object, const char* type, const ARScriptVM* except) {
    // A script's own controller is used from the shared controller's VMs, so theirs count too.
    ARApplicationController* shared = live();
    // Visits this controller and, when different, the live one, each with its case and template
    // VM: for a script controller that is up to four VMs, minus the one passed as except.
    for (ARApplicationController* owner : {this, shared == this ? nullptr : shared}) {
        if (!owner) continue;
        for (ARScriptVM* vm : {owner->_case_vm, owner->_templete_vm}) {
            if (vm && vm != except) vm->forget_object(object, type);
        }
    }
}

// Scripts of either VM may still hold the application (the template's scripts can read the case's
// current one); they must not reach it once it is gone. The render thread may be inside it right
// now (a frame, a pause, an interrupt) when a load on the IO thread or a script in a frame's
// timer tick displaces it, so the shared controller leaves the deletion to the render thread's
// next frame, load completion or unload. A script's own controller is never seen there.
void ARApplicationController::_retire_application(ARApplication* application) {
    // Scripts forget the object and its engine timers end before it is queued, so nothing can
    // reach or fire on it while it waits for deletion.
    _forget_in_scripts(application, "ae::ARApplication");
    application->end_engine_timers();
    // Any controller that is not the live one deletes at once.
    if (live() != this) {
        delete application;
        return;
    }
    std::lock_guard<std::mutex> lock(_applications_mutex);
    _retired.push_back(application);
}

void ARApplicationController::_delete_retired() {
    std::vector<ARApplication*> retired;
    {
        std::lock_guard<std::mutex> lock(_applications_mutex);
        // The list is swapped out under the lock and deleted after it is released, so the mutex is
        // held only for the swap.
        retired.swap(_retired);
    }
    for (ARApplication* application : retired) delete application;
}

std::vector<ARApplication*> ARApplicationController::_applications_in_name_order() const {
    std::lock_guard<std::mutex> lock(_applications_mutex);
    std::vector<ARApplication*> applications;
    // Iterates in std::map key order, so dispatch reaches applications in ascending name order,
    // and callers loop over this copy while handlers register new applications.
    for (const auto& entry : _applications) applications.push_back(entry.second);
    return applications;
}

void ARApplicationController::release_applications() {
    // The atomics are cleared first so readers stop seeing the applications; the map is swapped
    // out under the lock and retired outside it, since retiring takes the same mutex.
    _current_application = nullptr;
    _templete_application = nullptr;
    std::map<std::string, ARApplication*> applications;
    {
        std::lock_guard<std::mutex> lock(_applications_mutex);
        applications.swap(_applications);
    }
    for (auto& entry : applications) _retire_application(entry.second);
}

LuaHandler* ARApplicationController::get_lua_handler() const {
    // Logs and returns null when no case VM exists.
    if (!_case_vm) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "lua_handler is nullptr!\n");
        return nullptr;
    }
    return _case_vm->get_lua_handler();
}

void ARApplicationController::require(const std::string& name) {
    if (_case_vm) _case_vm->require(name);
}

void ARApplicationController::templete_require(const std::string& name) {
    if (_templete_vm) _templete_vm->require(name);
}

void ARApplicationController::run_lua_string(const std::string& source) {
    // Runs in the template VM, not the case VM.
    if (_templete_vm) _templete_vm->get_lua_handler()->run_script_block(source);
}

void ARApplicationController::set_native_message_handler(int function_id) {
    // Without a current application or a case VM the callback id is dropped.
    if (_current_application.load() && _case_vm) _case_vm->get_lua_handler()->set_native_message_callback(function_id);
}

void ARApplicationController::send_message_to_native(const MapData& data) {
    ArBridge::get_instance()->send_message(AR_MSG_SCRIPT_TO_PLATFORM, data);
}

bool ARApplicationController::run_templete_file_in_environment(const std::string& file_path, const std::string& env) {
    if (!_case_vm) return false;
    // Prefixes the file with Lua that creates a global table named env whose missing keys fall
    // back to _G and makes it the chunk's environment via setfenv; for env "T" the prefix starts
    // "T = {}". An unreadable file yields only this prefix, which still runs and creates the
    // table.
    std::string script = env + " = {}\nsetmetatable(" + env + ", {__index = _G})\nsetfenv(1, " + env + ")\n";
    std::ifstream file(file_path);
    std::string line;
    while (std::getline(file, line)) script += line + "\n";
    return _case_vm->do_string(script);
}

// The handlers run scripts, which may register applications: they work on a copy of the map.
void ARApplicationController::on_touch_event(const TouchEvent* event) {
    ARApplication* current = _current_application.load();
    // The current application's own touch handling runs first; then every application's script
    // touch handler runs in name order, the current one included.
    if (current && _case_vm) current->handle_touch_event(event);
    for (ARApplication* application : _applications_in_name_order()) application->call_touch_handler(event);
}

void ARApplicationController::on_gesture_event(const GestureEvent* event) {
    ARApplication* current = _current_application.load();
    if (current && _case_vm) current->handle_gesture_event(event);
    for (ARApplication* application : _applications_in_name_order()) application->call_gesture_handler(event);
}

void ARApplicationController::dispatch_algo_data(MapData& data) {
    for (ARApplication* application : _applications_in_name_order()) {
        // Interrupted applications are skipped one by one; the rest get the same data in name
        // order.
        if (!application->is_interrupted()) application->call_algo_data_handler(&data);
    }
}

void ARApplicationController::dispatch_capture_data(MapData& data) {
    for (ARApplication* application : _applications_in_name_order()) {
        if (!application->is_interrupted()) application->call_capture_data_handler(&data);
    }
}

void ARApplicationController::set_preference(ARPreferenceInterface* preference) {
    if (!_preference) {
        _preference = preference;
    } else if (preference != _preference) {
        delete preference;
    }
}

}  // namespace ae
