/*
 * Turns one glTF node's mesh into a mesh record. add_gltf_mesh checks the skin, builds the bounds
 * model (a skinned one with joints and per-joint boxes when the skin exists) and hands each
 * primitive to PrimitiveBuilder::build. build reads the positions first, because every other
 * stream, the index range and each morph target is checked against their vertex count. It then
 * copies the material and adds streams, bounds and an optional CPU copy. Up to
 * k_shader_morph_targets morph targets become extra vertex streams; more go to transform-feedback
 * batches whose outputs chain into the primitive's own position buffer.
 */
#include "engine/loader/gltf_mesh.h"

#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/loader/gltf_accessor.h"
#include "engine/loader/gltf_material.h"
#include "engine/loader/node_initial_data.h"
#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_material.h"
#include "engine/rendering/render/nyxa_mesh.h"
#include "engine/system/world/gltf_render_component.h"

namespace ae {

namespace {

// Define names set on each primitive's own material copy; k_enabled and k_disabled are the values
// written under them.
const HashedName k_normal_mapping("NYXA_NORMAL_MAPPING");
const HashedName k_use_morph("NYXA_USE_MORPH");
const HashedName k_enabled("NYXA_ENABLED");
const HashedName k_disabled("NYXA_DISABLED");

// Stream name for morph slot k, e.g. 3 gives "morphTarget3"; in feedback batches k restarts at 0
// in each batch.
std::string morph_stream(size_t k) { return "morphTarget" + std::to_string(k); }

// The part after the first ".", or the whole name.
std::string target_name(const tinygltf::Model& model, int accessor) {
    // An index outside the file's accessors gives an empty name, as does -1 from a target without
    // POSITION. Example: "Face.smile" gives "smile", and "a.b.c" gives "b.c".
    if (accessor < 0 || size_t(accessor) >= model.accessors.size()) return std::string();
    const std::string& name = model.accessors[size_t(accessor)].name;
    const size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

// The POSITION accessor of one morph target's attribute map, or -1 when the target names none.
int target_position(const std::map<std::string, int>& target) {
    const auto found = target.find("POSITION");
    return found == target.end() ? -1 : found->second;
}

// Without a skin this returns a plain model. Otherwise it returns a skinned one holding each
// joint's node and inverse bind matrix, plus one box per joint.
std::unique_ptr<Model> make_model(const tinygltf::Model& model, const tinygltf::Node& node, int skin) {
    if (skin < 0) return std::make_unique<Model>();
    auto skinned = std::make_unique<SkinnedModel>();
    const tinygltf::Skin& source = model.skins[size_t(skin)];
    size_t joints = source.joints.size();
    GltfAccessorView matrices;
    if (source.inverseBindMatrices >= 0) {
        matrices = gltf_float_view(model, "inverseBindMatrices", source.inverseBindMatrices, 16);
        // A refused inverse-bind accessor returns the skinned model with no joints and no bounds.
        if (!matrices) return skinned;
        if (matrices.count != joints) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF skin %d: %zu joints, %u inverse bind matrices; the fewer used\n",
                   skin, joints, matrices.count);
            // Example: 20 joints with 18 matrices keeps the first 18 joints, and the last two are
            // never added.
            joints = std::min<size_t>(joints, matrices.count);
        }
    }
    for (size_t i = 0; i < joints; ++i) {
        glm::mat4 inverse_bind(1.0f);
        if (matrices) {
            // The 16 floats go in accessor order into glm's column-major storage, the same layout
            // glTF matrices use.
            for (uint32_t c = 0; c < 16; ++c) glm::value_ptr(inverse_bind)[c] = matrices.read_float(uint32_t(i), c);
        }
        const int joint = source.joints[i];
        // A joint that names no node keeps no node, and draws with the identity.
        skinned->add_joint(joint >= 0 && size_t(joint) < model.nodes.size() ? joint : -1, inverse_bind);
    }
    // Per joint, the box of the vertices whose first joint it is.
    std::vector<AABB> boxes(joints);
    // Only primitives with both POSITION and JOINTS_0 add to the boxes; node.mesh is not checked
    // here because the caller of add_gltf_mesh checked it.
    for (const tinygltf::Primitive& primitive : model.meshes[size_t(node.mesh)].primitives) {
        const auto position = primitive.attributes.find("POSITION");
        const auto first_joints = primitive.attributes.find("JOINTS_0");
        if (position == primitive.attributes.end() || first_joints == primitive.attributes.end()) continue;
        const GltfAccessorView points = gltf_float_view(model, "POSITION", position->second, 3);
        const GltfAccessorView bones = gltf_accessor_view(model, "JOINTS_0", first_joints->second);
        if (!points || !bones) continue;
        // Reads only as far as the shorter stream, so vertices past a short JOINTS_0 are in no
        // box.
        for (uint32_t v = 0; v < std::min(points.count, bones.count); ++v) {
            // A vertex is placed only by its first joint (component 0), whatever the weights; an
            // index past the kept joints is ignored.
            const uint32_t joint = bones.read_uint(v, 0);
            if (joint >= joints) continue;
            boxes[joint].merge(glm::vec3(points.read_float(v, 0), points.read_float(v, 1), points.read_float(v, 2)));
        }
    }
    for (size_t i = 0; i < joints; ++i) {
        const int32_t joint = skinned->get_joints()[i].node;
        // Box i is tagged with joint i's node index, or 0xFFFF when it has none; a joint that no
        // vertex names still adds its unmerged box.
        skinned->add_bounds(boxes[i], uint16_t(joint < 0 ? 0xFFFF : joint));
    }
    return skinned;
}

// Builds the physics copy: positions as packed xyz floats and indices always as 4-byte values.
// Without an index accessor the list is 0..count-1, e.g. 3 vertices give {0,1,2}, index_count 3
// and 12 bytes.
std::unique_ptr<MeshCpuCopy> cpu_copy(const GltfAccessorView& positions, const GltfAccessorView* indices) {
    auto copy = std::make_unique<MeshCpuCopy>();
    copy->vertex_count = positions.count;
    copy->vertices.resize(size_t(positions.count) * 3);
    for (uint32_t v = 0; v < positions.count; ++v) {
        for (uint32_t c = 0; c < 3; ++c) copy->vertices[size_t(v) * 3 + c] = positions.read_float(v, c);
    }
    std::vector<uint32_t> list;
    if (indices) {
        list = read_accessor_indices(*indices);
    } else {
        list.resize(positions.count);
        for (uint32_t v = 0; v < positions.count; ++v) list[v] = v;
    }
    copy->index_count = list.size();
    copy->index_size = 4;
    copy->indices.resize(list.size() * 4);
    std::memcpy(copy->indices.data(), list.data(), copy->indices.size());
    return copy;
}

// The feedback batches of a primitive with many targets: each reads its input positions (the rest
// positions for the first, the previous batch's output after that) and writes its output, the
// outputs alternating so that the last batch writes the positions the primitive draws with.
void build_feedback_batches(NyxaMesh& mesh, const std::shared_ptr<VertexBuffer>& own,
                            const GltfAccessorView& rest, const std::vector<GltfAccessorView>& targets) {
    MorphGpuData& morph = mesh.morph_gpu;
    const size_t n = targets.size();
    // Ceiling division: 15 targets give 1 batch, 20 give 2 and 31 give 3.
    const size_t batches = (n + k_morph_batch_targets - 1) / k_morph_batch_targets;
    const std::shared_ptr<VertexBuffer> a = make_accessor_vertex_buffer(rest);
    // A second scratch buffer is needed only when one batch's output feeds another; both start as
    // copies of the rest positions.
    const std::shared_ptr<VertexBuffer> b = batches > 1 ? make_accessor_vertex_buffer(rest) : nullptr;
    morph.target_batches.resize(batches);
    for (size_t j = 0; j < batches; ++j) {
        std::vector<std::shared_ptr<VertexBuffer>>& list = morph.target_batches[j];
        list.push_back(j == 0 ? a : morph.target_batches[j - 1][1]);
        // Counting back from the last batch, which always writes own, outputs alternate own and b.
        // With 2 batches the chain is a→b then b→own; with 3 it is a→own, own→b, b→own.
        list.push_back((batches - 1 - j) % 2 == 0 ? own : b);
    }
    for (size_t i = 0; i < n; ++i) {
        GltfAccessorView view = targets[i];
        // Slot names restart in each batch: target 16 lands in batch 1 as morphTarget1.
        view.name = morph_stream(i % k_morph_batch_targets);
        morph.target_batches[i / k_morph_batch_targets].push_back(make_accessor_vertex_buffer(view));
    }
}

class PrimitiveBuilder {
public:
    PrimitiveBuilder(const tinygltf::Model& model, const tinygltf::Mesh& mesh, const ParsedFilePath& parts,
                     const NodeInitialData& description)
        : _model(model), _mesh(mesh), _parts(parts), _description(description) {}

