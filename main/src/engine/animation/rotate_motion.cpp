#include "engine/animation/rotate_motion.h"

#include <cmath>

#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"

namespace ae {

void RotateMotion::bind(Entity* entity) {
    if (entity && entity->get_transform()) _captured = entity->get_transform()->get_rotation();
}

void RotateMotion::restore() {
    if (entity()) entity()->set_world_rotation(_captured);
}

void RotateMotion::apply(float progress) {
    if (progress > 1.0f || !entity()) return;
    TransformComponent* transform = entity()->get_transform();
    if (!transform) return;
    const double half = (double(_target) - double(_source)) * progress * 0.5;
    const float s = float(std::sin(half));
    const float x2 = _axis.x * s, y2 = _axis.y * s, z2 = _axis.z * s, w2 = float(std::cos(half));
    const glm::quat& c = _captured;
    // Written out rather than glm's product, which would be the same, to keep the unnormalised
    // delta exactly as the axis gives it.
    transform->rotation = glm::quat(c.w * w2 - c.x * x2 - c.y * y2 - c.z * z2,
                                    c.w * x2 + c.x * w2 + c.y * z2 - c.z * y2,
                                    c.w * y2 - c.x * z2 + c.y * w2 + c.z * x2,
                                    c.w * z2 + c.x * y2 - c.y * x2 + c.z * w2);
    _last_progress = progress;
}

}  // namespace ae
