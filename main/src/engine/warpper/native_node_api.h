// The node half of the engine side of the Java 3D classes: key-value properties of a node (or of a
// camera, which is a node) by key, its hierarchy, its interaction record and the uniforms of its
// mesh material. A node of null or -1 is no node: getters give zero values, setters do nothing.
#pragma once

#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "engine/base/math/ar_quat.h"
#include "engine/base/math/ar_vec3.h"
#include "engine/base/math/ar_vec4.h"

namespace ae {

class ARNode;

std::string ar_node_get_string_property(ARNode* node, const std::string& key);
void ar_node_set_string_property(ARNode* node, const std::string& key, const std::string& value);
// The "name" property.
std::string ar_node_get_name(ARNode* node);
// Column-major; zeros for no node.
glm::mat4 ar_node_get_mat44_property(ARNode* node, const std::string& key);
void ar_node_set_mat44_property(ARNode* node, const std::string& key, const glm::mat4& value);
ARVec3 ar_node_get_vec3_property(ARNode* node, const std::string& key);
void ar_node_set_vec3_property(ARNode* node, const std::string& key, float x, float y, float z);
ARVec4 ar_node_get_vec4_property(ARNode* node, const std::string& key);
void ar_node_set_vec4_property(ARNode* node, const std::string& key, const ARVec4& value);
ARQuat ar_node_get_quat_property(ARNode* node, const std::string& key);
void ar_node_set_quat_property(ARNode* node, const std::string& key, const ARQuat& value);
float ar_node_get_float_property(ARNode* node, const std::string& key);
void ar_node_set_float_property(ARNode* node, const std::string& key, float value);

// "world_rotate_axis" of the interaction record kept under the entity's name; (0, 0, 0) and
// nothing stored without a live entity.
void ar_node_set_rotate_world_axis(ARNode* node, float x, float y, float z);
ARVec3 ar_node_get_rotate_world_axis(ARNode* node);

ARNode* ar_node_get_parent_node(ARNode* node);
ARNode* ar_node_get_child_node_by_name(ARNode* node, const std::string& name);

// On the material of the entity's first mesh component only; glTF models and the other mesh
// components are not touched. `floats` holds `count` column-major 4x4 matrices.
void ar_node_update_uniform(ARNode* node, const std::string& name, const ARVec4& value);
void ar_node_update_uniform_array(ARNode* node, const std::string& name, uint16_t count, const float* floats);

}  // namespace ae
