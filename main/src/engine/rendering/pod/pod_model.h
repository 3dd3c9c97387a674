// A model in memory: the records a model file holds, the frame the model is posed at, and each
// node's world matrix, cached per frame value so that a parent chain is walked once a frame.
// Loaded models are shared by std::shared_ptr: the cache and every user that draws one hold a
// handle, and handles are taken on the loading thread while the render thread drops others.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/rendering/pod/hashed_string.h"
#include "engine/rendering/pod/pod_mesh.h"
#include "engine/rendering/pod/pod_records.h"

namespace pvr::assets {

class PODModel {
public:
    static glm::mat4 get_node_animation_matrix(const PODNodeAnimation& animation, uint32_t frame, float fraction) {
        return animation.get_matrix(frame, fraction);
    }

    // Frames run from 0 to num_frames - 1; false (nothing changes) outside that range.
    bool set_current_frame(float frame);
    float get_current_frame() const { return _current_frame; }
    uint32_t get_frame_index() const { return _frame_index; }
    float get_frame_fraction() const { return _frame_fraction; }

    // Poses the model at frame 0 and fills the frame-zero matrices; the reader calls it once the
    // records are whole.
    void init_world_matrix_cache();
    // The world matrix of a node at the current frame. Not thread-safe: it writes the cache.
    glm::mat4 get_world_matrix(uint32_t node) const;
    glm::mat4 get_world_matrix_uncached(uint32_t node) const;
    // Moves a vertex of skin node `skin`, bound at frame 0, with bone node `bone` to the current frame.
    glm::mat4 get_bone_world_matrix(uint32_t skin, uint32_t bone) const;
    const glm::mat4& get_frame_zero_world_matrix(uint32_t node) const { return _frame_zero_world_matrices[node]; }
    // The parent of a node, or -1 for a root; a link outside the node list counts as none.
    int64_t parent_of(uint32_t node) const;

    glm::vec3 clear_colour{0.0f};
    glm::vec3 ambient_colour{0.0f};
    std::vector<PODMesh> meshes;
    std::vector<PODLight> lights;
    std::vector<PODNode> nodes;  // mesh nodes first, then light nodes
    uint32_t num_mesh_nodes = 0;
    uint32_t num_light_nodes = 0;
    std::vector<HashedString> textures;
    std::vector<PODMaterial> materials;
    uint32_t num_frames = 0;
    uint32_t fps = 30;
    std::vector<uint8_t> user_data;
    float units = 1.0f;
    uint32_t flags = 0;

private:
    // Nodes from `node` up to (excluding) the first one `done` accepts, nearest first. At most one
    // entry per node, so even a parent cycle in a hand-built model ends.
    template <class Done>
    void collect_chain(uint32_t node, Done done, std::vector<uint32_t>& chain) const;

    float _current_frame = 0.0f;
    float _frame_fraction = 0.0f;
    uint32_t _frame_index = 0;
    mutable std::vector<float> _cache_stamps;
    mutable std::vector<glm::mat4> _cached_world_matrices;
    std::vector<glm::mat4> _frame_zero_world_matrices;
    mutable std::vector<uint32_t> _chain;  // scratch of get_world_matrix, so a frame allocates nothing
};

}  // namespace pvr::assets
