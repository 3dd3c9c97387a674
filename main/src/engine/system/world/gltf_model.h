// The bounds of one glTF mesh, and for a skinned mesh its joints: local boxes tied to the node (or
// joint) that moves them, from which the mesh's current box is recomputed after every pose change.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/rendering/geometry/aabb.h"
#include "engine/system/world/gltf_node.h"

namespace ae {

// A joint of a skin: the node list index that moves it (its glTF node index until the component
// remaps it; -1 for a joint that names no node of the model) and its inverse bind matrix.
struct SkinJoint {
    int32_t node = -1;
    glm::mat4 inverse_bind{1.0f};
};

// The box that encloses `box` moved by `matrix`: all eight corners are moved, so a rotation still
// gives a box around the moved one. An empty box stays empty.
AABB transform_aabb(const glm::mat4& matrix, const AABB& box);

class Model {
public:
    virtual ~Model() = default;
    // Recomputes the total box from the nodes' world matrices; a box whose node is not in the list
    // is left out.
    virtual void update(const std::vector<GltfNode>& nodes);
    virtual bool is_skinned() const { return false; }

    void add_bounds(const AABB& box, uint16_t node);
    AABB get_bounds() const { return _total; }
    // The first box of that node, or the empty box.
    AABB get_node_bounds(uint16_t node) const;

protected:
    AABB _total;
    std::vector<AABB> _boxes;
    std::vector<uint16_t> _box_nodes;
};

class SkinnedModel : public Model {
public:
    // Joints come first: their boxes are the first ones added, one per joint, in joint order.
    void add_joint(int32_t node, const glm::mat4& inverse_bind);
    void update(const std::vector<GltfNode>& nodes) override;
    bool is_skinned() const override { return true; }

    // Joint matrix i = world matrix of joint i's node × its inverse bind matrix; a joint whose
    // node is not in the list takes the identity, so it draws its vertices where they were bound.
    void update_joint_matrices(const std::vector<GltfNode>& nodes);
    // The joints' non-empty boxes moved by their joint matrices; primitive boxes are not used.
    void update_bounds();

    std::vector<SkinJoint>& get_joints() { return _joints; }
    const std::vector<SkinJoint>& get_joints() const { return _joints; }
    const std::vector<glm::mat4>& get_joint_matrices() const { return _joint_matrices; }

private:
    std::vector<SkinJoint> _joints;
    std::vector<glm::mat4> _joint_matrices;
};

}  // namespace ae
