/*
 * Gives callers a flat set of functions over an ARNode: typed property get and set by string key,
 * parent and named-child lookup, a rotation axis kept per entity, and material uniforms. Each
 * function first tests the node with is_no_object. On a failed test a getter returns a fixed
 * default and a setter does nothing, so the node's members are never reached. The rotation axis is
 * kept in the EntityInteractionInfo singleton, and uniforms go to the material of the entity's
 * first mesh render component.
 */
#include "engine/warpper/native_node_api.h"

#include "engine/base/math/ar_mat44.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/entity_interaction_info.h"
#include "engine/system/world/mesh_render_component.h"
#include "engine/warpper/ar_node.h"
#include "engine/warpper/native_scene_api.h"

namespace ae {

namespace {

// The material of the entity's first mesh component; null without a live entity, a mesh
// component or its material.
NyxaMaterial* first_mesh_material(ARNode* node) {
    if (is_no_object(node)) return nullptr;
    Entity* entity = node->get_entity();
    if (!entity) return nullptr;
    // The static_cast relies on the lookup by COMPONENT_MESH_RENDER giving a MeshRenderComponent.
    auto* mesh = static_cast<MeshRenderComponent*>(entity->find_component(COMPONENT_MESH_RENDER));
    return mesh ? mesh->material.get() : nullptr;
}

}  // namespace

std::string ar_node_get_string_property(ARNode* node, const std::string& key) {
    return is_no_object(node) ? std::string() : node->get_property_string(key);
}

void ar_node_set_string_property(ARNode* node, const std::string& key, const std::string& value) {
    if (!is_no_object(node)) node->set_property_string(key, value);
}

// The name goes through the string property, so a node that fails is_no_object gets the empty
// string.
std::string ar_node_get_name(ARNode* node) { return ar_node_get_string_property(node, "name"); }

glm::mat4 ar_node_get_mat44_property(ARNode* node, const std::string& key) {
    // glm::mat4(0.0f) is the all-zero matrix, not the identity that glm::mat4(1.0f) would give.
    return is_no_object(node) ? glm::mat4(0.0f) : node->get_property_mat44(key).to_glm();
}

void ar_node_set_mat44_property(ARNode* node, const std::string& key, const glm::mat4& value) {
    if (!is_no_object(node)) node->set_property_mat44(key, ARMat44(value));
}

ARVec3 ar_node_get_vec3_property(ARNode* node, const std::string& key) {
    return is_no_object(node) ? ARVec3() : node->get_property_vec3(key);
}

void ar_node_set_vec3_property(ARNode* node, const std::string& key, float x, float y, float z) {
    if (!is_no_object(node)) node->set_property_vec3(key, ARVec3(x, y, z));
}

ARVec4 ar_node_get_vec4_property(ARNode* node, const std::string& key) {
    return is_no_object(node) ? ARVec4() : node->get_property_vec4(key);
}

void ar_node_set_vec4_property(ARNode* node, const std::string& key, const ARVec4& value) {
    if (!is_no_object(node)) node->set_property_vec4(key, value);
}

ARQuat ar_node_get_quat_property(ARNode* node, const std::string& key) {
    return is_no_object(node) ? ARQuat() : node->get_property_quat(key);
}

void ar_node_set_quat_property(ARNode* node, const std::string& key, const ARQuat& value) {
    if (!is_no_object(node)) node->set_property_quat(key, value);
}

float ar_node_get_float_property(ARNode* node, const std::string& key) {
    return is_no_object(node) ? 0.0f : node->get_property_float(key);
}

void ar_node_set_float_property(ARNode* node, const std::string& key, float value) {
    if (!is_no_object(node)) node->set_property_float(key, value);
}

void ar_node_set_rotate_world_axis(ARNode* node, float x, float y, float z) {
    Entity* entity = is_no_object(node) ? nullptr : node->get_entity();
    if (!entity) return;
    const ARVec3 axis(x, y, z);
    // The axis is stored under the entity's name and the key world_rotate_axis, not on the node,
    // and ar_node_get_rotate_world_axis reads it back from there.
    EntityInteractionInfo::get_instance()->set_value(entity->get_name(), "world_rotate_axis", &axis);
}

ARVec3 ar_node_get_rotate_world_axis(ARNode* node) {
    // The axis stays zero for a node that fails is_no_object or has no entity.
    ARVec3 axis(0.0f, 0.0f, 0.0f);
    Entity* entity = is_no_object(node) ? nullptr : node->get_entity();
    if (entity) EntityInteractionInfo::get_instance()->get_value(entity->get_name(), "world_rotate_axis", &axis);
    return axis;
}

// Both lookups return null for a node that fails is_no_object.
ARNode* ar_node_get_parent_node(ARNode* node) { return is_no_object(node) ? nullptr : node->parent_node(); }

ARNode* ar_node_get_child_node_by_name(ARNode* node, const std::string& name) {
    return is_no_object(node) ? nullptr : node->sub_node_with_name(name);
}

void ar_node_update_uniform(ARNode* node, const std::string& name, const ARVec4& value) {
    if (NyxaMaterial* material = first_mesh_material(node)) {
        // The vector is packed in x, y, z, w order; with no material the update is dropped without
        // a log line.
        const float vector[4] = {value.x, value.y, value.z, value.w};
        material->set_uniform_vec4(name, vector);
    }
}

void ar_node_update_uniform_array(ARNode* node, const std::string& name, uint16_t count, const float* floats) {
    // Empty input is refused before the material lookup, and `count` goes to the material
    // unchanged along with the pointer.
    if (!floats || count == 0) return;
    if (NyxaMaterial* material = first_mesh_material(node)) material->set_uniform_mat4(name, count, floats);
}

}  // namespace ae
