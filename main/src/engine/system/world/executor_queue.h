// The actions running on one entity, ordered by id (ids come from one growing counter, so a
// larger id is a newer action). The queue settles conflicts between actions of one type by their
// forward and backward logic, starts waiting ones once their conflict is gone, eases the blend
// weights of cross-fades, drives each executor through its start delay and its frames, and stops
// and deletes the finished ones. It owns its executors; its destruction deletes them without
// stopping them, so no completion callback runs while an entity is torn down.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace ae {

class BaseExecutor;

class ExecutorQueue {
public:
    ExecutorQueue();
    ~ExecutorQueue();
    ExecutorQueue(const ExecutorQueue&) = delete;
    ExecutorQueue& operator=(const ExecutorQueue&) = delete;
    // Executors queued in all queues of the process: while there are none, the world's passes
    // skip the executor walk, which would find nothing to run.
    static long queued_anywhere();

    // Takes the executor and runs a whole pass with 0 ms; false (ownership stays with the caller)
    // when the id is already queued or the executor is null.
    bool insert(uint32_t id, BaseExecutor* executor);
    // Conflict pass, removal pass, then the frame's pass.
    void update(uint32_t elapsed_ms);

    void finish(uint32_t id);
    // By id: the user-paused flag is set (pause) or cleared (resume) first, so that the queue-wide
    // resume leaves an action a script paused by its id alone.
    void pause(uint32_t id);
    void resume(uint32_t id);
    BaseExecutor* find(uint32_t id) const;
    void pause_all();
    void resume_all();
    void finish_all();
    size_t size() const { return _executors.size(); }

private:
    struct Entry {
        uint32_t id;
        BaseExecutor* executor;
    };

    void conflict_pass();
    void removal_pass();
    void reevaluate();
    void frame_pass(uint32_t elapsed_ms);
    // Starts, prepares or finishes `newest` against the older executors of the list.
    void settle(const std::vector<Entry>& order, size_t newest);
    template <class F>
    void for_each_by_id(F&& f);

    std::map<uint32_t, std::unique_ptr<BaseExecutor>> _executors;
    static std::atomic<long> _s_queued;
};

}  // namespace ae
