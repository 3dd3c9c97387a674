/*
 * Implements the bounce curve and builds the interpolater that a type number picks.
 */
#include "engine/animation/interpolater.h"

namespace ae {

float BounceInterpolater::interpolate(float in) {
    // Input is stretched so that four parabolas of curvature 8 cover it; at in = 1, u = 1.1226
    // gives 8 * 0.0791^2 + 0.95, about 1.0.
    const float u = in * 1.1226f;
    auto parabola = [u](float centre, float floor) { return 8.0f * (u - centre) * (u - centre) + floor; };
    if (u < 0.3535f) return 8.0f * u * u;
    if (u < 0.7408f) return parabola(0.54719f, 0.7f);
    if (u < 0.9644f) return parabola(0.8526f, 0.9f);
    return parabola(1.0435f, 0.95f);
}

Interpolater::Interpolater(int32_t type) {
    if (type == k_linear) _held = std::make_unique<LinearInterpolater>();
    if (type == k_bounce) _held = std::make_unique<BounceInterpolater>();
}

}  // namespace ae