    // Null, with a log line, for a primitive that cannot be drawn.
    std::shared_ptr<NyxaMesh> build(const tinygltf::Primitive& primitive, uint16_t node_index, int skin,
                                     const NyxaMaterial& templ, Model& bounds, std::unique_ptr<MeshCpuCopy>& copy) {
        const auto position = primitive.attributes.find("POSITION");
        const GltfAccessorView positions = position == primitive.attributes.end()
                                               ? GltfAccessorView()
                                               : gltf_float_view(_model, "POSITION", position->second, 3);
        // A missing POSITION and a refused one both drop the primitive, but only the missing case
        // logs here.
        if (!positions) {
            // A refused accessor has said why already.
            if (position == primitive.attributes.end()) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF mesh %s: a primitive without positions is skipped\n",
                       _mesh.name.c_str());
            }
            return nullptr;
        }
        auto mesh = std::make_shared<NyxaMesh>();
        mesh->node = node_index;
        const tinygltf::Material* material = nullptr;
        // -1 means no material and logs nothing; any other out-of-range index logs. Both pass
        // null, so create_gltf_material returns the template's copy.
        if (primitive.material >= 0 && size_t(primitive.material) < _model.materials.size()) {
            material = &_model.materials[size_t(primitive.material)];
        } else if (primitive.material != -1) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF material %d does not exist; the node's material is used\n",
                   primitive.material);
        }
        mesh->material = create_gltf_material(_model, templ, material, _parts, skin);

        GltfAccessorView indices;
        // Only -1 means no indices. Any other value, negative ones included, goes through
        // gltf_accessor_view and set_accessor_indices, and a false from the latter drops the
        // primitive.
        if (primitive.indices >= 0 || primitive.indices < -1) {
            indices = gltf_accessor_view(_model, "index", primitive.indices);
            if (!set_accessor_indices(indices, *mesh, positions.count)) return nullptr;
        }

        const std::vector<GltfAccessorView> targets = morph_targets(primitive, positions.count);
        // With k_shader_morph_targets at 9, 9 targets still blend in the shader, while 10 switch
        // to feedback.
        const bool feedback = targets.size() > k_shader_morph_targets;
        std::shared_ptr<VertexBuffer> own;
        bool tangents = false;
        for (const auto& [name, accessor] : primitive.attributes) {
            if (gltf_attribute_slot(name) == k_gltf_no_slot) continue;
            // POSITION reuses the view read above instead of reading its accessor again.
            const GltfAccessorView view = name == "POSITION" ? positions : gltf_accessor_view(_model, name, accessor);
            if (!view) continue;
            // A stream with fewer elements than there are positions is left out; a longer one is
            // kept.
            if (view.count < positions.count) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF stream %s holds %u of %u vertices; skipped\n", name.c_str(),
                       view.count, positions.count);
                continue;
            }
            // The feedback output must be a static buffer.
            const bool dynamic = _description._enable_dynamic_mesh && !(feedback && name == "POSITION");
            if (!add_accessor_stream(view, *mesh, dynamic)) continue;
            if (name == "TANGENT") tangents = true;
            // own is the POSITION buffer just appended, taken from the back of vertex_buffers.
            if (name == "POSITION") own = mesh->vertex_buffers.back();
        }
        // Bounds come from the accessor's min/max rather than from the vertices; position->second
        // is usable because positions was read from it.
        add_position_bounds(primitive, position->second, node_index, bounds);
        // copy stays null without physics; add_gltf_mesh keeps it anyway, so cpu_copies lines up
        // with primitives.
        if (_description._enable_physics) copy = cpu_copy(positions, indices ? &indices : nullptr);
        // Without a TANGENT stream, normal mapping is turned off on this primitive's material copy
        // only.
        if (!tangents) mesh->material->defines[k_normal_mapping] = k_disabled;

        // One name and weight per target in the file, readable or not, so their positions match
        // target indices; missing weights are 0.
        for (size_t i = 0; i < primitive.targets.size(); ++i) {
            mesh->morph_target_names.push_back(target_name(_model, target_position(primitive.targets[i])));
            mesh->morph_weights.push_back(i < _mesh.weights.size() ? float(_mesh.weights[i]) : 0.0f);
        }
        if (targets.empty()) return mesh;
        // On the shader path, stream i keeps the name morphTarget i even when an earlier target is
        // unreadable, so the numbering gets gaps rather than shifting.
        if (!feedback) {
            mesh->material->defines[k_use_morph] = k_enabled;
            for (size_t i = 0; i < targets.size(); ++i) {
                GltfAccessorView view = targets[i];
                view.name = morph_stream(i);
                if (view) add_accessor_stream(view, *mesh, false);
            }
            return mesh;
        }
        mesh->morph_gpu.feedback = true;
        mesh->material->defines[k_use_morph] = k_disabled;
        mesh->morph_gpu.feedback_material = std::make_shared<NyxaMaterial>("feedback");
        mesh->morph_gpu.feedback_material->program = HashedName("morph_targets_feedback");
        // If add_accessor_stream refused POSITION there is no output buffer, so no batches are
        // built even though feedback is set.
        if (own) build_feedback_batches(*mesh, own, positions, targets);
        return mesh;
    }

