// What the animation component writes into when it samples a clip: the node records of a model
// (local matrices and the scale each node was loaded with, by position in the model's node list),
// the morph weights of the primitives hanging from a node, and the flag that makes the model
// recompute its world matrices before it next draws. The glTF render component is one.
#pragma once

#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace ae {

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;

    virtual int get_animated_node_count() const = 0;
    // `node` is in 0 .. get_animated_node_count() - 1.
    virtual glm::mat4& animated_local_matrix(int node) = 0;
    // The node's own scale as loaded; (0, 0, 0) for a node the file gave as a matrix.
    virtual glm::vec3 get_animated_scale(int node) const = 0;
    // Calls `visit` with the morph weight list of every primitive hanging from `node`.
    virtual void visit_morph_weights(int node, const std::function<void(std::vector<float>&)>& visit) = 0;
    virtual void mark_pose_dirty() = 0;
};

}  // namespace ae
