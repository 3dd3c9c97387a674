/*
 * Implements the camera: it loads and saves the projection and viewport record, fills a
 * CameraEntry for the render queue each frame, and converts a perspective matrix back into fov,
 * near and far. A transition stores its start and target view matrices. Each update adds the
 * frame's milliseconds to the elapsed time and writes the interpolated view into the entity as a
 * world matrix (its inverse). Once the elapsed time reaches the duration, stop_transition snaps
 * the pose to the target.
 */
#include "engine/system/world/camera_component.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "engine/rendering/render/camera_projection.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/world_host.h"

namespace ae {

glm::mat4 interpolate_view_matrix(const glm::mat4& a, const glm::mat4& b, float t) {
    // r keeps only A's rotation, with the translation dropped. q = B times the transpose of r is
    // the turn that carries A's rotation onto B's, given that both upper 3x3 blocks are pure
    // rotations.
    const glm::mat4 r{glm::mat3(a)};
    const glm::mat4 q = b * glm::transpose(r);
    const glm::quat turn = glm::quat_cast(glm::mat3(q));
    glm::mat4 result = r;
    const float angle = glm::angle(turn);
    // Turning r by angle times t about the turn's axis gives the partial rotation: a 90 degree
    // turn at t = 0.5 rotates A by 45 degrees. An angle of 0 has no defined axis, so r is kept.
    if (angle > 0.0f) {
        const glm::vec3 axis = glm::normalize(glm::axis(turn));
        result = glm::rotate(glm::mat4(1.0f), angle * t, axis) * r;
    }
    // The translation column is a straight lerp: x going from 0 to 10 at t = 0.3 gives 3.
    result[3] = glm::vec4(glm::vec3(a[3]) + (glm::vec3(b[3]) - glm::vec3(a[3])) * t, 1.0f);
    return result;
}

void CameraComponent::apply_data() {
    auto data = get_data().asReader();
    const auto type = static_cast<int>(data.getType());
    // Only types 0 and 1 are taken; any other stored type leaves the current projection_type.
    if (type == 0 || type == 1) projection_type = static_cast<uint8_t>(type);
    values[0] = data.getFov();
    values[1] = data.getZNear();
    values[2] = data.getZFar();
    // Entries 3 to 5 get the perspective layout that set_perspective uses, since the record
    // carries only fov, near and far.
    values[3] = 0.0f;
    values[4] = 0.0f;
    values[5] = 1.0f;
    bloom_blur_radius = 1;
    auto v = data.getViewport();
    viewport = {v.getX(), v.getY(), v.getW(), v.getH()};
}

void CameraComponent::write_back() {
    auto data = get_data();
    // A projection_type outside the enum is not written, so the record keeps its stored type.
    if (projection_type <= PROJECTION_ORTHOGRAPHIC) {
        data.setType(static_cast<cproto::CameraComponentData::ProjectionType>(projection_type));
    }
    data.setFov(values[0]);
    data.setZNear(values[1]);
    data.setZFar(values[2]);
    auto v = data.getViewport();
    v.setX(viewport[0]);
    v.setY(viewport[1]);
    v.setW(viewport[2]);
    v.setH(viewport[3]);
}

void CameraComponent::render(float) {
    RenderQueue* queue = world_render_queue();
    if (!queue) return;
    CameraEntry entry;
    entry.projection_type = projection_type;
    entry.values = values;
    entry.bloom_blur_radius = bloom_blur_radius;
    entry.viewport = viewport;
    entry.view = get_view_matrix();
    entry.enabled = enabled;
    entry.first_sort_switch = first_sort_switch;
    entry.second_sort_switch = second_sort_switch;
    queue->add_camera(entry);
}

void CameraComponent::update(float rate) {
    if (!_running) return;
    _elapsed += frame_milliseconds(rate);
    if (_elapsed < _duration) {
        const float t = static_cast<float>(_elapsed) / static_cast<float>(_duration);
        get_entity()->set_world_matrix(glm::inverse(interpolate_view_matrix(_start, _target, t)));
    } else {
        // The pose snaps exactly to the target here, whatever fraction the last step would have
        // given.
        stop_transition();
    }
}

void CameraComponent::set_perspective(float fov, float near, float far) {
    projection_type = PROJECTION_PERSPECTIVE;
    values = {fov, near, far, 0.0f, 0.0f, 1.0f};
}

void CameraComponent::set_orthographic(float left, float right, float bottom, float top, float near, float far) {
    projection_type = PROJECTION_ORTHOGRAPHIC;
    values = {left, right, bottom, top, near, far};
}

glm::mat4 CameraComponent::get_view_matrix() const { return glm::inverse(get_entity()->get_world_matrix()); }

glm::mat4 CameraComponent::get_projection_matrix() const {
    // The aspect is width over height: 1920 by 1080 gives about 1.78.
    const float aspect = static_cast<float>(world_screen_width()) / static_cast<float>(world_screen_height());
    return camera_projection(projection_type, values, aspect);
}

void CameraComponent::apply_projection(const glm::mat4& p) {
    // p[1][1] is cot(fov/2), so fov = 2 atan(1/p[1][1]) converted from radians to degrees by
    // 180/pi. For example, p[1][1] = 1 gives 90.
    values[0] = static_cast<float>(2.0 * std::atan(1.0 / p[1][1]) * 57.29577951308232);
    // For a GL-style matrix, k works out to near/far, and far follows from p[3][2] = -2 far
    // near/(far - near). With near 1 and far 100, k = 0.01 and values[2] recovers 100.
    const float k = (p[2][2] + 1.0f) / (p[2][2] - 1.0f);
    values[2] = p[3][2] * (k - 1.0f) / (2.0f * k);
    values[1] = k * values[2];
}

void CameraComponent::start_transition(const glm::mat4& target, int duration_ms) {
    start_transition_from(get_view_matrix(), target, duration_ms);
}

void CameraComponent::start_transition_from(const glm::mat4& start, const glm::mat4& target, int duration_ms) {
    if (_running) stop_transition();
    // After a running transition has been ended at its target, a zero duration leaves the view
    // there.
    if (duration_ms == 0) return;
    _running = true;
    _start = start;
    _target = target;
    _duration = duration_ms;
    _elapsed = 0;
}

void CameraComponent::stop_transition() {
    if (!_running) return;
    _running = false;
    // _target is a view matrix, so the entity receives its inverse as the camera pose.
    get_entity()->set_world_matrix(glm::inverse(_target));
}

}  // namespace ae
