// The late pass steps that depend on the camera: following a screen anchor and facing the camera.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/system/world/billboard.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/hud_component.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/transform_component.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Null when there is no current scene; otherwise whatever the scene reports as its active
// perspective camera. Both callers skip their step on null.
CameraComponent* active_perspective_camera() {
    Scene* scene = world_current_scene();
    return scene ? scene->find_active_camera(PROJECTION_PERSPECTIVE) : nullptr;
}

// True when any of the quaternion's four parts is NaN. Callers then keep the previous rotation
// instead of writing this one.
bool has_nan(const glm::quat& q) { return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w); }

// Screen ratios (0..1, y down) of a world point.
glm::vec2 project_to_screen(const glm::mat4& projection_view, const glm::vec3& point) {
    const glm::vec4 c = projection_view * glm::vec4(point, 1.0f);
    const glm::vec2 n = glm::vec2(c) / c.w;
    // Dividing by w gives coordinates in -1..1, and y is flipped so that it grows downward.
    // Example: n = (0, 0) gives (0.5, 0.5), the centre; n.y = 1, the top edge, gives 0.
    return {0.5f * n.x + 0.5f, 1.0f - (0.5f * n.y + 0.5f)};
}

}  // namespace

void Entity::set_screen_anchor(Entity* anchor, bool use_offset, const glm::vec3& offset, bool orient,
                               const glm::vec3& direction) {
    // A null anchor leaves every current anchor setting as it is.
    if (!anchor) return;
    _anchor = anchor;
    // Offset and orientation are only switched on here. Passing false keeps what an earlier call
    // set; only clear_screen_anchor switches them off.
    if (use_offset) {
        _anchor_offset = true;
        _anchor_offset_value = offset;
    }
    if (orient) {
        _anchor_orient = true;
        // Normalized, so a direction of (0, 2, 0) is stored as (0, 1, 0).
        _anchor_direction = direction / glm::length(direction);
    }
    _refresh_walks();
}

void Entity::clear_screen_anchor() {
    _anchor = nullptr;
    _anchor_offset = false;
    _anchor_orient = false;
    _anchor_offset_value = glm::vec3(0.0f);
    _anchor_direction = glm::vec3(0.0f);
    _refresh_walks();
}

void Entity::set_hud_position(bool in_ratio, float x, float y) {
    auto* hud = static_cast<HudComponent*>(_hud);
    if (!hud) return;
    // Pixel values become ratios of the screen size, so x 320 on a 640-wide screen gives 0.5. A
    // non-positive size drops the call instead of dividing by zero.
    if (!in_ratio) {
        const int width = world_screen_width();
        const int height = world_screen_height();
        if (width <= 0 || height <= 0) return;
        x /= float(width);
        y /= float(height);
    }
    hud->set_screen_position(x, y);
}

void Entity::_follow_screen_anchor() {
    // Runs only when this entity ignores its parent while the anchor does not, and both are
    // visible.
    if (!_anchor || !ignore_parent || _anchor->ignore_parent || !_visible || !_anchor->_visible) return;
    const glm::mat4& anchor_world = _anchor->_world_matrix;
    glm::vec3 p(anchor_world[3]);
    // The offset is expressed in the anchor's own axes: the upper 3×3 of its world matrix rotates
    // and scales it.
    if (_anchor_offset) p += glm::mat3(anchor_world) * _anchor_offset_value;
    CameraComponent* camera = active_perspective_camera();
    if (!camera) return;
    const glm::mat4 projection_view = camera->get_projection_matrix() * camera->get_view_matrix();
    const glm::vec2 screen = project_to_screen(projection_view, p);
    if (auto* hud = static_cast<HudComponent*>(_hud)) hud->set_screen_position(screen.x, screen.y);
    if (!_anchor_orient || !_transform) return;
    // A second point 100 units along the anchor's rotated direction is projected. The on-screen
    // vector from the first point to it sets a roll about z.
    const glm::vec3 p2 = p + _anchor->get_world_rotation() * (100.0f * _anchor_direction);
    const glm::vec2 d = project_to_screen(projection_view, p2) - screen;
    // The angle from screen-up, which is -y because y grows downward: d = (0, -1) gives 0 and d =
    // (1, 0) gives π/2, negated to -π/2 since d.x >= 0. A zero-length d gives NaN, which has_nan
    // rejects below.
    float angle = std::acos(-d.y / glm::length(d));
    if (d.x >= 0.0f) angle = -angle;
    const glm::quat rotation =
        _transform->initial_rotation * glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
    if (!has_nan(rotation)) _transform->rotation = rotation;
}

void Entity::_apply_billboard() {
    // Only kinds 1 to 3 are handled, and only on entities with a transform outside any HUD
    // subtree. The guard keeps index 0 of the table from being read.
    if (_billboard_kind <= 0 || _billboard_kind > 3 || !_transform || is_under_hud()) return;
    static const int k_rotation_kinds[] = {0, BILLBOARD_SCREEN_ALIGNED, BILLBOARD_FACE_CAMERA,
                                           BILLBOARD_FACE_CAMERA_UPRIGHT};
    const int kind = k_rotation_kinds[_billboard_kind];
    CameraComponent* camera = active_perspective_camera();
    if (!camera) return;
    const bool screen_aligned = kind == BILLBOARD_SCREEN_ALIGNED;
    // Screen-aligned billboards pass a zero position and a zero reference. The other kinds pass
    // the entity's world position and world up (0, 1, 0).
    const glm::vec3 position = screen_aligned ? glm::vec3(0.0f) : glm::vec3(_world_matrix[3]);
    const glm::vec3 reference = screen_aligned ? glm::vec3(0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    glm::quat turn;
    if (!compute_billboard_rotation(kind, turn, camera->get_view_matrix(), position, reference)) return;
    // The camera turn is applied on top of the initial rotation. A false return from
    // compute_billboard_rotation above leaves the rotation unchanged.
    const glm::quat rotation = turn * _transform->initial_rotation;
    if (!has_nan(rotation)) _transform->rotation = rotation;
}

}  // namespace ae
