/*
 * Implements the predicates a hit test uses to accept an entity. Each rejects null first. The
 * three derived ones share a helper that needs touchable and visible in hierarchy, while the base
 * is satisfied by the entity's own visible flag.
 */
#include "engine/input/hit_filters.h"

#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"

namespace ae {

namespace {

bool touchable_and_shown(const Entity* entity) { return entity->is_touchable() && entity->is_visible_in_hierarchy(); }

// Any one of the three render components is enough, and the loop returns at the first one found.
bool drawn(const Entity* entity) {
    for (int kind : {COMPONENT_MESH_RENDER, COMPONENT_POD_RENDER, COMPONENT_GLTF_RENDER}) {
        if (entity->find_component(kind)) return true;
    }
    return false;
}

}  // namespace

bool HitFliterBase::check(Entity* entity) { return entity && entity->is_touchable() && entity->is_visible(); }

bool HitFliter::check(Entity* entity) {
    return entity && !entity->get_hud() && !entity->get_camera() && !entity->find_component(COMPONENT_LIGHT) &&
           touchable_and_shown(entity);
}

bool HitOldClickFliter::check(Entity* entity) {
    return entity && drawn(entity) && !entity->get_hud() && touchable_and_shown(entity);
}

bool HitHudFliter::check(Entity* entity) { return entity && entity->is_under_hud() && touchable_and_shown(entity); }

}  // namespace ae
