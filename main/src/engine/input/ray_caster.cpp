/*
 * Builds picking rays from screen points and answers hit queries by walking the scene's entity
 * tree from its root. The perspective ray starts at the camera's eye and points through the
 * unprojected screen point, while the HUD ray starts on the orthographic camera's near plane and
 * points along -z. Every ray test goes through _walk_from_root and collect_hits, which append
 * entries with a null node and in tree order. Only the script queries then sort the entries, set
 * count and all, and look up each entry's script node. The touch-zone walk needs no ray: it
 * projects box centres onto the screen and compares pixel distances.
 */
#include "engine/input/ray_caster.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

#include "engine/input/compat_version.h"
#include "engine/input/script_node_hook.h"
#include "engine/system/world/camera_component.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/scene.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

// Held as floats so that the divisions in to_device and touch_zone_test stay in floating point.
struct Screen {
    float width;
    float height;
};

// Leaves `screen` untouched and answers false when either dimension is zero or negative, so no
// caller divides by a zero size.
bool screen_size(Screen& screen) {
    const int width = world_screen_width();
    const int height = world_screen_height();
    if (width <= 0 || height <= 0) return false;
    screen = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

// Normalised device coordinates of a screen point; y grows upwards there.
glm::vec2 to_device(const glm::vec2& point, const Screen& screen) {
    // On an 800 x 600 screen, (400, 300) maps to (0, 0), the top-left (0, 0) maps to (-1, 1), and
    // (800, 600) maps to (1, -1).
    return {(2.0f * point.x - screen.width) / screen.width, (screen.height - 2.0f * point.y) / screen.height};
}

}  // namespace

// The compat flag is read once, so a later change of the compat version does not affect this
// caster.
RayCaster::RayCaster(Scene* scene) : _compat(is_compat_version()), _scene(scene) {}

Ray RayCaster::ray_from_screen(const glm::vec2& point) const {
    CameraComponent* camera = _scene ? _scene->find_active_camera(PROJECTION_PERSPECTIVE) : nullptr;
    Screen screen{};
    // Any missing piece gives the default ray: origin zero, direction +z.
    if (!camera || !screen_size(screen)) return Ray();
    const glm::vec2 device = to_device(point, screen);
    // The inverse view is the camera's world matrix, and its fourth column is the eye position
    // used as the ray origin below.
    const glm::mat4 inverse_view = glm::inverse(camera->get_view_matrix());
    const glm::mat4 m = inverse_view * glm::inverse(camera->get_projection_matrix());
    // Scaling by the far and near distances stands in for the division by w of a perspective
    // projection.
    const glm::vec3 far_point = glm::vec3(camera->get_far() * (m * glm::vec4(device, 1.0f, 1.0f)));
    // Device depth -1 is the near plane and +1 is the far plane.
    const glm::vec3 near_point = glm::vec3(camera->get_near() * (m * glm::vec4(device, -1.0f, 1.0f)));
    // Normalising makes every distance reported by the Ray tests a world distance.
    return Ray(glm::vec3(inverse_view[3]), glm::normalize(far_point - near_point));
}

Ray RayCaster::hud_ray_from_screen(const glm::vec2& point) const {
    CameraComponent* camera = _scene ? _scene->find_active_camera(PROJECTION_ORTHOGRAPHIC) : nullptr;
    Screen screen{};
    if (!camera || !screen_size(screen)) return Ray();
    // No view matrix is applied, so the origin stays in the orthographic camera's own space. For
    // an orthographic projection the inverse keeps w at 1, so no division is needed.
    const glm::vec4 origin = glm::inverse(camera->get_projection_matrix()) * glm::vec4(to_device(point, screen), -1.0f, 1.0f);
    return Ray(glm::vec3(origin), glm::vec3(0.0f, 0.0f, -1.0f));
}

std::unique_ptr<HitResult> RayCaster::get_hit_result(const Ray& ray, const std::string& query) {
    return _query(ray, query, &_normal_filter);
}

std::unique_ptr<HitResult> RayCaster::get_hud_hit_result(const Ray& ray, const std::string& query) {
    return _query(ray, query, &_hud_filter);
}

// With no entries, count and all keep the defaults HitResult gives them. A query name other than
// the two below still gets its sorted entries and nodes.
std::unique_ptr<HitResult> RayCaster::_query(const Ray& ray, const std::string& query, HitFliterBase* filter) {
    auto result = std::make_unique<HitResult>();
    _walk_from_root(ray, result.get(), filter);
    result->sort_by_distance();
    result->type = query;
    if (result->entries.empty()) return result;
    if (query == "all_hit") {
        result->count = static_cast<int>(result->entries.size());
        result->all = 1;
    } else if (query == "first_hit") {
        // Only the count is cut to 1; every entry stays in the list.
        result->count = 1;
    }
    // The node is looked up by entity name through the installed hook, and it is null without one.
    for (HitEntry& entry : result->entries) entry.node = script_node_with_name(_scene, entry.entity->get_name());
    return result;
}

