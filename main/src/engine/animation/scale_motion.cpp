/*
 * Scales the entity through its transform. bind turns relative factors into absolute scales once,
 * apply interpolates linearly between them, and restore writes the source back.
 */
#include "engine/animation/scale_motion.h"

#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"

namespace ae {

void ScaleMotion::bind(Entity* entity) {
    if (_absolute || !entity || !entity->get_transform()) return;
    const glm::vec3 current = entity->get_transform()->scale;
    // An all-zero source means "start from the current scale"; otherwise it is a factor, so a
    // current (2,2,2) with source 0.5 starts at (1,1,1).
    _source = _source == glm::vec3(0.0f) ? current : current * _source;
    _target = current * _target;
}

void ScaleMotion::restore() {
    if (entity()) entity()->set_world_scale(_source);
}

void ScaleMotion::apply(float progress) {
    // Progress above 1 leaves the scale untouched.
    if (progress > 1.0f || !entity() || !entity()->get_transform()) return;
    entity()->get_transform()->scale = _source + (_target - _source) * progress;
}

}  // namespace ae
