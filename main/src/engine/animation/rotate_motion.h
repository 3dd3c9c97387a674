// Turns an entity about an axis from a source to a target angle (radians), on top of the rotation
// it had when the motion started. The axis is used as given: an axis that is not unit length
// scales the written quaternion, which cases rely on for their look.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/animation/animation_motion.h"

namespace ae {

class RotateMotion : public AnimationMotion {
public:
    RotateMotion(const glm::vec3& axis, float target) : RotateMotion(axis, 0.0f, target) {}
    RotateMotion(const glm::vec3& axis, float source, float target) : _axis(axis), _source(source), _target(target) {}
    void apply(float progress) override;
    float get_last_progress() const { return _last_progress; }

protected:
    void bind(Entity* entity) override;
    void restore() override;

private:
    glm::vec3 _axis;
    float _source;
    float _target;
    glm::quat _captured{1.0f, 0.0f, 0.0f, 0.0f};
    float _last_progress = 0.0f;
};

}  // namespace ae
