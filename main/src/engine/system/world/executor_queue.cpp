/*
 * Runs the action queue of one entity in three steps per update: settle conflicts, remove finished
 * executors, then ease blend weights and advance each executor by the elapsed time. Conflicts are
 * judged only while the newest executor is still ready. In that case each ready executor is
 * compared with the older ones of its action type in id order, and a 7×3 table chooses between
 * prepare, finish, start and cross-fade. When the newest is not ready, prepared executors whose
 * type has no running or waiting executor are started instead. A static atomic counts executors
 * over all queues: it rises on insert and falls on removal and on destruction.
 */
#include "engine/system/world/executor_queue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "engine/animation/action_priority_config.h"
#include "engine/animation/base_executor.h"
#include "engine/animation/easing.h"

namespace ae {

namespace {

// Two weights closer than this count as equal, and a weight this close to zero counts as zero.
constexpr float k_weight_epsilon = 1e-8f;

// The outcome for the new executor: prepare it, finish it, finish the old one and start the new
// one, cross-fade the two, or leave both alone.
enum class Rule { prepare, finish_new, finish_old_start, blend, none };

// What a new action does against an older one of the same type: its forward logic down, the
// older one's backward logic across. cancel_all_forward is handled before the table.
Rule rule_for(int32_t forward, int32_t backward) {
    static constexpr Rule k_rules[7][3] = {
        /* wait_forward */ {Rule::prepare, Rule::prepare, Rule::finish_new},
        /* cancel_forward */ {Rule::finish_old_start, Rule::prepare, Rule::finish_new},
        /* cancel_all_forward */ {Rule::none, Rule::none, Rule::none},
        /* cancel_self */ {Rule::finish_new, Rule::finish_new, Rule::finish_new},
        /* wait_all_forward */ {Rule::prepare, Rule::prepare, Rule::finish_new},
        /* force_cancel_forward */ {Rule::finish_old_start, Rule::finish_old_start, Rule::finish_old_start},
        /* blend_forward */ {Rule::blend, Rule::blend, Rule::blend},
    };
    // Logic values outside the table give none, so settle's switch does nothing for that pair.
    if (forward < 0 || forward > 6 || backward < 0 || backward > 2) return Rule::none;
    // Example: forward 1 (cancel_forward) against backward 0 gives finish_old_start, so the older
    // executor is finished and the newer one is started.
    return k_rules[forward][backward];
}

}  // namespace

std::atomic<long> ExecutorQueue::_s_queued{0};

ExecutorQueue::ExecutorQueue() = default;
// Lowers the process-wide count by the executors still held, which the unique_ptrs then delete
// without calling stop.
ExecutorQueue::~ExecutorQueue() { _s_queued.fetch_sub(static_cast<long>(_executors.size()), std::memory_order_relaxed); }

long ExecutorQueue::queued_anywhere() { return _s_queued.load(std::memory_order_relaxed); }

// Walks by id, looking the next one up after each call: a call may end in a completion callback
// that inserts into or removes from this queue.
template <class F>
void ExecutorQueue::for_each_by_id(F&& f) {
    // upper_bound(id) finds the next larger id even when f erased id or inserted new entries, and
    // an id inserted above the current one is visited in the same walk.
    auto it = _executors.begin();
    while (it != _executors.end()) {
        const uint32_t id = it->first;
        f(id, *it->second);
        it = _executors.upper_bound(id);
    }
}

bool ExecutorQueue::insert(uint32_t id, BaseExecutor* executor) {
    // A duplicate id is refused, so an executor already queued under that id is never replaced.
    if (!executor || _executors.count(id)) return false;
    _executors.emplace(id, std::unique_ptr<BaseExecutor>(executor));
    _s_queued.fetch_add(1, std::memory_order_relaxed);
    // A zero-length update settles the new executor against the others right away and may start it
    // before the next frame.
    update(0);
    return true;
}

void ExecutorQueue::update(uint32_t elapsed_ms) {
    conflict_pass();
    removal_pass();
    frame_pass(elapsed_ms);
}

// The finished executor leaves the map before its stop runs, so that the completion callback,
// which may insert, finish or remove on this entity, never meets it half-gone.
void ExecutorQueue::removal_pass() {
    // Erasing invalidates the iterator and stop may change the map, so each search starts again
    // from the last removed id through lower_bound.
    uint32_t from = 0;
    for (;;) {
        auto it = std::find_if(_executors.lower_bound(from), _executors.end(), [](const auto& entry) {
            return entry.second->get_state() == BaseExecutor::k_finished;
        });
        if (it == _executors.end()) return;
        const uint32_t id = it->first;
        std::unique_ptr<BaseExecutor> executor = std::move(it->second);
        _executors.erase(it);
        _s_queued.fetch_sub(1, std::memory_order_relaxed);
        executor->stop(id);
        from = id;
    }
}

void ExecutorQueue::conflict_pass() {
    // Removes finished executors first so they play no part in the conflict checks below.
    removal_pass();
    if (_executors.empty()) return;
    BaseExecutor& oldest = *_executors.begin()->second;
    // A wait_all_forward executor is started only once it has become the oldest in the queue, that
    // is, once every earlier action is gone.
    if (oldest.get_action_info().forward_logic == k_wait_all_forward) oldest.start();
    // Conflicts are judged only while the newest executor is still ready; otherwise waiting
    // executors are started through reevaluate.
    if (_executors.rbegin()->second->get_state() != BaseExecutor::k_ready) {
        reevaluate();
        return;
    }
    // No pass below deletes or calls back, so the list stays valid.
    std::vector<Entry> order;
    order.reserve(_executors.size());
    for (auto& entry : _executors) order.push_back({entry.first, entry.second.get()});
    size_t first_ready = 0;
    while (order[first_ready].executor->get_state() != BaseExecutor::k_ready) ++first_ready;
    // When even the oldest is ready, only that one is started; the newer ready ones are settled on
    // later passes, once it is no longer ready.
    if (first_ready == 0) {
        order[0].executor->start();
        return;
    }
    // Every ready executor from first_ready on is settled against all older entries of the list,
    // including ones handled earlier in this loop.
    for (size_t n = first_ready; n < order.size(); ++n) {
        BaseExecutor& newer = *order[n].executor;
        const int32_t forward = newer.get_action_info().forward_logic;
        if (forward == k_wait_all_forward) newer.prepare();
        // cancel_all_forward finishes every older executor and starts the new one; the ready
        // executors after n are left for later passes.
        if (forward == k_cancel_all_forward) {
            for (size_t e = 0; e < n; ++e) order[e].executor->finish(order[e].id);
            newer.start();
            return;
        }
        settle(order, n);
    }
}

void ExecutorQueue::settle(const std::vector<Entry>& order, size_t newest) {
    BaseExecutor& n = *order[newest].executor;
    const uint32_t n_id = order[newest].id;
    const ActionInfo& info = n.get_action_info();
    // met records whether any older executor shares the action type. Several such executors each
    // apply their rule, so n may receive several calls in one pass.
    bool met = false;
    for (size_t i = 0; i < newest; ++i) {
        BaseExecutor& e = *order[i].executor;
        if (e.get_action_info().action_type != info.action_type) continue;
        met = true;
        switch (rule_for(info.forward_logic, e.get_action_info().backward_logic)) {
            case Rule::prepare: n.prepare(); break;
            case Rule::finish_new: n.finish(n_id); break;
            case Rule::finish_old_start:
                e.finish(order[i].id);
                n.start();
                break;
            // Cross-fade: the new executor rises from 0 to 1 while the old one falls from 1 to 0
            // over the new one's blend time. frame_pass finishes the old one when it reaches 0.
            case Rule::blend:
                n.start();
                n.set_weight(0.0f);
                n.set_target_weight(1.0f);
                e.set_weight(1.0f);
                e.set_target_weight(0.0f);
                e.set_blend_time(n.get_blend_time());
                break;
            case Rule::none: break;
        }
    }
    // With no older executor of its type, the new one starts at once, except wait_all_forward,
    // which waits until it is the oldest in the queue.
    if (!met && info.forward_logic != k_wait_all_forward) n.start();
}

// Counts action types among the running and waiting executors and among the prepared ones,
// skipping wait_all_forward executors. Every copy of an active type is then erased from prepared.
void ExecutorQueue::reevaluate() {
    std::multiset<int32_t> active;
    std::multiset<int32_t> prepared;
    for (auto& entry : _executors) {
        const BaseExecutor& e = *entry.second;
        if (e.get_action_info().forward_logic == k_wait_all_forward) continue;
        const int32_t state = e.get_state();
        if (state == BaseExecutor::k_running || state == BaseExecutor::k_waiting) active.insert(e.get_action_info().action_type);
        if (state == BaseExecutor::k_prepared) prepared.insert(e.get_action_info().action_type);
    }
    for (int32_t type : active) prepared.erase(type);
    if (prepared.empty()) return;
    // Each executor in id order whose type still has an entry in prepared takes one entry and is
    // started, whatever its own state. Example: two prepared executors of type 3 and none active
    // start the first two type-3 executors.
    for (auto& entry : _executors) {
        auto found = prepared.find(entry.second->get_action_info().action_type);
        if (found == prepared.end()) continue;
        prepared.erase(found);
        entry.second->start();
    }
}

void ExecutorQueue::frame_pass(uint32_t elapsed_ms) {
    for_each_by_id([elapsed_ms](uint32_t id, BaseExecutor& e) {
        float weight = e.get_weight();
        const float target = e.get_target_weight();
        const float blend_time = e.get_blend_time();
        if (std::fabs(weight - target) > k_weight_epsilon) {
            if (blend_time > 0.0f) {
                // blend_time is in seconds. Example: blend_time 0.5 and 100 ms elapsed give
                // ease(type, 0.2); the step moves the weight toward the target and never
                // overshoots it.
                const float step = ease(e.get_blend_type(), (1.0f / blend_time) * float(elapsed_ms) / 1000.0f);
                weight = weight < target ? std::min(weight + step, target) : std::max(weight - step, target);
                e.set_weight(weight);
            } else {
                e.set_weight(target);
            }
        }
        // An executor is finished when its weight has reached zero and either the target is also
        // zero (it has faded out) or it has no blend time.
        if (std::fabs(e.get_weight()) <= k_weight_epsilon &&
            (std::fabs(target) <= k_weight_epsilon || std::fabs(blend_time) <= k_weight_epsilon)) {
            e.finish(id);
        }
        // The state is read after the possible finish. Running executors advance by the elapsed
        // time, waiting ones tick their delay, and any other state gets no call.
        const int32_t state = e.get_state();
        if (state == BaseExecutor::k_running) e.update(id, elapsed_ms);
        if (state == BaseExecutor::k_waiting) e.tick(id);
    });
}

void ExecutorQueue::finish(uint32_t id) {
    // An unknown id is ignored, here and in pause and resume.
    if (BaseExecutor* e = find(id)) e->finish(id);
}

void ExecutorQueue::pause(uint32_t id) {
    if (BaseExecutor* e = find(id)) {
        e->set_user_paused(true);
        e->pause(id);
    }
}

void ExecutorQueue::resume(uint32_t id) {
    if (BaseExecutor* e = find(id)) {
        e->set_user_paused(false);
        e->resume(id);
    }
}

BaseExecutor* ExecutorQueue::find(uint32_t id) const {
    auto found = _executors.find(id);
    return found == _executors.end() ? nullptr : found->second.get();
}

// Unlike pause(id), the user-paused flag is left untouched by the queue-wide calls.
void ExecutorQueue::pause_all() {
    for_each_by_id([](uint32_t id, BaseExecutor& e) { e.pause(id); });
}

void ExecutorQueue::resume_all() {
    for_each_by_id([](uint32_t id, BaseExecutor& e) { e.resume(id); });
}

void ExecutorQueue::finish_all() {
    for_each_by_id([](uint32_t id, BaseExecutor& e) { e.finish(id); });
}

}  // namespace ae
