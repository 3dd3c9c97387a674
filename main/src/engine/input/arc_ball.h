// Turns a screen drag into a rotation: both points are lifted onto a unit sphere spanning the
// bounds, and the rotation turns the first sphere vector into the second.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace ae {

class ArcBall {
public:
    // Sets the factors for bounds of that size and forgets both vectors.
    void set_bounds(float width, float height);
    // Only the factors; the vectors stay.
    void set_factors(float width, float height);
    void click(const glm::vec2& point) { _start = map_to_sphere(point); }
    // The rotation from the click vector to the drag vector; identity when the two are nearly
    // parallel. Not normalised: its angle is twice the angle between the vectors.
    glm::quat drag(const glm::vec2& point);
    glm::vec3 map_to_sphere(const glm::vec2& point) const;

private:
    glm::vec3 _start{0.0f};
    glm::vec3 _end{0.0f};
    float _width_factor = 0.0f;
    float _height_factor = 0.0f;
};

}  // namespace ae
