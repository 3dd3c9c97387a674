// Scales an entity from a source to a target scale. Unless made absolute, both are factors of the
// scale the entity has when the motion starts (a zero source meaning "from the current scale").
#pragma once

#include <glm/vec3.hpp>

#include "engine/animation/animation_motion.h"

namespace ae {

class ScaleMotion : public AnimationMotion {
public:
    explicit ScaleMotion(const glm::vec3& target) : ScaleMotion(glm::vec3(0.0f), target) {}
    ScaleMotion(const glm::vec3& source, const glm::vec3& target) : _source(source), _target(target) {}
    explicit ScaleMotion(float target) : ScaleMotion(glm::vec3(target)) {}
    ScaleMotion(float source, float target) : ScaleMotion(glm::vec3(source), glm::vec3(target)) {}
    void apply(float progress) override;
    void set_absolute(bool absolute) { _absolute = absolute; }

protected:
    void bind(Entity* entity) override;
    void restore() override;

private:
    glm::vec3 _source;
    glm::vec3 _target;
    bool _absolute = false;
};

}  // namespace ae
