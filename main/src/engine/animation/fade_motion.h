// Fades an entity's subtree between two opacities through its colour factor.
#pragma once

#include "engine/animation/animation_motion.h"

namespace ae {

class FadeMotion : public AnimationMotion {
public:
    FadeMotion() = default;
    FadeMotion(float from, float to) : _from(from), _to(to) {}
    void apply(float progress) override;

private:
    float _from = 0.0f;
    float _to = 0.0f;
};

}  // namespace ae