// These three tests differ only in the filter that decides which entities are tested.
bool RayCaster::hit_test(const Ray& ray, HitResult* result) { return _walk_from_root(ray, result, &_normal_filter); }

bool RayCaster::hud_hit_test(const Ray& ray, HitResult* result) { return _walk_from_root(ray, result, &_hud_filter); }

bool RayCaster::old_click_hit_test(const Ray& ray, HitResult* result) {
    return _walk_from_root(ray, result, &_old_click_filter);
}

bool RayCaster::_walk_from_root(const Ray& ray, HitResult* result, HitFliterBase* filter) {
    return _scene && collect_hits(_scene->get_root_entity(), ray, result, filter);
}

bool RayCaster::collect_hits(Entity* entity, const Ray& ray, HitResult* result, HitFliterBase* filter) {
    if (!entity || !result || !filter) return false;
    bool appended = false;
    // The filter decides only for this entity; its children are walked whatever it answers.
    if (filter->filter(entity)) {
        const EntityBox& box = entity->calculate_bounds(false);
        const float t = ray.intersects_bounds(box.center, box.half_extents);
        // A box that holds the ray origin gives a negative entry distance and is not recorded.
        if (t >= 0.0f) {
            // For a unit ray from the origin along +z and a box centred at (0, 0, 10) with half
            // extents 1, compat records 9 and otherwise 10.
            const float distance = _compat ? t : glm::distance(ray.get_origin(), box.center);
            result->entries.push_back({nullptr, entity, distance});
            appended = true;
        }
    }
    // The recursive call comes first so that it always runs. The other order would short-circuit
    // and skip every later subtree once anything was appended.
    for (Entity* child : entity->get_children()) appended = collect_hits(child, ray, result, filter) || appended;
    return appended;
}

bool RayCaster::collect_touch_zone_hits(Entity* entity, HitResult* result, const glm::vec2& point, bool hud_allowed) {
    if (!entity || !result) return false;
    // A camera or a light prunes its whole subtree before visibility is checked.
    if (entity->get_camera() || entity->find_component(COMPONENT_LIGHT)) return false;
    const bool hud = entity->is_under_hud();
    if (hud && !hud_allowed) return false;
    bool appended = false;
    // An invisible or untouchable entity is skipped itself, but its children are still visited.
    if (entity->is_visible_in_hierarchy() && entity->is_touchable()) {
        const glm::vec3 center = entity->calculate_bounds(false).center;
        float distance = 0.0f;
        if (touch_zone_test(point, center, hud, distance, entity->get_touch_zone_radius())) {
            result->entries.push_back({nullptr, entity, distance});
            appended = true;
        }
    }
    for (Entity* child : entity->get_children()) {
        // The call comes before `||` for the same reason as in collect_hits.
        appended = collect_touch_zone_hits(child, result, point, hud_allowed) || appended;
    }
    return appended;
}

bool RayCaster::touch_zone_test(const glm::vec2& point, const glm::vec3& center, bool hud, float& distance,
                                float radius) const {
    // The negated comparison also rejects a NaN radius.
    if (!(radius > 0.0f) || !_scene) return false;
    // HUD entities are projected through an orthographic camera and all others through a
    // perspective one.
    Entity* camera_entity = _scene->find_first_camera_entity(hud ? PROJECTION_ORTHOGRAPHIC : PROJECTION_PERSPECTIVE);
    Screen screen{};
    if (!camera_entity || !screen_size(screen)) return false;
    const CameraComponent& camera = *camera_entity->get_camera();
    const glm::vec4 clip = camera.get_projection_matrix() * camera.get_view_matrix() * glm::vec4(center, 1.0f);
    // A centre behind the camera would project mirrored through the eye; it is not on screen.
    if (!(clip.w > 0.0f)) return false;
    // Maps device coordinates to pixels with y flipped to match touch points: x/w = 0 gives width
    // / 2, and y/w = 1 gives row 0.
    const glm::vec2 on_screen((clip.x / clip.w * 0.5f + 0.5f) * screen.width,
                              screen.height - (clip.y / clip.w * 0.5f + 0.5f) * screen.height);
    // The test is strict, and a NaN distance fails it.
    if (!(glm::distance(on_screen, point) < radius)) return false;
    // The reported distance is in world units from the camera entity's position, not the pixel
    // distance just tested.
    distance = glm::distance(center, glm::vec3(camera_entity->get_world_matrix()[3]));
    return true;
}

}  // namespace ae
