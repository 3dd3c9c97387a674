/*
 * Sets the entity's colour factor to white with an alpha interpolated from _from to _to by
 * progress and clamped to [0, 1].
 */
#include "engine/animation/fade_motion.h"

#include <algorithm>

#include "engine/system/world/entity.h"

namespace ae {

void FadeMotion::apply(float progress) {
    if (progress > 1.0f || !entity()) return;
    const float alpha = std::clamp(_from + (_to - _from) * progress, 0.0f, 1.0f);
    entity()->set_color_factor(glm::vec4(1.0f, 1.0f, 1.0f, alpha));
}

}  // namespace ae
