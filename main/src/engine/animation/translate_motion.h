// Moves an entity from a source to a target position along a curve (a straight line unless given
// one). Without a source the motion is relative: it starts where the entity is and the target is
// an offset from there.
#pragma once

#include <memory>

#include <glm/vec3.hpp>

#include "engine/animation/animation_motion.h"
#include "engine/animation/curve.h"

namespace ae {

class TranslateMotion : public AnimationMotion {
public:
    // Null curves become straight lines.
    TranslateMotion(const glm::vec3& target, std::unique_ptr<Curve> curve);
    TranslateMotion(const glm::vec3& source, const glm::vec3& target, std::unique_ptr<Curve> curve);
    void apply(float progress) override;

protected:
    void bind(Entity* entity) override;
    void restore() override;

private:
    glm::vec3 _source;
    glm::vec3 _target;
    bool _absolute;
    std::unique_ptr<Curve> _curve;
};

}  // namespace ae
