// Queries and operations over an entity's subtree: name search, visibility, boxes, the render
// components' colour and material, the guidance target and the interaction values.
#include <glm/vec4.hpp>

#include "engine/log/log.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/gltf_render_component.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/system/world/pod_render_component.h"

namespace ae {

namespace {

// The first box found is taken as is; each later one widens it to cover both. Example: centre
// (0,0,0) half 1 and centre (3,0,0) half 1 give centre (1.5,0,0), half (2.5,1,1).
void merge_box(EntityBox& box, bool& found, const EntityBox& other) {
    if (!found) {
        box = other;
        found = true;
        return;
    }
    const glm::vec3 low = glm::min(box.center - box.half_extents, other.center - other.half_extents);
    const glm::vec3 high = glm::max(box.center + box.half_extents, other.center + other.half_extents);
    box.center = (low + high) * 0.5f;
    box.half_extents = (high - low) * 0.5f;
}

}  // namespace

// The bits of i pick each corner's sign per axis. The min and max of the eight transformed corners
// give an axis-aligned box, which grows under rotation: a unit cube turned 45° about z gets x and
// y half extents of about 1.414.
EntityBox transform_box(const glm::mat4& matrix, const EntityBox& box) {
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
        const glm::vec3 corner = glm::vec3(matrix * glm::vec4(box.center + sign * box.half_extents, 1.0f));
        low = i == 0 ? corner : glm::min(low, corner);
        high = i == 0 ? corner : glm::max(high, corner);
    }
    return {(low + high) * 0.5f, (high - low) * 0.5f};
}

Entity* Entity::find_entity_by_name(const std::string& name) {
    // Searches depth-first with the entity itself first, then its children in order. The first
    // match is returned, so for a duplicated name the one met earliest wins.
    if (_name == name) return this;
    for (Entity* child : get_children()) {
        if (Entity* found = child->find_entity_by_name(name)) return found;
    }
    return nullptr;
}

bool Entity::is_visible_in_hierarchy() const {
    // Any hidden ancestor hides the entity, whatever its own flag says.
    for (const Entity* e = this; e; e = e->_parent) {
        if (!e->_visible) return false;
    }
    return true;
}

// Sets the colour on the mesh and pod render components where present, then on the whole subtree.
// glTF components are not touched.
void Entity::set_color_factor(float r, float g, float b, float a) {
    if (auto* mesh = static_cast<MeshRenderComponent*>(find_component(COMPONENT_MESH_RENDER))) {
        mesh->color_factor = {r, g, b, a};
    }
    if (auto* pod = static_cast<PodRenderComponent*>(find_component(COMPONENT_POD_RENDER))) {
        pod->color_factor = {r, g, b, a};
    }
    _for_each_child([&](Entity* child) { child->set_color_factor(r, g, b, a); });
}

std::shared_ptr<Material> Entity::get_mesh_gl_material() const {
    const auto* mesh = static_cast<const MeshRenderComponent*>(find_component(COMPONENT_MESH_RENDER));
    return mesh ? mesh->gl_material : nullptr;
}

void Entity::set_component_default_material(int kind, bool recursive) {
    if (!is_component_type_id(kind)) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "no component kind has the type id %d: no default material\n", kind);
        return;
    }
    // Any valid kind other than mesh render returns quietly, also skipping the children. The mesh
    // kind resets the materials of every render component present, pod and glTF included.
    if (kind != COMPONENT_MESH_RENDER) return;
    if (auto* mesh = static_cast<MeshRenderComponent*>(find_component(COMPONENT_MESH_RENDER))) {
        mesh->material = std::make_shared<NyxaMaterial>();
    }
    if (auto* pod = static_cast<PodRenderComponent*>(find_component(COMPONENT_POD_RENDER))) {
        pod->template_material = std::make_shared<NyxaMaterial>();
    }
    if (auto* model = static_cast<GltfRenderComponent*>(find_component(COMPONENT_GLTF_RENDER))) {
        model->set_default_materials();
    }
    if (recursive) _for_each_child([&](Entity* child) { child->set_component_default_material(kind, true); });
}

bool Entity::is_under_hud() const {
    // True when this entity or any ancestor carries a HUD component.
    for (const Entity* e = this; e; e = e->_parent) {
        if (e->_hud) return true;
    }
    return false;
}

