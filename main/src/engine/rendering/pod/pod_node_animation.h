// A node's keyed transform: position, rotation and scale keys, or whole matrices, with optional
// per-frame index tables. A frame past the last key takes the last key, so any frame value reads
// inside the arrays.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <vector>

namespace pvr::assets {

struct PODNodeAnimation {
    enum Flags : uint32_t { k_position = 1, k_rotation = 2, k_scale = 4, k_matrix = 8 };
    static constexpr uint32_t k_position_floats = 3;
    static constexpr uint32_t k_rotation_floats = 4;
    static constexpr uint32_t k_scale_floats = 7;
    static constexpr uint32_t k_matrix_floats = 16;

    uint32_t flags = 0;
    std::vector<float> positions;
    std::vector<float> rotations;
    std::vector<float> scales;
    std::vector<float> matrices;
    std::vector<uint32_t> position_indices;
    std::vector<uint32_t> rotation_indices;
    std::vector<uint32_t> scale_indices;
    std::vector<uint32_t> matrix_indices;
    uint32_t num_frames = 0;

    glm::mat4 get_translation_matrix(uint32_t frame, float fraction) const;
    glm::mat4 get_rotation_matrix(uint32_t frame, float fraction) const;
    glm::mat4 get_scale_matrix(uint32_t frame, float fraction) const;
    // The local transform: the stored matrix, or translation x rotation x scale.
    glm::mat4 get_matrix(uint32_t frame, float fraction) const;
};

}  // namespace pvr::assets
