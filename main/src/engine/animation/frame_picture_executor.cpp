/*
 * Drives an entity's frame picture component through the action's lifecycle. setup finds the
 * component and queues the action, run configures it from the record and plays it, and update
 * advances it by the elapsed milliseconds until it reports finished. pause, resume, reset and jump
 * are passed on to it. Each call that touches the component skips it when none was found.
 */
#include "engine/animation/frame_picture_executor.h"

#include "engine/log/log.h"
#include "engine/system/world/component_kinds.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/frame_picture_component.h"
#include "engine/system/world/frame_renderer_param.h"

namespace ae {

uint32_t FramePictureExecutor::setup(std::unique_ptr<ExecutorParam> param) {
    auto* record = dynamic_cast<FrameRendererParam*>(param.get());
    // A record of another type is refused before anything is adopted.
    if (!record) return 0;
    adopt(std::move(param), record->action_info);
    Entity* entity = find_entity();
    if (!entity) return join_queue();  // logs the missing node
    _component = static_cast<FramePictureComponent*>(entity->find_component(COMPONENT_FRAME_PICTURE));
    // Queued without its component the action would hold an id that no frame ever plays; refuse it
    // so the caller keeps (and frees) the executor.
    if (!_component) {
        print_log(LEVEL_WARN, MODULE_THREE_D_ENGINE, "node %s has no image sequence for action %u",
                  _action_info.node_name.c_str(), _action_info.id);
        return 0;
    }
    return join_queue();
}

void FramePictureExecutor::run(uint32_t id) {
    BaseExecutor::run(id);
    if (!_component) return;
    // The static_cast relies on setup adopting only a FrameRendererParam.
    auto* record = static_cast<FrameRendererParam*>(get_param());
    _component->configure(record, record->get_name());
    _component->play();
}

void FramePictureExecutor::update(uint32_t id, uint32_t elapsed_ms) {
    if (!_component) return;
    // Resumed on every tick before advancing, so a component paused between frames plays on.
    _component->resume();
    _component->advance(float(elapsed_ms));
    // finish, below, also pauses the component.
    if (_component->is_finished()) finish(id);
}

void FramePictureExecutor::finish(uint32_t id) {
    BaseExecutor::finish(id);
    if (_component) _component->pause();
}

void FramePictureExecutor::stop(uint32_t id) {
    BaseExecutor::stop(id);
    // Unlike finish, stopping reports completion with the base result.
    notify_completion(id, get_result());
}

void FramePictureExecutor::resume(uint32_t id) {
    // While the user holds a pause, this resume changes neither the base state nor the component.
    if (is_user_paused()) return;
    BaseExecutor::resume(id);
    if (_component) _component->resume();
}

void FramePictureExecutor::pause(uint32_t id) {
    BaseExecutor::pause(id);
    if (_component) _component->pause();
}

void FramePictureExecutor::reset(uint32_t id) {
    // Only the component is reset; the base executor's state is left as it is.
    if (_component) _component->reset();
}

void FramePictureExecutor::jump(uint32_t n) {
    if (_component) _component->jump_to_frame(int32_t(n));
}

}  // namespace ae
