/*
 * Drives a loaded glTF model: `update` applies pending morph weights by target name, and `render`
 * recomputes the pose when it is dirty, refreshes each primitive's material state and queues one
 * draw per primitive plus morph-feedback passes. `prepare_morph_targets` runs after loading: it
 * builds feedback primitives, remaps skin joints from glTF node ids to node-list positions and
 * poses the model. A pose flows from node local matrices to world matrices, then into each mesh's
 * Model bounds, the entity box that materials read, and the physics node copies.
 */
#include "engine/system/world/gltf_render_component.h"

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_feedback_primitive.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/preview_size.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/render/shared_render_targets.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

constexpr int k_shading_model_warp = 5;
constexpr int k_shading_model_camera = 6;
// Source alpha, one minus source alpha for colour; one, one for alpha.
constexpr uint32_t k_blend_alpha[4] = {4, 5, 1, 1};
// Set on a material when face culling is on and the material is not double-sided.
constexpr uint8_t k_cull_clockwise = 0x1;

const HashedName k_shadow_mapping("NYXA_SHADOW_MAPPING");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");
const HashedName k_vertex_anim_water("vertex_anim_water");

// Converts to the centre and half-extent form that materials and draw entries take.
EntityBox box_of(const AABB& box) {
    EntityBox made;
    made.center = box.get_center();
    made.half_extents = box.get_half_extent();
    return made;
}

// Weights four to a vector, the last filled with zeros.
std::vector<float> packed_weights(const std::vector<float>& weights, size_t first, size_t count) {
    // Rounded up to whole vec4s: 6 weights give 8 floats, the last two zero. Callers keep first +
    // count within `weights`.
    std::vector<float> packed((count + 3) / 4 * 4, 0.0f);
    std::copy(weights.begin() + long(first), weights.begin() + long(first + count), packed.begin());
    return packed;
}

}  // namespace

void GltfRenderComponent::release() {
    for (GltfMesh& mesh : meshes) {
        mesh.model.reset();
        mesh.primitives.clear();
    }
    meshes.clear();
    node_index.clear();
    nodes.clear();
}

// Pending weights are applied once; `apply_morph_weights` empties the map afterwards.
void GltfRenderComponent::update(float) {
    if (!_morph_weights.empty()) apply_morph_weights();
}

void GltfRenderComponent::render(float rate) {
    // A hidden entity gets no pose update, material refresh or draw; a dirty pose waits until it
    // is visible again.
    if (!get_entity()->is_visible_in_hierarchy()) return;
    if (_pose_dirty) {
        update_pose();
        _pose_dirty = false;
    }
    update_materials(rate);
    submit_draws();
}

void GltfRenderComponent::prepare_morph_targets() {
    _pose_dirty = true;
    for (GltfMesh& mesh : meshes) {
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            MorphGpuData& morph = primitive->morph_gpu;
            // Only primitives with the feedback flag, target batches and a feedback material get a
            // feedback primitive; the others use uniforms in `update_materials`.
            if (!morph.feedback || morph.target_batches.empty() || !morph.feedback_material) continue;
            auto feedback = std::make_shared<NyxaFeedbackPrimitive>();
            const size_t first_batch = morph.target_batches.front().size();
            // Each batch holds two buffers besides its targets: a first batch of 6 gives 4 targets
            // per batch and (4 + 3) / 4 = 1 weight vector. A batch under 2 gives 0, which
            // `submit_morph_feedback` treats as nothing to submit.
            morph.targets_per_batch = uint16_t(first_batch >= 2 ? first_batch - 2 : 0);
            morph.weight_vectors = uint16_t((morph.targets_per_batch + 3) / 4);
            feedback->record.program = morph.feedback_material->get_program();
            feedback->record.uniforms = {gfx::create_uniform("u_morphTargetWeights", gfx::UniformType::Vec4,
                                                             NyxaFeedbackPrimitive::k_weight_vectors)};
            // A single values slot, rewritten for each batch when it is submitted.
            feedback->record.values.resize(1);
            morph.feedback_primitive = std::move(feedback);
        }
        if (!mesh.model || !mesh.model->is_skinned()) continue;
        // Maps each joint's glTF node id to that node's position in the list, and -1 when none
        // matches, which `update_joint_matrices` turns into the identity. After this, `joint.node`
        // holds positions rather than ids.
        for (SkinJoint& joint : static_cast<SkinnedModel&>(*mesh.model).get_joints()) {
            const auto found = std::find_if(nodes.begin(), nodes.end(),
                                            [&](const GltfNode& node) { return node.id == joint.node; });
            joint.node = found == nodes.end() ? -1 : int32_t(found - nodes.begin());
        }
    }
    // Posed at once, so the first render already has joint matrices and bounds.
    update_pose();
    _pose_dirty = false;
}