private:
    // Every target's positions; a target whose positions cannot be read moves nothing (an empty
    // view, whose stream is left out).
    std::vector<GltfAccessorView> morph_targets(const tinygltf::Primitive& primitive, uint32_t vertices) const {
        std::vector<GltfAccessorView> views;
        for (const std::map<std::string, int>& target : primitive.targets) {
            const int accessor = target_position(target);
            GltfAccessorView view = accessor == -1 ? GltfAccessorView() : gltf_float_view(_model, "morph target", accessor, 3);
            // Example: 100 positions and a target of 80 logs and clears data, which leaves an
            // empty view at that index so later targets keep theirs.
            if (view && view.count < vertices) {
                AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF morph target holds %u of %u vertices; it moves nothing\n",
                       view.count, vertices);
                view.data = nullptr;
            }
            views.push_back(view);
        }
        return views;
    }

    void add_position_bounds(const tinygltf::Primitive&, int accessor, uint16_t node_index, Model& bounds) const {
        const tinygltf::Accessor& source = _model.accessors[size_t(accessor)];
        // Needs exactly three min and three max values; otherwise the primitive adds no box.
        if (source.minValues.size() != 3 || source.maxValues.size() != 3) return;
        bounds.add_bounds(AABB(glm::vec3(float(source.minValues[0]), float(source.minValues[1]), float(source.minValues[2])),
                               glm::vec3(float(source.maxValues[0]), float(source.maxValues[1]), float(source.maxValues[2]))),
                          node_index);
    }

    // These are references, so the builder must not outlive the model, mesh, path parts or
    // description passed in.
    const tinygltf::Model& _model;
    const tinygltf::Mesh& _mesh;
    const ParsedFilePath& _parts;
    const NodeInitialData& _description;
};

}  // namespace

