// Timed work attached to an entity (animations, media steps): each executor advances by the
// frame's milliseconds until it reports itself finished. The entity's queue owns its executors and
// drops the finished ones before each tick, so an executor finished during a frame is still
// there for whoever looks it up in that frame.
#pragma once

#include <atomic>
#include <map>
#include <memory>

namespace ae {

class BaseExecutor {
public:
    explicit BaseExecutor(int id) : _id(id) {}
    virtual ~BaseExecutor() = default;
    BaseExecutor(const BaseExecutor&) = delete;
    BaseExecutor& operator=(const BaseExecutor&) = delete;

    int get_id() const { return _id; }
    // Called once per frame while not paused and not finished.
    virtual void update(int milliseconds) = 0;
    virtual void pause() { _paused = true; }
    virtual void resume() { _paused = false; }
    virtual void finish() { _finished = true; }

    bool is_paused() const { return _paused; }
    bool is_finished() const { return _finished; }
    // Set while a script paused this executor by its id, so that a scene-wide resume can tell it
    // from one that only the scene paused.
    bool is_paused_by_user() const { return _paused_by_user; }
    void set_paused_by_user(bool paused) { _paused_by_user = paused; }

private:
    const int _id;
    bool _paused = false;
    bool _finished = false;
    bool _paused_by_user = false;
};

class ExecutorQueue {
public:
    ExecutorQueue() = default;
    ~ExecutorQueue();
    ExecutorQueue(const ExecutorQueue&) = delete;
    ExecutorQueue& operator=(const ExecutorQueue&) = delete;
    // Executors queued in all queues of the process: while there are none, the world's passes
    // skip the executor walk, which would find nothing to tick.
    static long queued_anywhere();

    // Takes ownership; an executor already queued under the same id is replaced (and deleted).
    void add(std::unique_ptr<BaseExecutor> executor);
    // Drops finished executors, then advances every running one by `milliseconds`.
    void tick(int milliseconds);
    void pause_all();
    void resume_all();
    void finish_all();
    BaseExecutor* find(int id) const;
    void pause(int id);
    void resume(int id);
    void finish(int id);
    size_t size() const { return _executors.size(); }

private:
    std::map<int, std::unique_ptr<BaseExecutor>> _executors;
    static std::atomic<long> _s_queued;
};

}  // namespace ae
