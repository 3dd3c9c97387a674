// One node of a glTF model as its render component keeps it. The component's nodes form a list in
// depth-first pre-order, so a node's parent always comes before it and everything else refers to
// nodes by their position in that list.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace ae {

struct GltfNode {
    // The node's index in the file's "nodes".
    int32_t id = 0;
    std::vector<uint16_t> children;
    glm::mat4 local{1.0f};
    // Parent world times local, filled by the component's pose update.
    glm::mat4 world{1.0f};
    // The scale the node was loaded with; (0, 0, 0) for a node given by a matrix.
    glm::vec3 scale{0.0f};
};

}  // namespace ae
