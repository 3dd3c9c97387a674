/*
 * Turns a billboard kind, a view matrix and the billboard's position into a rotation that faces
 * the camera, and gives the eight world corners of an oriented box. A process-wide ground plane,
 * set under a mutex and read as a copy, decides which part of the camera offset counts as
 * horizontal. compute_billboard_rotation leaves out untouched and returns false for an unknown
 * kind or a camera too close to vertical.
 */
#include "engine/system/world/billboard.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "engine/rendering/geometry/plane.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/transform_component.h"

namespace ae {

namespace {

struct GroundPlane {
    glm::vec3 normal{0.0f, 0.0f, 1.0f};
    float distance = 0.0f;
};

// The lock is held for each write and each copy, so a reader never sees a normal and a distance
// from different planes.
std::mutex s_ground_mutex;
GroundPlane s_ground;

GroundPlane ground() {
    std::lock_guard<std::mutex> lock(s_ground_mutex);
    return s_ground;
}

// The offset projected onto the ground plane (through the origin, as only its direction counts).
glm::vec3 on_ground(const glm::vec3& v) {
    const glm::vec3 n = ground().normal;
    // The normal is taken as unit length: n = (0, 0, 1) and v = (3, 4, 5) give (3, 4, 0).
    return v - n * glm::dot(n, v);
}

// The turn about +z that brings `reference` onto the horizontal direction `n` (unit length).
glm::quat yaw_towards(const glm::vec3& n, const glm::vec3& reference) {
    // acos gives only 0 to pi, so the sign is picked by rotating the reference by +angle and
    // checking whether it lands on n. Example: reference (1, 0) and n (0, -1) give angle pi/2,
    // which turns the reference to (0, 1), a miss, so the turn becomes -pi/2.
    float angle = std::acos(std::clamp(reference.x * n.x + reference.y * n.y, -1.0f, 1.0f));
    const float c = std::cos(angle), s = std::sin(angle);
    const float rx = reference.x * c - reference.y * s;
    const float ry = reference.x * s + reference.y * c;
    if (!(std::fabs(rx - n.x) < 1e-4f && std::fabs(ry - n.y) < 1e-4f)) angle = -angle;
    const double half = static_cast<double>(angle) / 2.0;
    // This is a turn about +z, with w = cos(half) and z = sin(half).
    return glm::quat(static_cast<float>(std::cos(half)), 0.0f, 0.0f, static_cast<float>(std::sin(half)));
}

}  // namespace

void set_billboard_ground_plane(const Plane& plane) {
    std::lock_guard<std::mutex> lock(s_ground_mutex);
    s_ground.normal = plane.get_normal();
    s_ground.distance = plane.get_distance();
}

bool compute_billboard_rotation(int kind, glm::quat& out, const glm::mat4& view, const glm::vec3& position,
                                const glm::vec3& reference) {
    if (kind == BILLBOARD_SCREEN_ALIGNED) {
        // For a view matrix whose 3x3 part is a pure rotation, the transpose is its inverse, which
        // gives the camera's own orientation.
        out = glm::quat_cast(glm::transpose(glm::mat3(view)));
        return true;
    }
    if (kind != BILLBOARD_FACE_CAMERA && kind != BILLBOARD_FACE_CAMERA_UPRIGHT) return false;
    // The camera's position is the translation column of the inverse view.
    const glm::vec3 camera(glm::inverse(view)[3]);
    const glm::vec3 v = camera - position;
    const glm::vec3 h = on_ground(v);
    const float h_length = glm::length(h);
    if (kind == BILLBOARD_FACE_CAMERA_UPRIGHT) {
        // Below 0.01 units of horizontal offset the facing direction is undefined.
        if (h_length < 0.01f) return false;
        out = yaw_towards(h / h_length, reference);
        return true;
    }
    const float v_length = glm::length(v);
    if (v_length == 0.0f || h_length == 0.0f) return false;
    const glm::vec3 d = v / v_length;
    // This is the angle from +z in degrees, at 57.29578 degrees per radian. Within 10 degrees of
    // straight up or down the rotation is refused.
    const float elevation = std::acos(std::clamp(d.z, -1.0f, 1.0f)) * 57.29578f;
    if (elevation < 10.0f || elevation > 170.0f) return false;
    const glm::vec3 n = h / h_length;
    const glm::quat yaw = yaw_towards(n, reference);
    const glm::quat tilt = glm::rotation(glm::vec3(n.x, n.y, 0.0f), d);
    // The yaw applies first, then the tilt from the horizontal direction onto the direction toward
    // the camera.
    out = tilt * yaw;
    return true;
}

OBB OBB::from_box(const glm::vec3& center, const glm::vec3& half_extents) {
    OBB box;
    box.center = center;
    box.half_extents = half_extents;
    return box;
}

void OBB::from_entity(Entity* entity, float* corners) {
    if (!entity || !corners) return;
    // The entity's local bounds are placed by its world matrix, and corners must hold 24 floats.
    const EntityBox& local = entity->calculate_bounds(true);
    from_box(local.center, local.half_extents).transform(entity->get_world_matrix(), corners);
}

void OBB::transform(const glm::mat4& world, float* out) {
    const Trs trs = decompose_trs(world);
    // The centre goes through the whole matrix, while each half axis is rotated, normalized and
    // then scaled by its own decomposed scale.
    const glm::vec3 c(world * glm::vec4(center, 1.0f));
    const glm::vec3 x = glm::normalize(trs.rotation * axes[0]) * half_extents.x * trs.scale.x;
    const glm::vec3 y = glm::normalize(trs.rotation * axes[1]) * half_extents.y * trs.scale.y;
    const glm::vec3 z = glm::normalize(trs.rotation * axes[2]) * half_extents.z * trs.scale.z;
    // Corners 0 to 3 lie on the +z face and 4 to 7 on the -z face. They are kept in the member
    // whether or not out is given.
    corners = {c - x + y + z, c - x - y + z, c + x - y + z, c + x + y + z,
               c + x + y - z, c + x - y - z, c - x - y - z, c - x + y - z};
    if (!out) return;
    for (size_t i = 0; i < corners.size(); ++i) {
        out[i * 3] = corners[i].x;
        out[i * 3 + 1] = corners[i].y;
        out[i * 3 + 2] = corners[i].z;
    }
}

}  // namespace ae
