// The matrix and box side of drawing one node of a model: the animation clock, the bone matrices
// of each frame (one for a rigid node, one per bone of each bone batch for a skinned node) with
// their offsets from the bind pose and their normal matrices, and the node's bounds, bound per bone
// at load and moved with the bones each frame. Sized at load; a frame allocates nothing.
#pragma once

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/rendering/geometry/aabb.h"

namespace pvr::assets {
class PODMesh;
class PODModel;
}  // namespace pvr::assets

namespace ae {

struct PodNodeBox {
    glm::vec3 centre{0.0f};
    glm::vec3 half_extents{0.0f};
};

// What the node's entity tree says about its parent: whether the entity has a parent entity, and
// that entity's posed node matrix when it draws a node of a model too.
struct PodParentPose {
    bool has_parent_entity = false;
    const glm::mat4* node_matrix = nullptr;
};

class PodPose {
public:
    static constexpr uint32_t k_no_node = UINT32_MAX;

    // Bounds, bone matrices and the clock for `node` of `model`; the model must outlive the pose's
    // use of it and is passed again to each call that reads it.
    void load(const pvr::assets::PODModel& model, uint32_t node);
    void reset_animation_clock(const pvr::assets::PODModel& model);
    // Poses the node at current_time; does nothing while no node is loaded.
    void update_pose(const pvr::assets::PODModel& model, const PodParentPose& parent);
    // The world matrix of a node at (frame, fraction) for the pose under way (skinned nodes only).
    glm::mat4 get_node_world_matrix(const pvr::assets::PODModel& model, uint32_t node, uint32_t frame, float fraction,
                                    const PodParentPose& parent);
    // The node box of a rigid node; the box of every moved bone box of a skinned one.
    PodNodeBox get_bounds();

    // Seconds into the animation, 0 to k_max_frames frames; refused (logged, unchanged) outside.
    static constexpr float k_max_frames = 16777216.0f;
    bool set_current_time(float seconds);
    float get_current_time() const { return _current_time; }
    float get_seconds_per_frame() const { return _seconds_per_frame; }
    float get_fps() const { return _fps; }
    uint32_t get_frame_count() const { return _frame_count; }

    bool is_skinned() const { return _skinned; }
    const std::vector<glm::mat4>& get_bone_matrices() const { return _bones; }
    const std::vector<glm::mat4>& get_offset_matrices() const { return _offsets; }
    const std::vector<glm::mat3>& get_normal_matrices() const { return _normals; }
    const std::vector<std::vector<AABB>>& get_bone_boxes() const { return _bone_boxes; }

private:
    void compute_bind_bounds(const pvr::assets::PODModel& model);
    void compute_skinned_bounds(const pvr::assets::PODMesh& mesh);
    const pvr::assets::PODMesh* mesh_of(const pvr::assets::PODModel& model) const;
    void init_bone_matrices(const pvr::assets::PODModel& model);
    // Resolves `node` and the ancestors it needs whose matrices this frame has not yet computed.
    void resolve_world(const pvr::assets::PODModel& model, uint32_t node, uint32_t frame, float fraction,
                       const PodParentPose& parent);

    uint32_t _node = k_no_node;
    bool _skinned = false;

    float _fps = 30.0f;
    float _seconds_per_frame = 1.0f / 30.0f;
    float _current_time = 0.0f;
    uint32_t _frame_count = 1;

    std::vector<glm::mat4> _bones;
    std::vector<glm::mat4> _offsets;
    std::vector<glm::mat3> _normals;
    // One entry per node of the model, for skinned nodes.
    std::vector<glm::mat4> _world_cache;
    std::vector<uint8_t> _computed;
    std::vector<uint32_t> _chain;

    std::vector<std::vector<AABB>> _bone_boxes;
    PodNodeBox _box;
};

}  // namespace ae
