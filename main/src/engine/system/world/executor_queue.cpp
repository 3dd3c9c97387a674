#include "engine/system/world/executor_queue.h"

namespace ae {

std::atomic<long> ExecutorQueue::_s_queued{0};

ExecutorQueue::~ExecutorQueue() { _s_queued.fetch_sub(static_cast<long>(_executors.size()), std::memory_order_relaxed); }

long ExecutorQueue::queued_anywhere() { return _s_queued.load(std::memory_order_relaxed); }

void ExecutorQueue::add(std::unique_ptr<BaseExecutor> executor) {
    if (!executor) return;
    const int id = executor->get_id();
    std::unique_ptr<BaseExecutor>& slot = _executors[id];
    if (!slot) _s_queued.fetch_add(1, std::memory_order_relaxed);
    slot = std::move(executor);
}

void ExecutorQueue::tick(int milliseconds) {
    for (auto it = _executors.begin(); it != _executors.end();) {
        if (!it->second->is_finished()) {
            ++it;
            continue;
        }
        it = _executors.erase(it);
        _s_queued.fetch_sub(1, std::memory_order_relaxed);
    }
    for (auto& entry : _executors) {
        BaseExecutor& executor = *entry.second;
        if (!executor.is_paused() && !executor.is_finished()) executor.update(milliseconds);
    }
}

void ExecutorQueue::pause_all() {
    for (auto& entry : _executors) entry.second->pause();
}

void ExecutorQueue::resume_all() {
    for (auto& entry : _executors) entry.second->resume();
}

void ExecutorQueue::finish_all() {
    for (auto& entry : _executors) entry.second->finish();
}

BaseExecutor* ExecutorQueue::find(int id) const {
    auto found = _executors.find(id);
    return found == _executors.end() ? nullptr : found->second.get();
}

void ExecutorQueue::pause(int id) {
    if (BaseExecutor* executor = find(id)) {
        executor->pause();
        executor->set_paused_by_user(true);
    }
}

void ExecutorQueue::resume(int id) {
    if (BaseExecutor* executor = find(id)) {
        executor->resume();
        executor->set_paused_by_user(false);
    }
}

void ExecutorQueue::finish(int id) {
    if (BaseExecutor* executor = find(id)) executor->finish();
}

}  // namespace ae
