/*
 * Derives a frustum's six planes by adding or subtracting one of the first three rows of the
 * view-projection matrix to or from its fourth row, then scaling each equation so its normal is
 * unit length. Corner queries intersect one depth plane with two side planes. The box tests walk
 * the eight corners against a chosen set of planes, with a per-call test for "in front".
 */
#include "engine/rendering/geometry/frustum.h"

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

namespace ae {

namespace {

// glm matrices are column-major, so m[c][i] walks row i across the columns.
glm::vec4 row(const glm::mat4& m, int i) { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }

// A plane from its homogeneous equation. A zero normal keeps the undivided w: the half-space
// "w > 0" is then everything or nothing, where dividing would give NaN.
Plane plane_from(const glm::vec4& equation) {
    const glm::vec3 normal(equation);
    const float length = glm::length(normal);
    // For example, the equation (0,0,2,4) gives length 2, distance 4 / 2 = 2, and Plane turns the
    // normal into (0,0,1).
    return Plane(normal, length > 0.0f ? equation.w / length : equation.w);
}

// The eight corners in the order the culling test visits them, as signs of the half extents.
constexpr float k_corner_signs[8][3] = {
    {-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}, {-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1},
};

constexpr Frustum::Side k_near_sides[4][2] = {
    {Frustum::LEFT, Frustum::TOP}, {Frustum::LEFT, Frustum::BOTTOM},
    {Frustum::RIGHT, Frustum::BOTTOM}, {Frustum::RIGHT, Frustum::TOP}};
constexpr Frustum::Side k_far_sides[4][2] = {
    {Frustum::RIGHT, Frustum::TOP}, {Frustum::RIGHT, Frustum::BOTTOM},
    {Frustum::LEFT, Frustum::BOTTOM}, {Frustum::LEFT, Frustum::TOP}};

}  // namespace

Frustum::Frustum() { update(glm::mat4(0.0f)); }

Frustum::Frustum(const glm::mat4& view_projection) { update(view_projection); }

void Frustum::update(const glm::mat4& m) {
    _matrix = m;
    const glm::vec4 r0 = row(m, 0), r1 = row(m, 1), r2 = row(m, 2), r3 = row(m, 3);
    // A clip-space point with -w < z < w and the like for x and y lies in front of all six planes
    // built here.
    _planes[NEAR] = plane_from(r3 + r2);
    _planes[FAR] = plane_from(r3 - r2);
    _planes[BOTTOM] = plane_from(r3 + r1);
    _planes[TOP] = plane_from(r3 - r1);
    _planes[LEFT] = plane_from(r3 + r0);
    _planes[RIGHT] = plane_from(r3 - r0);
}

bool Frustum::contains(const glm::vec3& point) const {
    for (const Plane& plane : _planes) {
        // Written as a negation so that a NaN distance counts as outside.
        if (!(plane.signed_distance(point) > 0.0f)) return false;
    }
    return true;
}

void Frustum::_corners(Side depth, const Side (*sides)[2], glm::vec3* corners) const {
    if (!corners) return;
    // intersect_planes' result is ignored: when the three planes meet in no single point, that
    // corner keeps its earlier value.
    for (int i = 0; i < 4; ++i) _planes[depth].intersect_planes(_planes[sides[i][0]], _planes[sides[i][1]], corners[i]);
}

void Frustum::get_near_corners(glm::vec3* corners) const { _corners(NEAR, k_near_sides, corners); }

void Frustum::get_far_corners(glm::vec3* corners) const { _corners(FAR, k_far_sides, corners); }

void Frustum::get_corners(glm::vec3* corners) const {
    if (!corners) return;
    get_near_corners(corners);
    get_far_corners(corners + 4);
}

bool Frustum::is_box_outside(float cx, float cy, float cz, float hx, float hy, float hz) const {
    return _box_behind_a_plane({LEFT, RIGHT, BOTTOM, TOP, NEAR}, {cx, cy, cz}, {hx, hy, hz},
                               [](const Plane& plane, const glm::vec3& p) { return plane.classify_direction(p) == 2; });
}

bool Frustum::is_box_outside_all_planes(float cx, float cy, float cz, float hx, float hy, float hz) const {
    return _box_behind_a_plane({LEFT, RIGHT, BOTTOM, TOP, NEAR, FAR}, {cx, cy, cz}, {hx, hy, hz},
                               [](const Plane& plane, const glm::vec3& p) { return plane.signed_distance(p) > 0.0f; });
}

bool Frustum::_box_behind_a_plane(std::initializer_list<Side> sides, const glm::vec3& centre,
                                  const glm::vec3& half, bool (*in_front)(const Plane&, const glm::vec3&)) const {
    for (Side side : sides) {
        bool any_in_front = false;
        // The scan stops at the first corner in front; the box is outside as soon as one plane has
        // all eight corners not in front.
        for (int i = 0; i < 8 && !any_in_front; ++i) {
            const glm::vec3 sign(k_corner_signs[i][0], k_corner_signs[i][1], k_corner_signs[i][2]);
            any_in_front = in_front(_planes[side], centre + sign * half);
        }
        if (!any_in_front) return true;
    }
    return false;
}

}  // namespace ae
