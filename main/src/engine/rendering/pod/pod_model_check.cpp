/*
 * Validates a model after reading, before anything indexes through it. Every node, material,
 * texture, light target, key offset, bone and face index must fall inside the list it points into.
 * Parent links must form no cycle, and vertex data must cover the declared vertices. Checks stop
 * at the first fault, which logs one line.
 */
#include "engine/rendering/pod/pod_model_check.h"

#include <vector>

#include "engine/log/log.h"
#include "engine/rendering/pod/pod_data_type.h"
#include "engine/rendering/pod/pod_model.h"

namespace pvr::assets {

namespace {

// -1 stands for no reference: with size 3, values -1 to 2 pass, while -2 and 3 fail.
bool in_range(int32_t index, size_t size) { return index >= -1 && (index < 0 || static_cast<size_t>(index) < size); }

// Logs the fault and answers false.
#define REFUSE(...) (AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, __VA_ARGS__), false)

bool check_parents(const PODModel& model) {
    const size_t count = model.nodes.size();
    for (size_t i = 0; i < count; ++i) {
        const int32_t parent = model.nodes[i].parent_index;
        // Ranges are checked before the cycle walk below, which follows these links without
        // checking them again.
        if (!in_range(parent, count)) return REFUSE("POD node %zu has parent %d of %zu nodes\n", i, parent, count);
    }
    // 0 unvisited, 1 on the walk under way, 2 known to reach a root.
    std::vector<uint8_t> state(count, 0);
    std::vector<size_t> walk;
    for (size_t i = 0; i < count; ++i) {
        walk.clear();
        int64_t j = static_cast<int64_t>(i);
        // Follows parents, marking each node as on this walk, until it reaches a root or an
        // already marked node.
        for (; j >= 0 && state[j] == 0; j = model.nodes[j].parent_index) {
            state[j] = 1;
            walk.push_back(static_cast<size_t>(j));
        }
        // Reaching a node marked on this walk means the chain looped: for links 0→1→0, the walk
        // stops at node 0 in state 1.
        if (j >= 0 && state[j] == 1) return REFUSE("POD node %zu is its own ancestor\n", static_cast<size_t>(j));
        // A walk that ends at a root or a settled node settles everything it passed, so each node
        // is walked once in all.
        for (size_t k : walk) state[k] = 2;
    }
    return true;
}

bool check_nodes(const PODModel& model) {
    if (model.num_mesh_nodes > model.nodes.size()) {
        return REFUSE("POD file declares %u mesh nodes of %zu nodes\n", model.num_mesh_nodes, model.nodes.size());
    }
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const PODNode& node = model.nodes[i];
        if (!in_range(node.material_index, model.materials.size())) {
            return REFUSE("POD node %zu has material %d of %zu\n", i, node.material_index, model.materials.size());
        }
        // Only the first num_mesh_nodes nodes must point at a mesh.
        if (i < model.num_mesh_nodes && !in_range(node.object_index, model.meshes.size())) {
            return REFUSE("POD node %zu has mesh %d of %zu\n", i, node.object_index, model.meshes.size());
        }
    }
    return check_parents(model);
}

bool check_keys(size_t node, const std::vector<float>& keys, const std::vector<uint32_t>& indices, uint32_t size) {
    if (keys.size() % size) return REFUSE("POD node %zu has a key array of %zu floats, not keys of %u\n", node, keys.size(), size);
    for (uint32_t offset : indices) {
        // Each index is a float offset that must leave one whole key. With 12 floats and keys of
        // 4, offset 8 passes and offset 9 fails. Checking offset first keeps the subtraction from
        // wrapping.
        if (offset > keys.size() || keys.size() - offset < size) {
            return REFUSE("POD node %zu has a key index %u past its %zu floats\n", node, offset, keys.size());
        }
    }
    return true;
}

bool check_animations(const PODModel& model) {
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const PODNodeAnimation& a = model.nodes[i].animation;
        if (!check_keys(i, a.positions, a.position_indices, PODNodeAnimation::k_position_floats) ||
            !check_keys(i, a.rotations, a.rotation_indices, PODNodeAnimation::k_rotation_floats) ||
            !check_keys(i, a.scales, a.scale_indices, PODNodeAnimation::k_scale_floats) ||
            !check_keys(i, a.matrices, a.matrix_indices, PODNodeAnimation::k_matrix_floats)) {
            return false;
        }
    }
    return true;
}

