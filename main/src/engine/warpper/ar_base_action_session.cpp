/*
 * Shared behaviour of action sessions: a nonzero id, the handover of the adopted executor and
 * record to the host's queue on the first play, and afterwards a lookup of the executor by that id
 * through a weak pointer to the host entity. Play, pause, stop and reset act on the session's own
 * executor, then on each child in the order the children were added. An end goes through
 * notify_end, which runs the script handlers once, leaves the parent and invalidates the session.
 * A parent whose last child leaves reports its own end through its end callback.
 */
#include "engine/warpper/ar_base_action_session.h"

#include <algorithm>

#include "engine/animation/executor_param.h"
#include "engine/base/application/ar_application_controller.h"
#include "engine/base/luavm/lua_handler.h"
#include "engine/base/utils/fnv_hash.h"
#include "engine/base/utils/timer.h"
#include "engine/log/log.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"
#include "engine/warpper/live_wrappers.h"

namespace ae {

namespace {

// The shared id source starts at 0, which stands for "no session" everywhere: never hand it out.
uint32_t draw_session_id() {
    int id = Timer::next_id();
    while (id == 0) id = Timer::next_id();
    return uint32_t(id);
}

int strategy_code(std::map<std::string, int>& table, const std::string& name) {
    // emplace inserts the name with code 0 only when it is absent and otherwise returns the
    // existing entry, so known names keep their codes and an unknown one adds an entry reading 0.
    return table.emplace(name, 0).first->second;
}

}  // namespace

const char* action_result_text(int result) {
    if (result == 0) return "finished";
    if (result == 2) return "failed";
    return "canceled";
}

ARBaseActionSession::ARBaseActionSession()
    : _forward_strategies{{"wait_forward", 0},       {"cancel_forward", 1},       {"cancel_all_forward", 2},
                          {"cancel_self", 3},        {"wait_all_forward", 4},     {"force_cancel_forward", 5},
                          {"blend_forward", 6}},
      _backward_strategies{{"can_be_canceled", 0}, {"cannot_be_canceled", 1}, {"cancel_backward", 2}} {
    ARBaseActionSession::declare_properties();
}

// Erases itself from the parent's list directly, not through remove_child_session, so deleting a
// group's last child never fires the group's end callback.
ARBaseActionSession::~ARBaseActionSession() {
    leave_live_wrapper(this);
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end()) siblings.erase(it);
    }
    for (ARBaseActionSession* child : _children) child->_parent = nullptr;
}

void ARBaseActionSession::on_set_property(const std::string&, const std::string&, const std::string&, const void*) {}

void ARBaseActionSession::on_get_property(const std::string& key, const std::string&, const std::string&, void* out) {
    // out must point to the type the key was declared with; unknown keys leave it untouched.
    switch (fnv1a_64(key)) {
        case fnv1a_64("session_id"):
            *static_cast<int*>(out) = int(_session_id);
            break;
        case fnv1a_64("host_name"):
            *static_cast<std::string*>(out) = _host_name;
            break;
        case fnv1a_64("invalidated"):
            *static_cast<bool*>(out) = _invalidated;
            break;
        default:
            break;
    }
}

void ARBaseActionSession::declare_properties() {
    declare_property("session_id", typeid(int));
    declare_property("host_name", typeid(std::string));
    declare_property("invalidated", typeid(bool));
}

void ARBaseActionSession::adopt_executor(std::unique_ptr<BaseExecutor> executor, std::unique_ptr<ExecutorParam> param) {
    _owned_executor = std::move(executor);
    _param = std::move(param);
}

BaseExecutor* ARBaseActionSession::executor() const {
    if (_owned_executor) return _owned_executor.get();
    // After the handover, the executor is looked up by id on each call. The result is null once
    // the session is invalidated, when the host entity is gone or was never found, or when its
    // queue no longer holds that id.
    if (!_handed_over || _invalidated || _session_id == 0) return nullptr;
    std::shared_ptr<Entity> host = _host.lock();
    return host ? host->get_executor(_session_id) : nullptr;
}

const ExecutorParam* ARBaseActionSession::get_executor_param() const {
    if (_param) return _param.get();
    BaseExecutor* running = executor();
    return running ? running->get_param() : nullptr;
}