void GltfRenderComponent::update_pose() {
    // The order matters: world matrices first, then each model's bounds from them, then the entity
    // box from those bounds, then the physics copies.
    update_node_matrices();
    for (GltfMesh& mesh : meshes) {
        if (mesh.model) mesh.model->update(nodes);
    }
    update_bounds();
    _physics_nodes.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        _physics_nodes[i].index = uint16_t(i);
        _physics_nodes[i].children = nodes[i].children;
        _physics_nodes[i].local = nodes[i].local;
        _physics_nodes[i].global = nodes[i].world;
    }
}

void GltfRenderComponent::update_node_matrices() {
    if (nodes.empty()) return;
    // Pre-order puts every parent before its children, so one pass in list order poses the tree
    // without recursion however deep it is.
    nodes[0].world = nodes[0].local;
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (uint16_t child : nodes[i].children) {
            // A child listed at or before its parent, or past the list, keeps its previous world
            // matrix.
            if (child > i && child < nodes.size()) nodes[child].world = nodes[i].world * nodes[child].local;
        }
    }
}

void GltfRenderComponent::update_bounds() {
    AABB total;
    for (const GltfMesh& mesh : meshes) {
        if (mesh.model) total.merge(mesh.model->get_bounds());
    }
    // With no valid mesh box, the entity box falls back to the default one.
    _model_box = total.is_valid() ? box_of(total) : EntityBox();
}

void GltfRenderComponent::update_materials(float rate) {
    const Entity& entity = *get_entity();
    const SharedRenderTargets* shared = get_shared_render_targets();
    // Shadows are received only when the entity asks for them and the shared render targets have
    // shadows on.
    const bool shadowed = entity.get_receive_shadow() && shared && shared->shadow_enabled;
    WorldHost* host = get_world_host();
    const bool cull = host && host->get_cull_face();
    for (const GltfMesh& mesh : meshes) {
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            if (!primitive->material) continue;
            NyxaMaterial& material = *primitive->material;
            MaterialParams& params = material.get_params();
            // OR'ed in, so an entity marked transparent forces it, and nothing here clears it
            // again.
            params.transparent |= uint8_t(entity.is_transparent());
            material.effects.bounds.center = {_model_box.center.x, _model_box.center.y, _model_box.center.z};
            material.effects.bounds.half_extents = {_model_box.half_extents.x, _model_box.half_extents.y,
                                                    _model_box.half_extents.z};
            material.effects.apply_all(material, rate);
            if (material.get_shading_model() == k_shading_model_camera) {
                const float size[4] = {float(get_preview_width()), float(get_preview_height()), 0.0f, 0.0f};
                material.set_uniform_vec4("u_cameraSize", size);
            } else if (material.get_shading_model() == k_shading_model_warp) {
                // Warp shading draws without depth test or depth write.
                material.state_flags &= uint8_t(~(NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write));
            }
            // Pass bits are only added here and never removed, so a bit set once stays set on
            // later frames.
            material.pass_bits |= params.transparent ? pass_bit::k_transparent : pass_bit::k_opaque;
            if (entity.is_under_hud()) material.pass_bits |= pass_bit::k_screen;
            if (entity.get_cast_shadow()) material.pass_bits |= pass_bit::k_casts_shadow;
            material.defines[k_shadow_mapping] = shadowed ? k_enabled : k_disabled;
            if (shadowed) material.pass_bits |= pass_bit::k_receives_shadow;
            std::vector<float>& weights = primitive->morph_weights;
            // Morphs without feedback go as uniforms. Warp shading forces every weight to 1, and
            // that change stays in the primitive's weights.
            if (!primitive->morph_gpu.feedback && !weights.empty()) {
                if (material.get_shading_model() == k_shading_model_warp) std::fill(weights.begin(), weights.end(), 1.0f);
                const std::vector<float> packed = packed_weights(weights, 0, weights.size());
                // The count is in vec4s: 5 weights pack to 8 floats, which is 2 vectors.
                material.set_uniform("u_morphTargetInfluences", uint16_t(packed.size() / 4), packed.data());
                const float count[4] = {float(weights.size()), 0.0f, 0.0f, 0.0f};
                material.set_uniform_vec4("u_morphTargetCount", count);
            }
            // Transparent materials blend alpha over the colour with separate alpha factors and
            // test depth without writing it; the water program keeps its own state. Opaque ones
            // turn blending off and both test and write depth.
            if (material.pass_bits & pass_bit::k_transparent) {
                if (material.program != k_vertex_anim_water) {
                    material.state_flags |= NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha |
                                            NyxaMaterial::k_depth_test;
                    material.state_flags &= uint8_t(~NyxaMaterial::k_depth_write);
                    material.blend_src_rgb = k_blend_alpha[0];
                    material.blend_dst_rgb = k_blend_alpha[1];
                    material.blend_src_alpha = k_blend_alpha[2];
                    material.blend_dst_alpha = k_blend_alpha[3];
                }
            } else {
                material.state_flags &= uint8_t(~(NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha));
                material.state_flags |= NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write;
            }
            if (cull && !material.double_sided) material.cull_flags |= k_cull_clockwise;
            if (mesh.model && mesh.model->is_skinned()) {
                const float bones[4] = {float(primitive->bones_per_vertex), 0.0f, 0.0f, 0.0f};
                material.set_uniform_vec4("u_bones_per_vertex", bones);
            }
        }
    }
}