void add_gltf_mesh(GltfRenderComponent& component, const tinygltf::Model& model, uint16_t node_index,
                   const tinygltf::Node& node, const ParsedFilePath& parts, const NyxaMaterial& templ,
                   const NodeInitialData& description) {
    const tinygltf::Mesh& source = model.meshes[size_t(node.mesh)];
    int skin = node.skin;
    // -1 means unskinned and logs nothing; any other index outside the file's skins logs and falls
    // back to -1.
    if (skin < -1 || (skin >= 0 && size_t(skin) >= model.skins.size())) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "glTF skin %d does not exist; mesh %s drawn unskinned\n", skin,
               source.name.c_str());
        skin = -1;
    }
    GltfMesh record;
    record.name = source.name;
    // The model is built before the primitives because each primitive adds its box to it.
    record.model = make_model(model, node, skin);
    PrimitiveBuilder builder(model, source, parts, description);
    for (const tinygltf::Primitive& primitive : source.primitives) {
        std::unique_ptr<MeshCpuCopy> copy;
        std::shared_ptr<NyxaMesh> mesh = builder.build(primitive, node_index, skin, templ, *record.model, copy);
        // A failed primitive is dropped from both lists together, so primitives[i] and
        // cpu_copies[i] always belong to one primitive.
        if (!mesh) continue;
        record.primitives.push_back(std::move(mesh));
        record.cpu_copies.push_back(std::move(copy));
    }
    // The record is appended even when every primitive failed.
    component.meshes.push_back(std::move(record));
}

}  // namespace ae
