/*
 * Runs the motion held in a RigidAnimationParam as an action. run attaches the record's motion to
 * the entity under the action id, and update ticks each attached motion and finishes once all of
 * them are done. finish, pause and resume are passed to every motion, and stop reports completion
 * as k_result_stopped.
 */
#include "engine/animation/rigid_animation_executor.h"

#include "engine/animation/rigid_animation_param.h"
#include "engine/log/log.h"

namespace ae {

uint32_t RigidAnimationExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<RigidAnimationParam*>(param.get());
    // A record without a motion is refused in the same way as a missing record.
    if (!record || !record->motion) {
        if (param) print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "a motion action needs a motion record");
        return 0;
    }
    // The action's identity comes from the motion's own parameters, not from the record's
    // action_info.
    adopt(std::move(param), record->motion->get_motion_param().action_info);
    return join_queue();
}

void RigidAnimationExecutor::run(uint32_t id) {
    BaseExecutor::run(id);
    auto* record = static_cast<RigidAnimationParam*>(get_param());
    // A second run for the same id attaches nothing more.
    if (_motions.count(id) || !record) return;
    add_motion(id, record->motion.get());
}

void RigidAnimationExecutor::add_motion(uint32_t id, AnimationMotion* motion) {
    Entity* entity = find_entity();
    // Attaching needs the entity; without one the motion is not recorded.
    if (!entity || !motion || _motions.count(id)) return;
    motion->attach(entity);
    // The map holds the record's motion without owning it.
    _motions.emplace(id, motion);
}

void RigidAnimationExecutor::update(uint32_t id, uint32_t elapsed_ms) {
    size_t done = 0;
    for (auto& entry : _motions) {
        entry.second->update(int32_t(elapsed_ms));
        if (entry.second->is_done()) ++done;
    }
    // With no motions attached, done and size are both 0, so the first update finishes the action.
    if (done == _motions.size()) finish(id);
}

void RigidAnimationExecutor::finish(uint32_t id) {
    BaseExecutor::finish(id);
    for (auto& entry : _motions) entry.second->halt();
}

void RigidAnimationExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    notify_completion(id, k_result_stopped);
}

void RigidAnimationExecutor::resume(uint32_t id) {
    // While the user holds a pause, neither the base state nor any motion resumes.
    if (is_user_paused()) return;
    BaseExecutor::resume(id);
    for (auto& entry : _motions) entry.second->resume();
}

void RigidAnimationExecutor::pause(uint32_t id) {
    BaseExecutor::pause(id);
    for (auto& entry : _motions) entry.second->pause();
}

}  // namespace ae
