// Hit testing of one scene: which entities lie under a screen point. The ray test casts a world
// ray through the active camera and intersects the boxes of the entities a filter accepts; the
// touch-zone test projects each entity's box centre to the screen and accepts a finger within the
// entity's touch-zone radius. Screen points are pixels from the top-left corner, y downwards; the
// screen size comes from the world host. Keeps nothing between queries but the case's picking
// rules, read once when it is made.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/base/math/ar_vec2.h"
#include "engine/input/hit_filters.h"
#include "engine/input/hit_result.h"
#include "engine/input/input_lifetime.h"
#include "engine/input/ray.h"

namespace ae {

class Entity;
class Scene;

class RayCaster {
public:
    // The scene is not owned and may be null.
    explicit RayCaster(Scene* scene);
    RayCaster(const RayCaster&) = delete;
    RayCaster& operator=(const RayCaster&) = delete;

    // Through the scene's first enabled perspective camera; the default ray without a scene, a
    // camera or a screen size.
    Ray ray_from_screen(const glm::vec2& point) const;
    Ray ray_from_screen(const ARVec2& point) const { return ray_from_screen(point.to_glm()); }
    // Straight into the screen from the first enabled orthographic camera's near plane.
    Ray hud_ray_from_screen(const glm::vec2& point) const;
    Ray hud_ray_from_screen(const ARVec2& point) const { return hud_ray_from_screen(point.to_glm()); }

    // A script's query: every hit from the root, sorted, with `count` and the nodes set by the
    // query name; an empty result without a scene.
    std::unique_ptr<HitResult> get_hit_result(const Ray& ray, const std::string& query);
    std::unique_ptr<HitResult> get_hud_hit_result(const Ray& ray, const std::string& query);

    // Append unsorted entries from the root; false without a scene, else whether any was appended.
    bool hit_test(const Ray& ray, HitResult* result);
    bool hud_hit_test(const Ray& ray, HitResult* result);
    bool old_click_hit_test(const Ray& ray, HitResult* result);

    // The ray walk over the entity's subtree, parents before children, siblings in binding order.
    bool collect_hits(Entity* entity, const Ray& ray, HitResult* result, HitFliterBase* filter);
    // The touch-zone walk; a camera or light, or a HUD subtree when HUD entities are refused,
    // hides its whole subtree.
    bool collect_touch_zone_hits(Entity* entity, HitResult* result, const glm::vec2& point, bool hud_allowed);
    // Whether `point` lies strictly within `radius` pixels of where `center` shows on screen;
    // writes the distance from the camera to `center` when it does.
    bool touch_zone_test(const glm::vec2& point, const glm::vec3& center, bool hud, float& distance,
                         float radius) const;

    bool is_compat() const { return _compat; }

private:
    bool _walk_from_root(const Ray& ray, HitResult* result, HitFliterBase* filter);
    std::unique_ptr<HitResult> _query(const Ray& ray, const std::string& query, HitFliterBase* filter);

    LifetimeNote<InputObjectKind> _lifetime{this, InputObjectKind::RayCaster};
    // With it, a hit's distance is where the ray enters the box; without it, the distance from the
    // ray's origin to the box centre.
    bool _compat;
    Scene* _scene;
    HitFliter _normal_filter;
    HitHudFliter _hud_filter;
    HitOldClickFliter _old_click_filter;
};

}  // namespace ae
