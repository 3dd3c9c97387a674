// Draws one node of a model file on its entity. The load reads the model through the engine's
// model cache, makes the node mesh's device buffers (one vertex buffer shared by every bone batch
// of a skinned mesh, each batch a range of one index buffer), finds the node's GL material by name
// and prepares one draw per mesh or bone batch. Each frame the pose brings the node or bone
// matrices to the animation time and every draw is queued with a fresh copy of the model-wide
// material that the scene loader gave, carrying the mesh type and shadow defines.
//
// It is also what the model animation executor advances and what physics reads of the mesh.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/animation/pod_frames.h"
#include "engine/loader/material_extend.h"
#include "engine/loader/node_initial_data.h"
#include "engine/physics/physics_model_source.h"
#include "engine/rendering/pod/pod_pose.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace pvr::assets {
class PODMesh;
class PODModel;
}  // namespace pvr::assets

namespace ae {

class Material;
class NyxaMaterial;
struct NyxaMesh;

using MaterialOverrides = std::map<std::string, MaterialExtend>;

// What the component draws of its node: the node's mesh once for a rigid node, once per bone
// batch (with that batch's bones) for a skinned one.
struct PodDraw {
    std::shared_ptr<NyxaMesh> mesh;
    uint32_t first_bone = 0;
    uint32_t bone_count = 0;
};

class PodRenderComponent : public Component<cproto::PodRenderComponentData>, public PodFrames, public PodMeshSource {
public:
    using Component::Component;

    // Loads with no overrides, lights on and no name prefix.
    void apply_data() override;
    // Reads the record's model and node and builds the draws; `overrides` (may be null) gives the
    // numeric parameters of a material by its name in the model, `prefix` the front of the GL
    // materials' names. Everything of an earlier load is replaced.
    void load_model(const MaterialOverrides* overrides, bool lights, const std::string& prefix);
    void render(float rate) override;
    // Queues the draws: nothing while the entity is hidden or without a template material.
    void submit_draws();

    void set_model_name(const std::string& name);
    void set_node_name(const std::string& name);
    void set_texture_path(const std::string& path);
    void set_model_path(const std::string& path);

    void set_clips(std::vector<NodeAnimationClip> clips) { _clips = std::move(clips); }
    // The first clip of that name; false (outputs untouched) when there is none.
    bool find_clip(const std::string& name, int& start_frame, int& end_frame) const;
    bool has_clip(const std::string& name) const;

    // Identity for a skinned node (its bones place it), else the node matrix.
    glm::mat4 get_model_matrix() const;
    glm::mat4 get_node_matrix() const override;
    PodNodeBox get_bounds() { return _pose.get_bounds(); }
    // Appends each vertex's position to the position list.
    void collect_vertex_positions();
    const std::vector<std::array<float, 3>>& get_positions() const { return _positions; }

    // Frames, frame rate, time per frame and the animation time, for the model animation executor.
    uint32_t get_frame_count() const override { return _pose.get_frame_count(); }
    uint32_t get_frame_rate() const override;
    float get_time_per_frame() const override { return _pose.get_seconds_per_frame(); }
    void set_current_time(float time) override { _pose.set_current_time(time); }

    bool get_physics_mesh(PodPhysicsMesh& mesh) const override;

    const std::shared_ptr<pvr::assets::PODModel>& get_model() const { return _model; }
    uint32_t get_node_index() const { return _node; }
    const std::shared_ptr<Material>& get_gl_material() const { return _material; }
    const std::vector<PodDraw>& get_draws() const { return _draws; }
    const PodPose& get_pose() const { return _pose; }
    PodPose& get_pose() { return _pose; }

    // The model-wide material of this node's model material, set by the scene loader; without it
    // nothing is drawn.
    std::shared_ptr<NyxaMaterial> template_material;
    // Written by the entity's colour; the draws keep their own colour white.
    std::array<float, 4> color_factor{1, 1, 1, 1};

private:
    void build_node(const pvr::assets::PODMesh& mesh, uint32_t node, const MaterialOverrides* overrides, bool lights,
                    const std::string& prefix);
    void build_draws(const std::shared_ptr<NyxaMesh>& mesh);
    void set_draw_state(NyxaMaterial& material, bool skinned) const;
    PodParentPose parent_pose() const;

    std::shared_ptr<pvr::assets::PODModel> _model;
    const pvr::assets::PODMesh* _mesh = nullptr;
    uint32_t _node = PodPose::k_no_node;
    std::vector<std::array<float, 3>> _positions;
    std::vector<PodDraw> _draws;
    std::shared_ptr<Material> _material;
    PodPose _pose;
    std::vector<NodeAnimationClip> _clips;
};

// Whether the case's model fragment shader exists, and the texture-coordinate offset and repeat it
// expects: (0, 1, 1, -1) when it flips v itself, else (0, 0, 1, 1).
bool probe_pod_fragment_shader(std::array<float, 4>& uv);

}  // namespace ae
