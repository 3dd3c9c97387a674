// The axis-aligned box of model loading and ray tests. It starts empty (inverted by a million on
// every axis) so that merging the first point makes that point the whole box.
#pragma once

#include <glm/vec3.hpp>

namespace ae {

class AABB {
public:
    static constexpr float k_empty_extent = 1000000.0f;

    AABB() = default;
    AABB(const glm::vec3& min, const glm::vec3& max) : _min(min), _max(max) {}
    AABB(float min, float max) : _min(min), _max(max) {}

    // False only for the exact empty box; inverted boxes made on purpose count as valid.
    bool is_valid() const;
    void reset();

    void merge(const glm::vec3& point) { merge(point, point); }
    void merge(const glm::vec3& min, const glm::vec3& max);
    void merge(const AABB& other) { merge(other._min, other._max); }

    const glm::vec3& get_min() const { return _min; }
    const glm::vec3& get_max() const { return _max; }
    glm::vec3 get_center() const { return (_min + _max) * 0.5f; }
    glm::vec3 get_size() const { return _max - _min; }
    glm::vec3 get_half_extent() const { return (_max - _min) * 0.5f; }

private:
    glm::vec3 _min{k_empty_extent};
    glm::vec3 _max{-k_empty_extent};
};

}  // namespace ae
