// The path of a translate motion: given the whole offset and a progress, the part of it reached.
#pragma once

#include <glm/vec3.hpp>

namespace ae {

class Curve {
public:
    virtual ~Curve() = default;
    // Rewrites `v` for progress t and returns it.
    virtual glm::vec3& point_at(glm::vec3& v, float t) const = 0;
};

class LinearCurve : public Curve {
public:
    glm::vec3& point_at(glm::vec3& v, float t) const override { return v *= t; }
};

// A cubic Bezier through four control points; the offset passed in is replaced, not scaled.
class BezierCurve : public Curve {
public:
    BezierCurve(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3)
        : _points{p0, p1, p2, p3} {}
    glm::vec3& point_at(glm::vec3& v, float t) const override;

private:
    glm::vec3 _points[4];
};

}  // namespace ae