void Entity::_collect_bounds(Entity* start, bool local, const glm::mat4* matrix, EntityBox& box, bool& found) {
    // Cameras and lights below a model (ignore_parent) do not widen the model's box; with a given
    // matrix, the first box found decides instead of the start entity.
    const bool first = matrix ? !found : this == start;
    // The return also skips the entity's children. When the start entity itself ignores its
    // parent, nothing is skipped.
    if (!first && !start->ignore_parent && ignore_parent) return;
    // A given matrix is used as is for every entity of the subtree. Local mode uses the identity;
    // otherwise each entity's own world matrix is used.
    const glm::mat4 w = matrix ? *matrix : (local ? glm::mat4(1.0f) : _world_matrix);
    if (auto* mesh = static_cast<MeshRenderComponent*>(find_component(COMPONENT_MESH_RENDER))) {
        merge_box(box, found, transform_box(w, mesh->get_local_bounds()));
    }
    // A pod counts only once it has a model, and its node box is placed through the pod's model
    // matrix first.
    if (auto* pod = static_cast<PodRenderComponent*>(find_component(COMPONENT_POD_RENDER)); pod && pod->get_model()) {
        const PodNodeBox node_box = pod->get_bounds();
        merge_box(box, found, transform_box(w * pod->get_model_matrix(), EntityBox{node_box.centre, node_box.half_extents}));
    }
    if (auto* model = static_cast<GltfRenderComponent*>(find_component(COMPONENT_GLTF_RENDER))) {
        // A glTF model without meshes adds nothing.
        if (!model->meshes.empty()) merge_box(box, found, transform_box(w, model->get_bounds()));
    }
    for (Entity* child : get_children()) child->_collect_bounds(start, local, matrix, box, found);
}

const EntityBox& Entity::calculate_bounds(bool local) {
    EntityBox box;
    bool found = false;
    _collect_bounds(this, local, nullptr, box, found);
    // The result is stored in _local_bounds or _world_bounds and returned by reference. With no
    // geometry found, it is a default-constructed EntityBox.
    EntityBox& stored = local ? _local_bounds : _world_bounds;
    stored = box;
    return stored;
}

EntityBox Entity::calculate_bounds_with_matrix(const glm::mat4& matrix) {
    EntityBox box;
    bool found = false;
    _collect_bounds(this, false, &matrix, box, found);
    return box;
}

const BoundingBox& Entity::update_bounding_box() {
    const EntityBox& box = calculate_bounds(false);
    // Converts the centre and half extents into min and max corners.
    _bounding_box = BoundingBox(box.center - box.half_extents, box.center + box.half_extents);
    return _bounding_box;
}

Entity* Entity::mark_guidance_target(const std::string& name) {
    Entity* marked = nullptr;
    // Every entity of the subtree is visited: a matching name is marked and every other mark is
    // cleared. When several names match, the last one visited is returned.
    if (_name == name) {
        _guidance_mark = true;
        _guidance_target_name = name;
        marked = this;
    } else {
        _guidance_mark = false;
        _guidance_target_name.clear();
    }
    for (Entity* child : get_children()) {
        if (Entity* found = child->mark_guidance_target(name)) marked = found;
    }
    return marked;
}

Entity* Entity::find_guidance_target() {
    // Returns the first marked entity found in depth-first order. A marked entity whose stored
    // name is not its own looks for that name in its subtree and passes the mark on.
    if (!_guidance_mark) {
        for (Entity* child : get_children()) {
            if (Entity* found = child->find_guidance_target()) return found;
        }
        return nullptr;
    }
    if (_guidance_target_name == _name) return this;
    Entity* target = find_entity_by_name(_guidance_target_name);
    if (!target) return nullptr;
    target->_guidance_mark = true;
    target->_guidance_target_name = _guidance_target_name;
    _guidance_mark = false;
    _guidance_target_name.clear();
    return target;
}

namespace {

void set_interaction(const std::string& name, const char* key, float value) {
    // Values are kept by entity name, so entities with the same name share them.
    EntityInteractionInfo::get_instance()->set_value(name, key, &value);
}

float get_interaction(const std::string& name, const char* key) {
    // Starts at 0, which is what comes back if get_value does not write it.
    float value = 0.0f;
    EntityInteractionInfo::get_instance()->get_value(name, key, &value);
    return value;
}

}  // namespace

void Entity::set_touch_zone_radius(float radius) { set_interaction(_name, "touch_zone_radius", radius); }
float Entity::get_touch_zone_radius() const { return get_interaction(_name, "touch_zone_radius"); }
void Entity::set_min_scale(float scale) { set_interaction(_name, "min_scale", scale); }
float Entity::get_min_scale() const { return get_interaction(_name, "min_scale"); }
void Entity::set_max_scale(float scale) { set_interaction(_name, "max_scale", scale); }
float Entity::get_max_scale() const { return get_interaction(_name, "max_scale"); }

}  // namespace ae
