// Swapping content in and out: case and template loads on the IO thread with their completion on
// the render thread, and the unloads.
#include <cstdint>

#include "engine/base/application/ar_application.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/bridge/ar_bridge.h"
#include "engine/base/bridge/ar_bridge_message_id.h"
#include "engine/base/info/device_environment.h"
#include "engine/base/luavm/ar_script_vm.h"
#include "engine/base/luavm/lua_executor.h"
#include "engine/base/luavm/script_files.h"
#include "engine/base/utils/file_utils.h"
#include "engine/base/utils/clock.h"
#include "engine/context/context.h"
#include "engine/log/constants.h"
#include "engine/log/log.h"
#include "engine/rendering/resource-manager/resource_manager.h"

namespace ae {

namespace {

constexpr int k_case_id_modulus = 10000;

void send_load_failure(int type, int case_id) {
    MapData result;
    result.put_int("case_id", case_id);
    result.put_int("succeeded", 0);
    result.put_int("show_immediately", 0);
    ArBridge::get_instance()->send_message(type, result);
}

void send_case_id(int type, int case_id) {
    MapData message;
    message.put_int("case_id", case_id);
    ArBridge::get_instance()->send_message(type, message);
}

}  // namespace

void ARApplicationController::_advance_case_id() { _case_id_counter = (_case_id_counter + 1) % k_case_id_modulus; }

void ARApplicationController::_delete_vm(ARScriptVM*& slot) {
    if (!slot) return;
    // Applications of an earlier case may outlive its VM when the platform loads without
    // unloading first, and retired ones live until the render thread deletes them; they must not
    // keep calling into a closed state.
    {
        std::lock_guard<std::mutex> lock(_applications_mutex);
        std::vector<ARApplication*> applications = _retired;
        for (auto& entry : _applications) applications.push_back(entry.second);
        for (ARApplication* application : applications) {
            if (application->get_lua_handler() == slot->get_lua_handler()) {
                application->set_lua_handler(nullptr);
                application->set_lua_executor(nullptr);
            }
        }
    }
    _forget_in_scripts(slot, "ae::ARScriptVM", slot);
    _forget_in_scripts(slot->get_lua_handler(), "ae::LuaHandler", slot);
    delete slot;
    slot = nullptr;
}

void ARApplicationController::_replace_vm(ARScriptVM*& slot) {
    _delete_vm(slot);
    slot = new ARScriptVM();
}

bool ARApplicationController::load_assets_with_path(const std::string& path) { return _load(path, false); }

bool ARApplicationController::load_templete_with_path(const std::string& path) { return _load(path, true); }

bool ARApplicationController::_load(const std::string& path, bool templete) {
    _interrupted.store(true);
    _templete.store(templete);
    ARScriptVM*& vm = templete ? _templete_vm : _case_vm;
    _replace_vm(vm);
    // The scripts of a case (or template) load Lua files from its own folder and nowhere else.
    vm->get_lua_executor()->set_script_folder(path);
    collect_device_info(environment);
    _advance_case_id();
    _context.case_id = _case_id_counter;
    _context.resource_path = path;
    ResourceManager* resources = ResourceManager::get_instance();
    resources->set_base_path(path);
    if (templete) resources->set_template_path(resources->get_base_path());

    const std::string entry = path + "/" + Constants::default_lua_file;
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine do_file start\n");
    const uint32_t started = current_time_ms();
    // A downloaded folder may hold a link in place of its entry script; a missing entry is left to
    // the run, which reports it.
    std::string inside;
    const bool entry_leads_out = file_exists(entry) && !resolve_inside_folder(path, Constants::default_lua_file, inside);
    bool result = !entry_leads_out && vm->get_lua_executor()->do_file(entry);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine do_file end\n");

    const int failure_type = templete ? AR_MSG_TEMPLETE_LOADED : AR_MSG_CASE_LOADED;
    auto report_failure = [&] {
        send_load_failure(failure_type, _context.case_id);
        if (templete) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
                   "loading templete failed, please check the resource package and lua script\n");
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT,
                   "loading case failed, please check the resource package and lua script\n");
        }
    };
    if (!result) {
        report_failure();
        return false;
    }
    Context::get_instance()->run_sync([&] {
        _delete_retired();
        if (_engine_callbacks.flush) _engine_callbacks.flush();
        ARApplication* application = templete ? _templete_application.load() : _current_application.load();
        if (!application) {
            result = false;
            report_failure();
            return;
        }
        if (templete) {
            application->on_templete_loading_complete(true);
        } else {
            application->on_case_loading_complete(true);
        }
        _interrupted.store(false);
        const unsigned elapsed = current_time_ms() - started;
        if (templete) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine on_templete_loading_complete : %u \n", elapsed);
        } else {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine on_case_loading_complete : %u \n", elapsed);
        }
    });
    return result;
}

void ARApplicationController::interrupt_and_release() {
    _interrupted.store(true);
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "LMVEngine interrupt\n");
    if (ARApplication* application = _current_application.load()) {
        application->interrupt();
        application->clear_screen();
        application->stop();
    }
    _delete_vm(_case_vm);
    _delete_retired();
}

// By the object, not by its name: a script may have renamed it since it was recorded, and the
// entry under its new name may be another application.
void ARApplicationController::_remove_application(ARApplication* application) {
    {
        std::lock_guard<std::mutex> lock(_applications_mutex);
        auto it = _applications.begin();
        while (it != _applications.end() && it->second != application) ++it;
        if (it == _applications.end()) return;
        _applications.erase(it);
    }
    _retire_application(application);
}

void ARApplicationController::unload_current_asset() {
    if (ARApplication* application = _current_application.load()) {
        if (application == _templete_application.load()) _templete_application = nullptr;
        _current_application = nullptr;
        _remove_application(application);
    }
    if (_engine_callbacks.reset) _engine_callbacks.reset();
    _delete_vm(_case_vm);
    _advance_case_id();
    // 9 reports the unload of a case, whatever the constant's name suggests.
    send_case_id(AR_MSG_TEMPLETE_UNLOADED, _case_id_counter);
}

void ARApplicationController::unload_templete_asset() {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "unload_current_asset\n");
    if (_engine_callbacks.reset) _engine_callbacks.reset();
    if (ARApplication* application = _templete_application.load()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "remove__templete_applicaiton_with_name\n");
        _current_application = nullptr;
        _templete_application = nullptr;
        _remove_application(application);
    }
    _delete_vm(_templete_vm);
    _advance_case_id();
    send_case_id(AR_MSG_CASE_UNLOADED, _case_id_counter);
}

}  // namespace ae