void GltfRenderComponent::submit_draws() {
    RenderQueue* queue = world_render_queue();
    if (!queue) return;
    // When the override is on, its matrix replaces the entity's world matrix for every draw.
    const glm::mat4 model = _override ? _override_matrix : get_entity()->get_world_matrix();
    for (const GltfMesh& mesh : meshes) {
        if (!mesh.visible || !mesh.model) continue;
        const auto* skinned = mesh.model->is_skinned() ? static_cast<const SkinnedModel*>(mesh.model.get()) : nullptr;
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            if (!primitive->material) continue;
            if (primitive->morph_gpu.feedback) submit_morph_feedback(*primitive);
            MeshDrawEntry entry;
            entry.mesh = primitive;
            entry.material = primitive->material;
            entry.model = model;
            // Skinned primitives pass all joint matrices as one contiguous float array of
            // `bone_count` matrices, and joint 0's matrix as the second matrix.
            if (skinned) {
                entry.bone_count = int32_t(skinned->get_joints().size());
                if (entry.bone_count > 0) {
                    entry.bone_matrices = &skinned->get_joint_matrices()[0][0][0];
                    entry.second = skinned->get_joint_matrices()[0];
                }
            } else if (primitive->node < nodes.size()) {
                entry.second = nodes[primitive->node].world;
            }
            // The culling box is the primitive node's local box, moved by the model matrix times
            // the second matrix.
            const AABB box = mesh.model->get_node_bounds(primitive->node);
            if (box.is_valid()) {
                const glm::mat4 m = model * entry.second;
                entry.box_center = glm::vec3(m * glm::vec4(box.get_center(), 1.0f));
                const glm::vec3 h = box.get_half_extent();
                // Half extents go through the absolute values of the matrix columns, which gives
                // the axis-aligned box around the moved box: a 90° turn about z swaps the x and y
                // extents.
                for (int row = 0; row < 3; ++row) {
                    entry.box_half_extents[row] = std::fabs(m[0][row]) * h.x + std::fabs(m[1][row]) * h.y +
                                                  std::fabs(m[2][row]) * h.z;
                }
            }
            queue->add_mesh_draw(std::move(entry));
        }
    }
}

