// The six planes of a camera's view volume, taken from its view-projection matrix, with the
// visibility tests built on them. Points inside the volume are in front of all six planes.
#pragma once

#include <glm/mat4x4.hpp>

#include <initializer_list>

#include "engine/rendering/geometry/plane.h"

namespace ae {

class Frustum {
public:
    enum Side { NEAR = 0, FAR = 1, BOTTOM = 2, TOP = 3, LEFT = 4, RIGHT = 5 };
    static constexpr int k_side_count = 6;

    // The frustum of the zero matrix: every plane has a zero normal and nothing is inside.
    Frustum();
    explicit Frustum(const glm::mat4& view_projection);
    Frustum(const Frustum&) = default;
    Frustum& operator=(const Frustum&) = default;
    virtual ~Frustum() = default;

    void update(const glm::mat4& view_projection);

    const Plane& get_plane(Side side) const { return _planes[side]; }
    const Plane& get_near_plane() const { return _planes[NEAR]; }
    const Plane& get_far_plane() const { return _planes[FAR]; }
    const Plane& get_left_plane() const { return _planes[LEFT]; }
    const Plane& get_right_plane() const { return _planes[RIGHT]; }
    const Plane& get_bottom_plane() const { return _planes[BOTTOM]; }
    const Plane& get_top_plane() const { return _planes[TOP]; }
    const glm::mat4& get_matrix() const { return _matrix; }

    // Strictly inside: a point on a plane is outside.
    bool contains(const glm::vec3& point) const;
    bool contains(float x, float y, float z) const { return contains(glm::vec3(x, y, z)); }

    // Near corners: left-top, left-bottom, right-bottom, right-top. Far corners: right-top,
    // right-bottom, left-bottom, left-top. All eight: near then far. A null output writes nothing.
    void get_near_corners(glm::vec3* corners) const;
    void get_far_corners(glm::vec3* corners) const;
    void get_corners(glm::vec3* corners) const;

    // Whether the box (centre, half extents) lies wholly behind one of the four sides or the near
    // plane. The far plane is left out on purpose: culling keeps what lies beyond it.
    bool is_box_outside(float cx, float cy, float cz, float hx, float hy, float hz) const;
    // The same test over all six planes.
    bool is_box_outside_all_planes(float cx, float cy, float cz, float hx, float hy, float hz) const;

private:
    void _corners(Side depth, const Side (*sides)[2], glm::vec3* corners) const;
    // Whether, for one of `sides`, no corner of the box is in front by `in_front`.
    bool _box_behind_a_plane(std::initializer_list<Side> sides, const glm::vec3& centre, const glm::vec3& half,
                             bool (*in_front)(const Plane&, const glm::vec3&)) const;

    Plane _planes[k_side_count];
    glm::mat4 _matrix{0.0f};
};

}  // namespace ae
