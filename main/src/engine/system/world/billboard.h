// The extra rotation that turns an entity towards the camera, and the oriented box of an entity.
// The world's up axis is +z: the facing kinds turn about it, measured on the ground plane.
#pragma once

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace ae {

class Entity;
class Plane;

enum BillboardRotation : int {
    BILLBOARD_SCREEN_ALIGNED = 1,
    BILLBOARD_FACE_CAMERA = 3,
    BILLBOARD_FACE_CAMERA_UPRIGHT = 4,
};

// Writes the rotation and returns true; returns false, `out` untouched, for any other kind or when
// the camera stands too close to the up axis through the entity for a facing to be defined.
// `reference` is the direction (x, y) the entity faces before the turn.
bool compute_billboard_rotation(int kind, glm::quat& out, const glm::mat4& view, const glm::vec3& position,
                                const glm::vec3& reference);
// The plane the facing kinds project the camera offset onto (z = 0 until set).
void set_billboard_ground_plane(const Plane& plane);

// A box with its own axes. Corners are ordered +z face first: c-X+Y+Z, c-X-Y+Z, c+X-Y+Z, c+X+Y+Z,
// then c+X+Y-Z, c+X-Y-Z, c-X-Y-Z, c-X+Y-Z.
class OBB {
public:
    // The box of the entity's local bounds moved by its world matrix into `corners` (x, y, z each).
    static void from_entity(Entity* entity, float* corners);
    // A box with that centre and those half extents along the unit axes.
    static OBB from_box(const glm::vec3& center, const glm::vec3& half_extents);
    // The world-space corners under `world`; the box keeps its local centre, extents and axes.
    void transform(const glm::mat4& world, float* corners);

    glm::vec3 center{0.0f};
    glm::vec3 half_extents{0.0f};
    std::array<glm::vec3, 3> axes{glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1)};
    std::array<glm::vec3, 8> corners{};
};

}  // namespace ae
