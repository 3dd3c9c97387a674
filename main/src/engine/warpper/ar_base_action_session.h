// One timed action a script started on a node: an animation or a media playback. The session
// builds its executor and record (the subclass set-ups do), hands them to the host entity's action
// queue on the first `play` and from then on reaches the executor only by its id through that
// entity's queue, so a finished, cancelled or destroyed executor is simply absent. When the
// executor reports its end the session calls the script's handlers and is marked invalidated. A
// session may group child sessions (the sub-nodes of a model); such a group ends when its last
// child ends. Sessions are owned by the node's controllers; scripts only hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/base_executor.h"
#include "engine/base/utils/kvc.h"

namespace ae {

class Entity;
class ExecutorParam;

// The text a state handler receives for an end result: 0 "finished", 2 "failed", anything else
// "canceled".
const char* action_result_text(int result);

class ARBaseActionSession : public KVC {
public:
    using EndCallback = std::function<void(unsigned int id, InsRunResult result)>;

    // Unlinks the session from its parent and its children: they may belong to other controllers
    // and outlive it. Frees the executor and record while the queue has not taken them.
    ~ARBaseActionSession() override;
    ARBaseActionSession(const ARBaseActionSession&) = delete;
    ARBaseActionSession& operator=(const ARBaseActionSession&) = delete;

    void on_set_property(const std::string& key, const std::string& group, const std::string& name,
                         const void* value) override;
    void on_get_property(const std::string& key, const std::string& group, const std::string& name,
                         void* out) override;
    void declare_properties() override;

    // The first call hands the executor to the queue; later calls resume it.
    void play();
    void pause();
    // Asks the executor to finish; the end report that follows ends the session.
    void stop();
    void reset();
    // Only media sessions move to a frame; here it is logged.
    virtual void jump(unsigned int frame);

    // 0 once the session has ended (the property "session_id" keeps the id).
    unsigned int session_id() const { return _invalidated ? 0 : _session_id; }
    const std::string& host_name() const { return _host_name; }
    bool is_invalidated() const { return _invalidated; }
    bool is_started() const { return _started; }
    bool is_paused() const { return _paused; }
    // Lua function ids (-1 none); the completion handler is a script handle id.
    void set_state_handler(int function_id) { _state_handler = function_id; }
    void set_completion_handler(int handle) { _completion_handler = handle; }
    int get_state_handler() const { return _state_handler; }
    int get_completion_handler() const { return _completion_handler; }

    // Children are not owned; a child keeps a plain reference to its parent.
    void add_child_session(ARBaseActionSession* child);
    void remove_child_session(ARBaseActionSession* child);
    const std::vector<ARBaseActionSession*>& get_children() const { return _children; }
    ARBaseActionSession* get_parent() const { return _parent; }
    // The group's own end report, made when its last child ends.
    void set_end_callback(EndCallback callback) { _end_callback = std::move(callback); }

    // Calls the state handler ("is": id, text), then the completion handler ("%i%i": result, id),
    // leaves the parent, and invalidates the session. Nothing once invalidated.
    void notify_end(InsRunResult result);
    void invalidate();

    // The record the action runs with: the session's own before the first play, then the
    // executor's while the session can reach it; null after the end.
    const ExecutorParam* get_executor_param() const;

    // The conflict codes of strategy names; an unknown, empty name is entered with code 0.
    int forward_strategy(const std::string& name);
    int backward_strategy(const std::string& name);

protected:
    ARBaseActionSession();

    // For the set-ups: the executor and its record, owned here until the first play.
    void set_host_name(const std::string& name) { _host_name = name; }
    void adopt_executor(std::unique_ptr<BaseExecutor> executor, std::unique_ptr<ExecutorParam> param);
    bool has_executor() const { return _owned_executor != nullptr || _handed_over; }
    // The executor while the session can still reach it, else null.
    BaseExecutor* executor() const;

private:
    void call_handlers(InsRunResult result);

    std::string _host_name;
    std::unique_ptr<BaseExecutor> _owned_executor;
    std::unique_ptr<ExecutorParam> _param;
    std::weak_ptr<Entity> _host;
    std::vector<ARBaseActionSession*> _children;
    ARBaseActionSession* _parent = nullptr;
    EndCallback _end_callback;
    std::map<std::string, int> _forward_strategies;
    std::map<std::string, int> _backward_strategies;
    bool _handed_over = false;
    bool _started = false;
    bool _paused = false;
    bool _invalidated = false;
    uint32_t _session_id = 0;
    int _state_handler = -1;
    int _completion_handler = -1;
};

}  // namespace ae
