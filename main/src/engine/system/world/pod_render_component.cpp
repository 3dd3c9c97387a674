/*
 * Loads one node of a POD model for a PodRenderComponent, builds its device meshes and GL
 * material, and queues its draws each frame. apply_data reloads from the record with no overrides.
 * load_model resolves the model path, resets every cached piece, finds the node by name and calls
 * build_node, which sets _mesh, the device buffers, _material and, through build_draws, the draw
 * list. render updates _pose against the parent's pose, then submit_draws queues one copy of
 * template_material per draw. collect_vertex_positions and get_physics_mesh read the CPU mesh
 * build_node chose, and stop early while there is none.
 */
#include "engine/system/world/pod_render_component.h"

#include <cstring>

#include "engine/base/utils/file_utils.h"
#include "engine/loader/case_paths.h"
#include "engine/rendering/direct-gl/material.h"
#include "engine/rendering/gfx/memory.h"
#include "engine/rendering/pod/model_cache.h"
#include "engine/rendering/pod/pod_data_type.h"
#include "engine/rendering/pod/pod_model.h"
#include "engine/rendering/render/frame_lists.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/rendering/render/render_queue.h"
#include "engine/rendering/resource-manager/resource_manager.h"
#include "engine/system/world/component_type.h"
#include "engine/system/world/entity.h"
#include "engine/system/world/pod_vertex_layout.h"
#include "engine/system/world/world_host.h"

