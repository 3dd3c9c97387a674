// One timed action on one entity of the current scene. The base holds what every kind shares: the
// state machine (ready, prepared, waiting for the start delay, running, paused, finished, stopped),
// the start delay measured on a stopwatch timer, the action's identity and conflict settings, the
// blend weight of cross-fades and the completion callback.
//
// A creator fills a parameter record, installs the callback and calls setup, which finds the entity
// by the record's node name and hands the executor to that entity's action queue. From then on the
// queue owns it and may delete it at any pass (even inside setup, when a conflict cancels it at
// once), so a creator keeps only the id and reaches the executor through the entity.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/animation/action_info.h"
#include "engine/animation/executor_param.h"

namespace ae {

class Entity;
class Timer;

// What a completion callback learns: 1 the action played out or was finished, 0 it was stopped.
enum InsRunResult : int32_t { k_result_none = -1, k_result_stopped = 0, k_result_finished = 1 };

class BaseExecutor {
public:
    enum State : int32_t {
        k_ready = 1,
        k_running = 3,
        k_prepared = 4,
        k_waiting = 5,
        k_paused = 6,
        k_stopped = 7,
        k_finished = 8,
    };
    using CompletionCallback = std::function<void(unsigned int id, InsRunResult result)>;

    BaseExecutor();
    virtual ~BaseExecutor();
    BaseExecutor(const BaseExecutor&) = delete;
    BaseExecutor& operator=(const BaseExecutor&) = delete;

    // Takes the record. Returns the id when the executor joined its entity's queue, else 0 and the
    // caller still owns the executor. The executor may already be gone when setup returns.
    virtual uint32_t setup(std::unique_ptr<ExecutorParam> param) { return 0; }
    virtual void prepare();
    virtual void start();
    virtual void tick(uint32_t id);
    virtual void run(uint32_t id);
    virtual void update(uint32_t id, uint32_t elapsed_ms) {}
    virtual void finish(uint32_t id);
    virtual void stop(uint32_t id);
    // Nothing while the user-paused flag is set.
    virtual void resume(uint32_t id);
    virtual void pause(uint32_t id);
    virtual void reset(uint32_t id) {}
    virtual void jump(uint32_t value) {}

    virtual float get_blend_time() const { return _blend_time; }
    virtual void set_blend_time(float seconds) { _blend_time = seconds; }
    virtual float get_weight() const { return _weight; }
    virtual void set_weight(float weight) { _weight = weight; }
    virtual float get_target_weight() const { return _target_weight; }
    virtual void set_target_weight(float weight) { _target_weight = weight; }
    virtual int32_t get_blend_type() const { return _blend_type; }
    virtual void set_blend_type(int32_t kind) { _blend_type = kind; }

    // The entity of the current scene named by the action, or null.
    Entity* find_entity() const;
    // Calls the completion callback, when one is installed and the entity is still in the scene.
    void notify_completion(uint32_t id, int32_t result);

    void set_completion_callback(CompletionCallback callback) { _callback = std::move(callback); }
    void set_user_paused(bool paused) { _user_paused = paused; }
    bool is_user_paused() const { return _user_paused; }
    int32_t get_state() const { return _state; }
    int32_t get_result() const { return _result; }
    const ActionInfo& get_action_info() const { return _action_info; }
    ExecutorParam* get_param() const { return _param.get(); }

protected:
    // The common head of every kind's setup: keeps the record, gives it its id and copies the
    // action info from `info` (the record's own or, for motions, the motion's).
    void adopt(std::unique_ptr<ExecutorParam> param, ActionInfo& info);
    // Id 0 is never an action's (the id source starts there, so the first draw is refused too);
    // joins the entity's queue and answers the id, or 0 with a log line.
    uint32_t join_queue();

    int32_t _state = k_ready;
    int32_t _result = k_result_none;
    ActionInfo _action_info;

private:
    bool _user_paused = false;
    std::unique_ptr<ExecutorParam> _param;
    Timer* _stopwatch;
    int _stopwatch_id;
    float _weight = 1.0f;
    float _target_weight = 1.0f;
    float _blend_time = 0.0f;
    int32_t _blend_type = 0;
    CompletionCallback _callback;
};

// Sets the executor up and hands it over: returns the id, or 0 after deleting an executor that was
// not accepted.
uint32_t launch_executor(std::unique_ptr<BaseExecutor> executor, std::unique_ptr<ExecutorParam> param);

}  // namespace ae
