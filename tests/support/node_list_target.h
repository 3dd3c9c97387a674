// A model's node list and primitives as the animation component sees them, without a renderer:
// local matrices and loaded scales per node, morph weight lists per primitive, and whether the
// pose was marked dirty.
#pragma once

#include <functional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/system/world/animation_target.h"

namespace ae::test {

class NodeListTarget : public AnimationTarget {
public:
    struct Primitive {
        int node = 0;
        std::vector<float> weights;
    };

    // `count` nodes at identity, loaded with scale 1.
    explicit NodeListTarget(int count) : locals(size_t(count), glm::mat4(1.0f)), scales(size_t(count), glm::vec3(1.0f)) {}

    int get_animated_node_count() const override { return int(locals.size()); }
    glm::mat4& animated_local_matrix(int node) override { return locals[size_t(node)]; }
    glm::vec3 get_animated_scale(int node) const override { return scales[size_t(node)]; }
    void visit_morph_weights(int node, const std::function<void(std::vector<float>&)>& visit) override {
        for (Primitive& primitive : primitives)
            if (primitive.node == node) visit(primitive.weights);
    }
    void mark_pose_dirty() override { pose_dirty = true; }

    glm::vec3 translation(int node) const { return glm::vec3(locals[size_t(node)][3]); }

    std::vector<glm::mat4> locals;
    std::vector<glm::vec3> scales;
    std::vector<Primitive> primitives;
    bool pose_dirty = false;
};

}  // namespace ae::test
