/*
 * Implements AABB's emptiness test, reset and merge; merge widens each axis to the smaller minimum
 * and the larger maximum.
 */
#include "engine/rendering/geometry/aabb.h"

#include <glm/common.hpp>

namespace ae {

bool AABB::is_valid() const { return !(_min == glm::vec3(k_empty_extent) && _max == glm::vec3(-k_empty_extent)); }

void AABB::reset() { *this = AABB(); }

void AABB::merge(const glm::vec3& min, const glm::vec3& max) {
    _min = glm::min(_min, min);
    _max = glm::max(_max, max);
}

}  // namespace ae
