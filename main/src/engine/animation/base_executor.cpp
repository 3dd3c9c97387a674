#include "engine/animation/base_executor.h"

#include "engine/base/utils/timer.h"
#include "engine/base/utils/timer_manager.h"
#include "engine/log/log.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

BaseExecutor::BaseExecutor()
    : _stopwatch(TimerManager::get_instance()->add_timer(0, nullptr)), _stopwatch_id(_stopwatch->get_id()) {}

// A timer without a callback never finishes by itself: stopping it lets the manager drop it.
BaseExecutor::~BaseExecutor() { TimerManager::get_instance()->stop_timer(_stopwatch_id); }

void BaseExecutor::prepare() {
    if (_state == k_ready) _state = k_prepared;
}

void BaseExecutor::start() {
    if (_state == k_ready || _state == k_prepared) _state = k_waiting;
}

void BaseExecutor::tick(uint32_t id) {
    if (_state != k_waiting) return;
    _stopwatch->start();
    if (uint64_t(_stopwatch->get_elapsed_ms()) >= _action_info.start_delay) run(id);
}

void BaseExecutor::run(uint32_t id) { _state = k_running; }

void BaseExecutor::finish(uint32_t id) {
    _result = k_result_finished;
    _state = k_finished;
}

void BaseExecutor::stop(uint32_t id) {
    _result = k_result_stopped;
    _state = k_stopped;
}

// Every kind ignores a resume while the action is paused by its id, so the base does it for all.
void BaseExecutor::resume(uint32_t id) {
    if (!_user_paused && _state == k_paused) _state = k_running;
}

void BaseExecutor::pause(uint32_t id) {
    if (_state == k_running) _state = k_paused;
}

Entity* BaseExecutor::find_entity() const {
    Scene* scene = world_current_scene();
    return scene ? scene->find_entity_by_name(_action_info.node_name) : nullptr;
}

void BaseExecutor::notify_completion(uint32_t id, int32_t result) {
    if (_callback && find_entity()) _callback(id, InsRunResult(result));
}

void BaseExecutor::adopt(std::unique_ptr<ExecutorParam> param, ActionInfo& info) {
    info.id = param->id;
    _action_info = info;
    _param = std::move(param);
}

uint32_t BaseExecutor::join_queue() {
    const uint32_t id = _action_info.id;
    if (id == 0) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "action id 0 is not accepted (node %s)", _action_info.node_name.c_str());
        return 0;
    }
    Entity* entity = find_entity();
    if (!entity) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "no node named %s for action %u", _action_info.node_name.c_str(), id);
        return 0;
    }
    // The insert may run this executor's whole life (cancelled at once): touch no member after it.
    if (!entity->get_executors().insert(id, this)) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "action %u is already queued on %s", id, _action_info.node_name.c_str());
        return 0;
    }
    return id;
}

uint32_t launch_executor(std::unique_ptr<BaseExecutor> executor, std::unique_ptr<ExecutorParam> param) {
    if (!executor) return 0;
    const uint32_t id = executor->setup(std::move(param));
    if (id) executor.release();
    return id;
}

}  // namespace ae
