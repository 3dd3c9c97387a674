/*
 * Evaluates the cubic Bezier in Bernstein form for progress t and overwrites the caller's vector
 * with the point.
 */
#include "engine/animation/curve.h"

namespace ae {

glm::vec3& BezierCurve::point_at(glm::vec3& v, float t) const {
    const float s = 1.0f - t;
    v = s * s * s * _points[0] + 3.0f * s * s * t * _points[1] + 3.0f * s * t * t * _points[2] +
        t * t * t * _points[3];
    return v;
}

}  // namespace ae
