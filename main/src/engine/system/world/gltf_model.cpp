/*
 * Computes world-space bounds for glTF meshes: each local box is moved by its node's world matrix,
 * or for a skinned mesh by its joint matrix, and merged into one total box. Both `update`
 * overrides read node world matrices, so they run after those matrices are recomputed.
 */
#include "engine/system/world/gltf_model.h"

#include <glm/vec4.hpp>

namespace ae {

AABB transform_aabb(const glm::mat4& matrix, const AABB& box) {
    AABB moved;
    if (!box.is_valid()) return moved;
    const glm::vec3 corners[2] = {box.get_min(), box.get_max()};
    // The bits of i choose min or max per axis: i = 5 (binary 101) gives (max.x, min.y, max.z).
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner(corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z);
        moved.merge(glm::vec3(matrix * glm::vec4(corner, 1.0f)));
    }
    return moved;
}

void Model::update(const std::vector<GltfNode>& nodes) {
    _total.reset();
    for (size_t i = 0; i < _boxes.size(); ++i) {
        // A box whose node index lies past the node list is skipped rather than read out of range.
        if (_box_nodes[i] >= nodes.size()) continue;
        _total.merge(transform_aabb(nodes[_box_nodes[i]].world, _boxes[i]));
    }
}

void Model::add_bounds(const AABB& box, uint16_t node) {
    _boxes.push_back(box);
    _box_nodes.push_back(node);
}

// Linear search that returns the first box recorded for the node.
AABB Model::get_node_bounds(uint16_t node) const {
    for (size_t i = 0; i < _boxes.size(); ++i) {
        if (_box_nodes[i] == node) return _boxes[i];
    }
    return AABB();
}

void SkinnedModel::add_joint(int32_t node, const glm::mat4& inverse_bind) {
    _joints.push_back(SkinJoint{node, inverse_bind});
    // The joint matrix starts as the inverse bind until the first `update_joint_matrices`.
    _joint_matrices.push_back(inverse_bind);
}

void SkinnedModel::update(const std::vector<GltfNode>& nodes) {
    update_joint_matrices(nodes);
    update_bounds();
}

void SkinnedModel::update_joint_matrices(const std::vector<GltfNode>& nodes) {
    for (size_t i = 0; i < _joints.size(); ++i) {
        const int32_t node = _joints[i].node;
        _joint_matrices[i] = node >= 0 && size_t(node) < nodes.size() ? nodes[size_t(node)].world * _joints[i].inverse_bind
                                                                        : glm::mat4(1.0f);
    }
}

void SkinnedModel::update_bounds() {
    _total.reset();
    // Boxes are paired with joints by index; boxes beyond the joint count are not used.
    for (size_t i = 0; i < _joints.size() && i < _boxes.size(); ++i) {
        _total.merge(transform_aabb(_joint_matrices[i], _boxes[i]));
    }
}

}  // namespace ae