bool check_materials_and_lights(const PODModel& model) {
    for (size_t i = 0; i < model.materials.size(); ++i) {
        for (int32_t PODMaterial::*field : PODMaterial::k_texture_fields) {
            // Each texture slot listed in k_texture_fields must be -1 or a texture index.
            const int32_t texture = model.materials[i].*field;
            if (!in_range(texture, model.textures.size())) {
                return REFUSE("POD material %zu has texture %d of %zu\n", i, texture, model.textures.size());
            }
        }
    }
    for (size_t i = 0; i < model.lights.size(); ++i) {
        if (!in_range(model.lights[i].target_index, model.nodes.size())) {
            return REFUSE("POD light %zu targets node %d of %zu\n", i, model.lights[i].target_index, model.nodes.size());
        }
    }
    return true;
}

bool check_bone_batches(size_t m, const PODMesh& mesh, size_t nodes) {
    const size_t batches = mesh.bone_batch_bone_counts.size();
    if (mesh.bone_batch_offsets.size() != batches) {
        return REFUSE("POD mesh %zu has %zu bone counts and %zu batch offsets\n", m, batches, mesh.bone_batch_offsets.size());
    }
    const uint64_t row = mesh.max_bones_per_batch;
    for (size_t b = 0; b < batches; ++b) {
        const uint32_t bones = mesh.bone_batch_bone_counts[b];
        const uint32_t first = mesh.bone_batch_offsets[b];
        // The last batch runs to the mesh's face count.
        const uint32_t end = b + 1 < batches ? mesh.bone_batch_offsets[b + 1] : mesh.num_faces;
        // Offsets must rise and stay within num_faces, so get_batch_face_count never subtracts
        // past zero.
        if (first > end || end > mesh.num_faces) return REFUSE("POD mesh %zu has batch %zu faces out of order\n", m, b);
        // Each batch owns a row of max_bones_per_batch entries, so with rows of 8, batch 2 with 5
        // bones needs 21 entries. The row is 64-bit, so b * row cannot wrap.
        if (bones > row || b * row + bones > mesh.bone_batches.size()) {
            return REFUSE("POD mesh %zu has batch %zu of %u bones past its bone list\n", m, b, bones);
        }
        for (uint32_t j = 0; j < bones; ++j) {
            const uint32_t bone = mesh.bone_batches[b * row + j];
            if (bone >= nodes) return REFUSE("POD mesh %zu has bone node %u of %zu nodes\n", m, bone, nodes);
        }
    }
    return true;
}

bool check_vertices(size_t m, const PODMesh& mesh) {
    const auto& blocks = mesh.get_data_blocks();
    for (size_t b = 0; b < blocks.size(); ++b) {
        // Widened to 64 bits so the product cannot wrap: 100 vertices with stride 32 need 3200
        // bytes.
        if (uint64_t(mesh.num_vertices) * blocks[b].stride > blocks[b].bytes.size()) {
            return REFUSE("POD mesh %zu data block %zu holds %zu bytes, under %u vertices of %u\n", m, b,
                          blocks[b].bytes.size(), mesh.num_vertices, unsigned(blocks[b].stride));
        }
    }
    // With no vertices there is nothing for attributes or indices to reach; check_meshes still
    // refuses such a mesh if it has faces.
    if (mesh.num_vertices == 0) return true;
    for (const PODVertexAttribute& attribute : mesh.get_vertex_attributes()) {
        // Three floats at offset 12 end at 24, so they need a stride of at least 24; an unknown
        // type code has width 0, so only its offset is checked.
        const uint32_t end = attribute.offset + uint32_t(attribute.width) * pod_data_type_width(attribute.data_type);
        if (attribute.data_block >= blocks.size() || end > blocks[attribute.data_block].stride) {
            return REFUSE("POD mesh %zu attribute %s lies past its vertex\n", m, attribute.semantic.str().c_str());
        }
    }
    const size_t indices = mesh.get_index_count();
    for (size_t i = 0; i < indices; ++i) {
        if (mesh.get_index(i) >= mesh.num_vertices) {
            return REFUSE("POD mesh %zu face index %u of %u vertices\n", m, mesh.get_index(i), mesh.num_vertices);
        }
    }
    return true;
}

bool check_meshes(const PODModel& model) {
    for (size_t m = 0; m < model.meshes.size(); ++m) {
        const PODMesh& mesh = model.meshes[m];
        if (!check_bone_batches(m, mesh, model.nodes.size()) || !check_vertices(m, mesh)) return false;
        if (mesh.num_vertices == 0 && mesh.get_index_count() > 0) {
            return REFUSE("POD mesh %zu has faces and no vertices\n", m);
        }
    }
    return true;
}

}  // namespace

bool check_pod_model(const PODModel& model) {
    // The checks short-circuit, so only the first fault is logged.
    return check_nodes(model) && check_animations(model) && check_materials_and_lights(model) && check_meshes(model);
}

}  // namespace pvr::assets