namespace ae {

namespace {

using pvr::assets::PODMaterial;
using pvr::assets::PODMesh;
using pvr::assets::PODModel;

// A model's folder in the case when the record names none.
constexpr int k_model_resource_type = 4;
// A case shader is read only to find how it maps v; the size keeps a stray file from being read whole.
constexpr size_t k_max_shader_bytes = 1 << 20;
// An envMap of this texture type makes init_gl_material set the env-map flip to -1 instead of 1.
constexpr int k_cube_texture = 3;
// State-flag bit 6: set for entities without the record flag.
constexpr uint8_t k_not_recorded = 0x40;
// Bit 0 of the cull flags and the alpha blend factors, the same values the mesh component uses.
constexpr uint8_t k_cull_clockwise = 0x1;
constexpr uint32_t k_blend_alpha[4] = {4, 5, 1, 1};

// Define keys and values for each draw's material: shadow receiving on or off, and rigid or
// skinned mesh.
const HashedName k_shadow_mapping("NYXA_SHADOW_MAPPING");
const HashedName k_mesh_type("NYXA_MESH_TYPE");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");
const HashedName k_mesh_rigid("NYXA_MESH_RIGID");
const HashedName k_mesh_skin("NYXA_MESH_SKIN");

// Copies by length, so the string ends at the reader's size and not at the first NUL.
std::string text_of(capnp::Text::Reader text) { return std::string(text.cStr(), text.size()); }

// The numeric parameters a GL material of a model takes from the model material and its override.
void init_gl_material(Material& material, const PODMaterial& pod, const MaterialExtend& extend, bool lights) {
    // Writes by index into the material's parameter array; each colour fills three entries from
    // its PARAM_ index. Ambient, diffuse, specular and opacity come from the POD material;
    // emissive and everything else come from the override, so a default MaterialExtend decides
    // them when no override matches.
    float* params = material.get_params();
    for (int c = 0; c < 3; ++c) {
        params[PARAM_AMBIENT + c] = pod.ambient[c];
        params[PARAM_DIFFUSE + c] = pod.diffuse[c];
        params[PARAM_SPECULAR + c] = pod.specular[c];
        params[PARAM_EMISSIVE + c] = extend.emissive[c];
    }
    params[PARAM_OPACITY] = pod.opacity;
    params[PARAM_EMISSIVE_INTENSITY] = extend.emissive_intensity;
    params[PARAM_SHININESS] = extend.shininess;
    params[PARAM_REFLECTIVITY] = extend.reflectivity;
    params[PARAM_REFRACTION_RATIO] = extend.refraction_ratio;
    params[PARAM_ROUGHNESS] = extend.roughness;
    params[PARAM_METALNESS] = extend.metalness;
    params[PARAM_CLEAR_COAT] = extend.clear_coat;
    params[PARAM_CLEAR_COAT_ROUGHNESS] = extend.clear_coat_roughness;
    MaterialMapParams& maps = material.get_map_params();
    std::memcpy(maps.offset_repeat, extend.offset_repeat, sizeof(maps.offset_repeat));
    maps.ao_map_intensity = extend.ao_map_intensity;
    maps.light_map_intensity = extend.light_map_intensity;
    maps.env_map_intensity = extend.env_map_intensity;
    maps.bump_scale = extend.bump_scale;
    maps.normal_scale[0] = extend.normal_scale[0];
    maps.normal_scale[1] = extend.normal_scale[1];
    maps.displacement_scale = extend.displacement_scale;
    maps.displacement_bias = extend.displacement_bias;
    material.set_type(extend.material_type);
    material.set_lights_enabled(lights);
    material.set_flip_env_map(material.get_texture_type("envMap") == k_cube_texture ? -1.0f : 1.0f);
}

}  // namespace

// Reads whichever of the two shaders is found first, up to k_max_shader_bytes, and looks for
// either text that computes 1 minus v. A flipping shader gives {0,1,1,-1}, anything else
// {0,0,1,1}. The return value says whether a file was read; when none is found, uv is still set to
// the non-flipping value.
bool probe_pod_fragment_shader(std::array<float, 4>& uv) {
    const std::string base = ResourceManager::get_instance()->get_base_path();
    std::string source;
    bool found = false;
    for (const char* name : {"res/shader/nobone-pod-gles.fs", "res/shader/pod-gles.fs"}) {
        if (read_file_up_to((base + name).c_str(), k_max_shader_bytes, source)) {
            found = true;
            break;
        }
    }
    const bool flips = found && (source.find("1.0 - object_texcoord.y") != std::string::npos ||
                                 source.find("1.0 - TexCoord.y") != std::string::npos);
    uv = flips ? std::array<float, 4>{0, 1, 1, -1} : std::array<float, 4>{0, 0, 1, 1};
    return found;
}

// No overrides, lights on and an empty prefix, so a model material named "m" is looked up as
// "_m_0".
void PodRenderComponent::apply_data() { load_model(nullptr, true, ""); }

// The setters change only the record; nothing reloads until apply_data or load_model runs.
void PodRenderComponent::set_model_name(const std::string& name) { get_data().setModelName(name); }
void PodRenderComponent::set_node_name(const std::string& name) { get_data().setNodeName(name); }
void PodRenderComponent::set_texture_path(const std::string& path) { get_data().setTexturePath(path); }
void PodRenderComponent::set_model_path(const std::string& path) { get_data().setModelPath(path); }

// Returns with the cached state untouched when the record names no model or the path leaves the
// case. Past those checks every cached piece is reset, so a failed load leaves nothing to draw.
void PodRenderComponent::load_model(const MaterialOverrides* overrides, bool lights, const std::string& prefix) {
    auto data = get_data();
    const std::string model_name = text_of(data.getModelName());
    const std::string node_name = text_of(data.getNodeName());
    const std::string model_path = text_of(data.getModelPath());
    if (model_name.empty()) return;
    // The scene gives a file at the top of the case its own name as folder.
    const std::string relative = model_path.empty()         ? ""
                                 : model_path == model_name ? model_name
                                                            : model_path + "/" + model_name;
    // The check sees the relative path, or the bare model name when there is none.
    if (!path_stays_in_case(relative.empty() ? model_name : relative, "model")) return;
    ResourceManager* resources = ResourceManager::get_instance();
    // Example: path "cars" and name "car.pod" give the base path plus "cars/car.pod"; a path equal
    // to the name gives the base path plus "car.pod"; an empty path goes through make_default_path
    // with the model resource type.
    const std::string path = relative.empty() ? resources->make_default_path(model_name, k_model_resource_type)
                                              : resources->get_base_path() + relative;
    PodModelCache* cache = world_pod_model_cache();
    // Without a model cache the model stays null, and the resets below leave the component empty.
    _model = cache ? load_pod_model(*cache, path) : nullptr;
    _mesh = nullptr;
    _draws.clear();
    _positions.clear();
    _material.reset();
    _node = PodPose::k_no_node;
    _pose = PodPose();
    if (!_model) return;

    const PODModel& model = *_model;
    for (uint32_t i = 0; i < model.nodes.size(); ++i) {
        const pvr::assets::PODNode& node = model.nodes[i];
        if (node.name.str() != node_name) continue;
        _node = i;
        // A match beyond the mesh nodes is kept as _node but builds no mesh, and ends the search.
        if (i >= model.num_mesh_nodes) break;
        // The reader has checked that a mesh node's object names a mesh.
        if (node.object_index >= 0) build_node(model.meshes[size_t(node.object_index)], i, overrides, lights, prefix);
        // A node without a material shares its name with more nodes of the model: the last wins.
        if (node.material_index != -1) break;
    }
    // Runs even when no node matched, with _node still k_no_node.
    _pose.load(model, _node);
}

void PodRenderComponent::build_node(const PODMesh& mesh, uint32_t node, const MaterialOverrides* overrides,
                                    bool lights, const std::string& prefix) {
    // _mesh points into the loaded model's meshes, so it is only meaningful while _model holds
    // that model.
    _mesh = &mesh;
    auto device_mesh = std::make_shared<NyxaMesh>();
    const pvr::assets::PODVertexAttribute* weights = mesh.find_vertex_attribute("BONEWEIGHT");
    // Without a bone-weight attribute, one bone per vertex is recorded.
    device_mesh->bones_per_vertex = weights ? weights->width : 1;
    // Each data block is a vertex stream of its own, so attributes stored one block each (not
    // interleaved) are drawn as well. The reader has checked that every block covers every vertex.
    const auto& blocks = mesh.get_data_blocks();
    // A mesh with zero vertices adds no buffers, and a block whose layout comes out empty is
    // skipped.
    for (uint32_t block = 0; mesh.num_vertices && block < blocks.size(); ++block) {
        const gfx::VertexLayout layout = pod_vertex_layout(mesh, block);
        if (layout.empty()) continue;
        // A block's byte size is the vertex count times its stride; for example, 100 vertices at
        // stride 32 copy 3200 bytes.
        const uint64_t size = uint64_t(mesh.num_vertices) * blocks[block].stride;
        device_mesh->add_vertex_buffer(gfx::copy(blocks[block].bytes.data(), uint32_t(size)), layout, false,
                                       mesh.num_vertices, 0);
    }
    // The index count is capped both by three per face and by the stored count; for example, 10
    // faces with 27 stored indices give 27.
    const size_t index_count = std::min(size_t(mesh.num_faces) * 3, mesh.get_index_count());
    if (index_count) {
        MeshBufferDesc indices;
        indices.indices = const_cast<uint8_t*>(mesh.get_face_data().data());
        indices.index_count = uint32_t(index_count);
        // Unsigned-short face data gives 2-byte indices; any other type is taken as 4-byte.
        indices.index_size = mesh.get_face_index_type() == pvr::assets::k_type_unsigned_short ? 2 : 4;
        fill_nyxa_mesh(device_mesh, indices);
    }

    const PODModel& model = *_model;
    const int32_t material_index = model.nodes[node].material_index;
    ResourceManager* resources = ResourceManager::get_instance();
    // A node without a material looks up "<node name>_material", and one with a material looks up
    // "<prefix>_<material name>_0". Only a material found with no textures yet is initialised from
    // the POD material and a matching override, so a material prepared elsewhere is left as it is.
    if (material_index < 0) {
        _material = resources->get_resource<Material>(model.nodes[node].name.str() + "_material");
    } else {
        const PODMaterial& pod = model.materials[size_t(material_index)];
        _material = resources->get_resource<Material>(prefix + "_" + pod.name.str() + "_0");
        if (_material && _material->get_textures().empty()) {
            // With no overrides a default iterator fills the slot; it is compared only after the
            // null check.
            const auto found = overrides ? overrides->find(pod.name.str()) : MaterialOverrides::const_iterator();
            const bool overridden = overrides && found != overrides->end();
            init_gl_material(*_material, pod, overridden ? found->second : MaterialExtend(), lights);
        }
    }
    std::array<float, 4> uv;
    // The v flip is applied only when a template material exists, a shader file was found, the GL
    // material is a basic mesh material and there are no overrides. It goes both into the GL
    // material's offset_repeat and into the template's tex_flip.
    if (template_material && _material && probe_pod_fragment_shader(uv) && _material->get_type() == MATERIAL_MESH_BASIC &&
        (!overrides || overrides->empty())) {
        std::memcpy(_material->get_map_params().offset_repeat, uv.data(), sizeof(float) * 4);
        template_material->tex_flip = uv;
    }
    // Draws are built only when some block produced a vertex buffer; otherwise _draws stays empty
    // from the reset.
    if (!device_mesh->vertex_buffers.empty()) build_draws(device_mesh);
}

// A rigid mesh gives one draw of the whole device mesh with no bones. A skinned mesh gives one
// draw per bone batch; each part shares the vertex buffers and copies the index buffer with its
// own start and count. Example: batches of 20 and 12 bones start at bones 0 and 20, and a batch at
// face offset 40 with 15 faces draws 45 indices from index 120.
void PodRenderComponent::build_draws(const std::shared_ptr<NyxaMesh>& mesh) {
    _draws.clear();
    if (!_mesh->is_skinned) {
        _draws.push_back(PodDraw{mesh, 0, 0});
        return;
    }
    uint32_t first_bone = 0;
    for (uint32_t batch = 0; batch < _mesh->bone_batch_bone_counts.size(); ++batch) {
        auto part = std::make_shared<NyxaMesh>();
        part->vertex_buffers = mesh->vertex_buffers;
        part->bones_per_vertex = mesh->bones_per_vertex;
        if (mesh->index_buffer) {
            part->index_buffer = std::make_unique<IndexBuffer>(*mesh->index_buffer);
            part->index_buffer->start = _mesh->bone_batch_offsets[batch] * 3;
            part->index_buffer->count = _mesh->get_batch_face_count(batch) * 3;
        }
        const uint32_t bones = _mesh->bone_batch_bone_counts[batch];
        _draws.push_back(PodDraw{part, first_bone, bones});
        first_bone += bones;
    }
}

// has_parent_entity is true for any parent. node_matrix points at bone 0 of the parent's POD
// component only when there is one with a non-empty pose, and it aims into that component's
// vector.
PodParentPose PodRenderComponent::parent_pose() const {
    PodParentPose pose;
    const Entity* parent = get_entity()->get_parent();
    pose.has_parent_entity = parent != nullptr;
    if (parent) {
        const auto* above = static_cast<const PodRenderComponent*>(parent->find_component(COMPONENT_POD_RENDER));
        if (above && !above->_pose.get_bone_matrices().empty()) pose.node_matrix = &above->_pose.get_bone_matrices()[0];
    }
    return pose;
}

void PodRenderComponent::render(float) {
    if (!_model) return;
    // The pose updates every frame, even while the entity is hidden, because the visibility check
    // is in submit_draws.
    _pose.update_pose(*_model, parent_pose());
    submit_draws();
}

void PodRenderComponent::submit_draws() {
    Entity* entity = get_entity();
    RenderQueue* queue = world_render_queue();
    // Nothing is queued while the entity is hidden, or without a template, a queue or draws.
    if (!entity->is_visible_in_hierarchy() || !template_material || !queue || _draws.empty()) return;
    const std::vector<glm::mat4>& bones = _pose.get_bone_matrices();
    if (bones.empty()) return;
    const bool skinned = _mesh && _mesh->is_skinned;
    const EntityBox box = entity->calculate_bounds(false);
    int previous_bones_per_vertex = -1;
    bool first = true;
    for (const PodDraw& draw : _draws) {
        // Each draw gets its own copy of the template, so per-draw flags and uniforms never reach
        // template_material.
        auto material = std::make_shared<NyxaMaterial>(*template_material);
        set_draw_state(*material, skinned);
        MeshDrawEntry entry;
        entry.mesh = draw.mesh;
        entry.material = material;
        // The entity's colour tints its model as it tints its plain meshes.
        entry.color = glm::vec4(color_factor[0], color_factor[1], color_factor[2], color_factor[3]);
        if (skinned) {
            // A batch with no bones, or one reaching past the pose's matrices, is skipped without
            // clearing `first`, so the next queued draw still counts as the first.
            if (draw.bone_count == 0 || draw.first_bone + draw.bone_count > bones.size()) continue;
            entry.bone_count = int32_t(draw.bone_count);
            // bone_matrices points into the pose's vector, and `second` gets the batch's first
            // bone matrix.
            entry.bone_matrices = &bones[draw.first_bone][0][0];
            entry.model = entity->get_world_matrix();
            entry.second = bones[draw.first_bone];
            // A skinned draw is plain only when its bones per vertex match the last draw that set
            // u_bones_per_vertex; for example, counts 4, 4 and 2 give false, true, false.
            entry.plain = !first && draw.mesh->bones_per_vertex == previous_bones_per_vertex;
            if (!entry.plain) {
                const float per_vertex[4] = {float(draw.mesh->bones_per_vertex), 0, 0, 0};
                material->set_uniform_vec4("u_bones_per_vertex", per_vertex);
                previous_bones_per_vertex = draw.mesh->bones_per_vertex;
            }
        } else {
            // A rigid node's model matrix is the entity's world matrix times the node matrix at
            // bone 0.
            entry.model = entity->get_world_matrix() * bones[0];
            entry.plain = !first;
        }
        entry.box_center = box.center;
        entry.box_half_extents = box.half_extents;
        queue->add_mesh_draw(std::move(entry));
        first = false;
    }
}

// Runs on a fresh template copy, so pass bits are ORed onto the template's own. Receiving shadows
// also needs a nonzero shading model, and the shadow define follows that result.
void PodRenderComponent::set_draw_state(NyxaMaterial& material, bool skinned) const {
    const Entity& entity = *get_entity();
    MaterialParams& params = material.get_params();
    if (entity.is_transparent()) params.transparent = 1;
    uint32_t pass = 0;
    if (entity.get_cast_shadow()) pass |= pass_bit::k_casts_shadow;
    const bool receives = entity.get_receive_shadow() && material.get_shading_model() != 0;
    if (receives) pass |= pass_bit::k_receives_shadow;
    material.defines[k_shadow_mapping] = receives ? k_enabled : k_disabled;
    material.defines[k_mesh_type] = skinned ? k_mesh_skin : k_mesh_rigid;
    if (WorldHost* host = get_world_host(); host && host->get_cull_face()) material.cull_flags |= k_cull_clockwise;
    pass |= params.transparent ? pass_bit::k_transparent : pass_bit::k_opaque;
    if (entity.is_under_hud()) pass |= pass_bit::k_screen;
    material.pass_bits |= pass;
    uint8_t state = material.state_flags;
    // Blending follows the pass bits after the OR, so a template that already carries the
    // transparent bit blends even when this call added the opaque one.
    if (material.pass_bits & pass_bit::k_transparent) {
        state |= NyxaMaterial::k_blend | NyxaMaterial::k_separate_alpha;
        material.blend_src_rgb = k_blend_alpha[0];
        material.blend_dst_rgb = k_blend_alpha[1];
        material.blend_src_alpha = k_blend_alpha[2];
        material.blend_dst_alpha = k_blend_alpha[3];
        // Entity-level transparency first clears both depth test and depth write.
        if (entity.is_transparent()) {
            state &= uint8_t(~(NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write));
            // A rigid part still hides behind what is drawn before it; skinned parts overlap freely.
            if (!skinned) state |= NyxaMaterial::k_depth_test;
        }
    } else {
        state &= uint8_t(~NyxaMaterial::k_blend);
        state |= NyxaMaterial::k_depth_test | NyxaMaterial::k_depth_write;
    }
    // Bit 6 is cleared for recorded entities and set for all others.
    material.state_flags = entity.get_record_flag() ? uint8_t(state & ~k_not_recorded) : uint8_t(state | k_not_recorded);
}

// Linear search: the first clip with the name wins, and the outputs are written only on a match.
bool PodRenderComponent::find_clip(const std::string& name, int& start_frame, int& end_frame) const {
    for (const NodeAnimationClip& clip : _clips) {
        if (clip.name != name) continue;
        start_frame = clip.start_frame;
        end_frame = clip.end_frame;
        return true;
    }
    return false;
}

bool PodRenderComponent::has_clip(const std::string& name) const {
    int start = 0;
    int end = 0;
    return find_clip(name, start, end);
}

// Identity for a skinned pose or an empty one, otherwise the node matrix at bone 0;
// get_node_matrix differs only in ignoring skinning.
glm::mat4 PodRenderComponent::get_model_matrix() const {
    if (_pose.is_skinned() || _pose.get_bone_matrices().empty()) return glm::mat4(1.0f);
    return _pose.get_bone_matrices()[0];
}

glm::mat4 PodRenderComponent::get_node_matrix() const {
    return _pose.get_bone_matrices().empty() ? glm::mat4(1.0f) : _pose.get_bone_matrices()[0];
}

// 0 until a model is loaded.
uint32_t PodRenderComponent::get_frame_rate() const { return _model ? _model->fps : 0; }

// Appends to _positions without clearing it; load_model is what empties it. The position attribute
// must span at least three floats.
void PodRenderComponent::collect_vertex_positions() {
    if (!_mesh || _mesh->get_data_blocks().empty()) return;
    const pvr::assets::PODVertexAttribute* position = _mesh->find_vertex_attribute("POSITION");
    if (!position || position->data_block >= _mesh->get_data_blocks().size() ||
        pvr::assets::pod_data_type_width(position->data_type) * position->width < sizeof(float) * 3) {
        return;
    }
    const pvr::assets::PODDataBlock& block = _mesh->get_data_blocks()[position->data_block];
    for (uint32_t v = 0; v < _mesh->num_vertices; ++v) {
        std::array<float, 3> p;
        // A vertex's position starts at v times the stride plus the attribute's offset; for
        // example, stride 32 and offset 12 put vertex 2 at byte 76.
        std::memcpy(p.data(), block.bytes.data() + size_t(v) * block.stride + position->offset, sizeof(p));
        _positions.push_back(p);
    }
}

// Fills a view into the loaded block and face data, not a copy of them. Returns false with no
// mesh, no position attribute, a block index out of range or an offset past the block's end.
bool PodRenderComponent::get_physics_mesh(PodPhysicsMesh& mesh) const {
    const pvr::assets::PODVertexAttribute* position = _mesh ? _mesh->find_vertex_attribute("POSITION") : nullptr;
    if (!position || position->data_block >= _mesh->get_data_blocks().size()) return false;
    // Physics reads each vertex's position at its start: the view begins at the position's offset.
    const pvr::assets::PODDataBlock& block = _mesh->get_data_blocks()[position->data_block];
    if (position->offset > block.bytes.size()) return false;
    mesh.vertex_data = block.bytes.data() + position->offset;
    // The size left shrinks by the offset; for example, a 3200-byte block with offset 12 leaves
    // 3188 bytes.
    mesh.vertex_data_size = block.bytes.size() - position->offset;
    mesh.stride = block.stride;
    mesh.vertex_count = _mesh->num_vertices;
    mesh.face_count = _mesh->num_faces;
    mesh.index_data = _mesh->get_face_data().data();
    mesh.index_data_size = _mesh->get_face_data().size();
    mesh.index_type = int(_mesh->get_face_index_type());
    return true;
}

}  // namespace ae