void GltfRenderComponent::submit_morph_feedback(const NyxaMesh& primitive) const {
    const MorphGpuData& morph = primitive.morph_gpu;
    RenderQueue* queue = world_render_queue();
    if (!morph.feedback_primitive || !queue || morph.targets_per_batch == 0) return;
    FeedbackEntry record = morph.feedback_primitive->record;
    const std::vector<float>& weights = primitive.morph_weights;
    for (size_t i = 0; i < morph.target_batches.size(); ++i) {
        const std::vector<std::shared_ptr<VertexBuffer>>& batch = morph.target_batches[i];
        // Batches of fewer than two buffers are skipped.
        if (batch.size() < 2) continue;
        record.inputs.clear();
        for (size_t b = 0; b < batch.size(); ++b) {
            // Buffer 1 of each batch is the output, and every other buffer is an input, in order.
            if (b == 1) continue;
            record.inputs.push_back(batch[b] && batch[b]->handles ? batch[b]->handles->static_handle
                                                                  : gfx::VertexBufferHandle());
        }
        record.output = batch[1] && batch[1]->handles ? batch[1]->handles->static_handle : gfx::VertexBufferHandle();
        // Batch i takes the weights from i × targets_per_batch onward, clamped to the list.
        // Example: 4 per batch and 10 weights, batch 2 gives first 8 and count 2, packed as [w8,
        // w9, 0, 0].
        const size_t first = std::min(weights.size(), i * morph.targets_per_batch);
        const size_t count = std::min<size_t>(morph.targets_per_batch, weights.size() - first);
        const std::vector<float> packed = packed_weights(weights, first, count);
        // The slot holds four vec4s, so up to 16 weights per batch; it is zeroed first so the last
        // batch's unused targets get weight 0.
        std::array<glm::vec4, 4>& values = record.values.at(0);
        values.fill(glm::vec4(0.0f));
        for (size_t v = 0; v < packed.size() / 4 && v < values.size(); ++v) {
            values[v] = glm::vec4(packed[v * 4], packed[v * 4 + 1], packed[v * 4 + 2], packed[v * 4 + 3]);
        }
        queue->add_feedback(record);
    }
}

void GltfRenderComponent::apply_morph_weights() {
    for (GltfMesh& mesh : meshes) {
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            const std::vector<std::string>& names = primitive->morph_target_names;
            for (size_t i = 0; i < names.size() && i < primitive->morph_weights.size(); ++i) {
                for (const auto& [key, weight] : _morph_weights) {
                    // A key applies to every target whose name contains it: "smile" matches
                    // "mouth_smile_L". Empty keys are skipped, and the first matching key in the
                    // map's iteration order wins.
                    if (key.empty() || key.size() > names[i].size() || names[i].find(key) == std::string::npos) continue;
                    primitive->morph_weights[i] = weight;
                    break;
                }
            }
        }
    }
    // Emptied so the weights are applied only once.
    _morph_weights.clear();
}

void GltfRenderComponent::set_morph_weights(const std::unordered_map<std::string, float>& weights) {
    // Skips assigning the map to itself.
    if (&weights == &_morph_weights) return;
    _morph_weights = weights;
}

// An unknown name is ignored, and only the local matrix changes; world matrices come from
// `update_pose`.
void GltfRenderComponent::set_node_matrix(const std::string& name, const glm::mat4& matrix) {
    const int at = find_node(name);
    if (at >= 0) nodes[size_t(at)].local = matrix;
}

// -1 for an unknown name or for an index that lies past the node list.
int GltfRenderComponent::find_node(const std::string& name) const {
    const auto found = node_index.find(name);
    return found == node_index.end() || size_t(found->second) >= nodes.size() ? -1 : found->second;
}

std::shared_ptr<NyxaMaterial> GltfRenderComponent::get_sub_mesh_material(const std::string& mesh,
                                                                         const std::string& material) const {
    // Returns the first primitive material with the name inside the first mesh that has it; null
    // when there is none.
    for (const GltfMesh& candidate : meshes) {
        if (candidate.name != mesh) continue;
        for (const std::shared_ptr<NyxaMesh>& primitive : candidate.primitives) {
            if (primitive->material && primitive->material->get_name() == material) return primitive->material;
        }
    }
    return nullptr;
}

// Every mesh that shares the name changes.
void GltfRenderComponent::set_sub_mesh_visible(const std::string& mesh, bool visible) {
    for (GltfMesh& candidate : meshes) {
        if (candidate.name == mesh) candidate.visible = visible;
    }
}

// The first mesh with the name decides; an unknown name reads as hidden.
bool GltfRenderComponent::get_sub_mesh_visible(const std::string& mesh) const {
    for (const GltfMesh& candidate : meshes) {
        if (candidate.name == mesh) return candidate.visible;
    }
    return false;
}

// The matrix is stored even when the override is off, but `submit_draws` uses it only while the
// override is on.
void GltfRenderComponent::set_world_matrix_override(bool on, const glm::mat4& matrix) {
    _override = on;
    _override_matrix = matrix;
}

// Every primitive gets a fresh default material, so state built up on the old one, such as pass
// bits, is gone.
void GltfRenderComponent::set_default_materials() {
    for (GltfMesh& mesh : meshes) {
        for (const std::shared_ptr<NyxaMesh>& primitive : mesh.primitives) {
            primitive->material = std::make_shared<NyxaMaterial>();
        }
    }
}

}  // namespace ae
