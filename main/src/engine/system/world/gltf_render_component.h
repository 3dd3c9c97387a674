// Draws a glTF model on its entity. The glTF loader fills it with the model's node tree, its
// meshes (each with a bounds model and its primitives as renderer meshes) and a node-name index,
// then calls `prepare_morph_targets`. Every frame it brings node and joint matrices up to date when
// the pose changed, applies morph weights that arrived by name, sets up each primitive's material
// and queues one draw per primitive of every visible mesh; primitives that morph by transform
// feedback also queue one feedback step per batch of targets. Physics reads its meshes, nodes and
// load-time mesh copies, and soft bodies drive its streams and node matrices, through its model
// view.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/physics_mesh_part.h"
#include "engine/physics/physics_model_source.h"
#include "engine/system/world/component_with_data.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/gltf_model.h"
#include "engine/system/world/gltf_node.h"
#include "engine/system/world/schema/entity_data.cpb.h"

namespace ae {

class NyxaMaterial;
struct NyxaMesh;

struct GltfMesh {
    // The glTF mesh's "name": scripts address sub meshes by it.
    std::string name;
    std::vector<std::shared_ptr<NyxaMesh>> primitives;
    std::unique_ptr<Model> model;
    bool visible = true;
    // Per primitive, the positions and indices physics builds its shapes from; null where the
    // node asked for no physics or the primitive had nothing to copy.
    std::vector<std::unique_ptr<MeshCpuCopy>> cpu_copies;
};

class GltfRenderComponent : public Component<cproto::GltfRenderComponentData>, public GltfModelSource {
public:
    // A model's node list is addressed by 16-bit positions.
    static constexpr size_t k_max_nodes = 65535;

    using Component::Component;

    void release() override;
    // Applies pending morph weights by name.
    void update(float rate) override;
    // Poses, sets up materials and queues the draws; nothing while the entity is hidden.
    void render(float rate) override;

    // Called once the loader has filled the lists: the feedback records of GPU-morphed primitives,
    // joints remapped from glTF node indices to list positions, and the first pose.
    void prepare_morph_targets();
    void mark_pose_dirty() override { _pose_dirty = true; }
    void update_pose();
    void update_node_matrices();
    void update_bounds();
    void update_materials(float rate);
    void submit_draws();

    // Replaces the pending weights: each key sets every morph target whose name contains it, once,
    // at the next update.
    void set_morph_weights(const std::unordered_map<std::string, float>& weights);
    const std::unordered_map<std::string, float>& get_pending_morph_weights() const { return _morph_weights; }
    // The named node's local matrix; an unknown name changes nothing. The pose is not marked dirty.
    void set_node_matrix(const std::string& name, const glm::mat4& matrix);
    // The first primitive's material of that name among the meshes of that name; empty when none.
    std::shared_ptr<NyxaMaterial> get_sub_mesh_material(const std::string& mesh, const std::string& material) const;
    void set_sub_mesh_visible(const std::string& mesh, bool visible);
    bool get_sub_mesh_visible(const std::string& mesh) const;
    // While on, draws use `matrix` in place of the entity's world matrix.
    void set_world_matrix_override(bool on, const glm::mat4& matrix);

    // The model view physics and soft bodies read; node positions, meshes and primitives out of
    // range give nothing.
    size_t get_mesh_count() const override { return meshes.size(); }
    bool is_mesh_skinned(size_t mesh) const override;
    size_t get_primitive_count(size_t mesh) const override;
    size_t get_stream_count(size_t mesh, size_t primitive) const override;
    SoftBodyVertexStream get_stream(size_t mesh, size_t primitive, size_t stream) const override;
    void set_node_local_matrix(uint16_t node, const glm::mat4& local) override;
    void set_model_matrix_override(bool on, const glm::mat4& matrix) override { set_world_matrix_override(on, matrix); }
    const GltfPhysicsNode* get_primitive_node(size_t mesh, size_t primitive) const override;
    std::unique_ptr<PhysicsMeshPart> take_physics_mesh_part(size_t mesh, size_t primitive) override;
    const GltfPhysicsNode* get_node(uint16_t index) const override;
    bool find_node_by_name_hash(uint32_t hash, uint16_t& index) const override;
    // The model's box in the entity's space: centre and half extents; zeros without meshes.
    const EntityBox& get_bounds() const { return _model_box; }
    // Each primitive gets a new default material.
    void set_default_materials();

    // The node list position of a name, first of that name; -1 when none.
    int find_node(const std::string& name) const;

    std::vector<GltfMesh> meshes;
    std::vector<GltfNode> nodes;
    // Node name → list position; the first node of a name keeps it.
    std::unordered_map<std::string, int32_t> node_index;

private:
    void apply_morph_weights();
    const NyxaMesh* primitive_at(size_t mesh, size_t primitive) const;
    void submit_morph_feedback(const NyxaMesh& primitive) const;

    bool _pose_dirty = true;
    EntityBox _model_box;
    bool _override = false;
    glm::mat4 _override_matrix{1.0f};
    std::unordered_map<std::string, float> _morph_weights;
    // The nodes as physics reads them, brought up to date with every pose.
    std::vector<GltfPhysicsNode> _physics_nodes;
};

}  // namespace ae