void ARBaseActionSession::play() {
    if (_invalidated) return;
    // A group without an executor keeps this drawn id; a session with an executor replaces it with
    // the id that setup returns.
    if (_session_id == 0) _session_id = draw_session_id();
    if (_owned_executor && _param && !_started) {
        // Stored first: the queue may report this executor's end while it takes it.
        _param->id = _session_id;
        const uint32_t id = _owned_executor->setup(std::move(_param));
        _started = true;
        // A returned 0 means no handover: the executor stays owned here and the session id becomes
        // 0, so no end report can find it.
        if (id != 0) {
            // The queue owns it now and may already have deleted it.
            (void)_owned_executor.release();
            _handed_over = true;
            Scene* scene = world_current_scene();
            // If the current scene has no entity of the host name, later executor() lookups return
            // null.
            if (Entity* host = scene ? scene->find_entity_by_name(_host_name) : nullptr) _host = host->get_weak_ptr();
        }
        _session_id = id;
    } else if (has_executor() && (_paused || _started)) {
        if (BaseExecutor* running = executor()) {
            running->set_user_paused(false);
            running->resume(_session_id);
        }
        _paused = false;
    }
    // A child that ends at once leaves this list: walk a copy.
    const std::vector<ARBaseActionSession*> children = _children;
    for (ARBaseActionSession* child : children) child->play();
    // Set even when nothing was handed over, so a group can later be paused, stopped or reset for
    // its children's sake.
    _started = true;
    _paused = false;
}

void ARBaseActionSession::pause() {
    if (_invalidated || !_started || _paused) return;
    // With id 0 only the children are paused; the flag is set anyway.
    if (BaseExecutor* running = _session_id ? executor() : nullptr) {
        running->set_user_paused(true);
        running->pause(_session_id);
    }
    const std::vector<ARBaseActionSession*> children = _children;
    for (ARBaseActionSession* child : children) child->pause();
    _paused = true;
}

void ARBaseActionSession::stop() {
    if (_invalidated || !_started) return;
    if (BaseExecutor* running = _session_id ? executor() : nullptr) running->finish(_session_id);
    const std::vector<ARBaseActionSession*> children = _children;
    for (ARBaseActionSession* child : children) child->stop();
}

void ARBaseActionSession::reset() {
    if (_invalidated || !_started) return;
    if (BaseExecutor* running = _session_id ? executor() : nullptr) running->reset(_session_id);
    const std::vector<ARBaseActionSession*> children = _children;
    for (ARBaseActionSession* child : children) child->reset();
}

void ARBaseActionSession::jump(unsigned int frame) {
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "ARBaseActionSession::jump %d\n", int(frame));
}

void ARBaseActionSession::add_child_session(ARBaseActionSession* child) {
    // Null and self are ignored; repeated children are not checked for.
    if (!child || child == this) return;
    _children.push_back(child);
    child->_parent = this;
}

void ARBaseActionSession::remove_child_session(ARBaseActionSession* child) {
    if (_children.empty()) return;
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) _children.erase(it);
    // Only the removal that empties the list reports, with result 0 (finished) and the raw id; a
    // removal from an already empty list returns earlier. A zero id finds no session in the
    // registry.
    if (_children.empty() && _end_callback && !_invalidated) _end_callback(_session_id, InsRunResult(0));
}

void ARBaseActionSession::call_handlers(InsRunResult result) {
    const int id = int(_session_id);
    if (_state_handler != -1) {
        if (LuaHandler* handler = ARApplicationController::get_instance()->get_lua_handler()) {
            handler->invoke_lua_callback(_state_handler, "is", id, action_result_text(int(result)));
        }
    }
    if (_completion_handler != -1) {
        if (LuaHandler* handler = ARApplicationController::get_instance()->get_lua_handler()) {
            handler->invoke_handle_with_format(_completion_handler, "%i%i", int(result), id);
        }
    }
}

void ARBaseActionSession::notify_end(InsRunResult result) {
    if (_invalidated) return;
    // Handlers run first; leaving the parent may end the parent within this call, before this
    // session is invalidated.
    call_handlers(result);
    if (_parent) _parent->remove_child_session(this);
    invalidate();
}

void ARBaseActionSession::invalidate() {
    // Clearing the handler ids keeps them from running again.
    _state_handler = -1;
    _completion_handler = -1;
    _invalidated = true;
}

int ARBaseActionSession::forward_strategy(const std::string& name) { return strategy_code(_forward_strategies, name); }

int ARBaseActionSession::backward_strategy(const std::string& name) { return strategy_code(_backward_strategies, name); }

}  // namespace ae
