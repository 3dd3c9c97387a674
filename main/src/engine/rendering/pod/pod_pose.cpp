/*
 * Poses one node of a read model for drawing. load picks the node and its mesh, bounds the mesh in
 * bind space and sizes every matrix array: one box and one matrix for a rigid node, one box and
 * one matrix per bone of each batch for a skinned node. update_pose turns the clock into a frame
 * and fraction and fills the bone and normal matrices, walking each bone's ancestors through a
 * per-node cache that is cleared at the start of every update. get_bounds then moves the bone
 * boxes by those matrices. load must come before the other calls, and get_bounds reads the
 * matrices of the last update.
 */
#include "engine/rendering/pod/pod_pose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/matrix.hpp>

#include "engine/log/log.h"
#include "engine/rendering/pod/pod_data_type.h"
#include "engine/rendering/pod/pod_model.h"

namespace ae {

namespace {

using pvr::assets::PODMesh;
using pvr::assets::PODModel;
using pvr::assets::PODVertexAttribute;

// The inverse transpose of the upper 3x3, so normals stay at right angles to surfaces under
// non-uniform scale.
glm::mat3 normal_matrix(const glm::mat4& m) { return glm::transpose(glm::inverse(glm::mat3(m))); }

// The attribute when it gives at least `bytes` bytes of each vertex; the reader has checked that
// an attribute lies inside its vertex and its block covers every vertex.
const PODVertexAttribute* attribute_of(const PODMesh& mesh, const char* semantic, uint32_t bytes) {
    // Null for a missing attribute, for one whose data block index lies past the mesh's blocks, or
    // when width times element width falls short: three 4-byte floats give 12 bytes and pass the
    // vec3 test, two floats give 8 and are refused.
    const PODVertexAttribute* attribute = mesh.find_vertex_attribute(semantic);
    if (!attribute || attribute->data_block >= mesh.get_data_blocks().size()) return nullptr;
    return uint32_t(attribute->width) * pvr::assets::pod_data_type_width(attribute->data_type) >= bytes ? attribute
                                                                                                        : nullptr;
}

const uint8_t* vertex_bytes(const PODMesh& mesh, const PODVertexAttribute& attribute, uint32_t vertex) {
    const pvr::assets::PODDataBlock& block = mesh.get_data_blocks()[attribute.data_block];
    // Block start plus vertex times stride plus the attribute's offset: with stride 32 and offset
    // 12, vertex 3 starts at byte 108.
    return block.bytes.data() + size_t(vertex) * block.stride + attribute.offset;
}

glm::vec3 position_at(const PODMesh& mesh, const PODVertexAttribute& position, uint32_t vertex) {
    glm::vec3 p;
    // Copied bytewise, since an offset into an interleaved block need not be aligned for a float.
    std::memcpy(&p, vertex_bytes(mesh, position, vertex), sizeof(p));
    return p;
}

PodNodeBox box_of(const AABB& box) {
    return box.is_valid() ? PodNodeBox{box.get_center(), box.get_half_extent()} : PodNodeBox{};
}

}  // namespace

const PODMesh* PodPose::mesh_of(const PODModel& model) const {
    // Only nodes below num_mesh_nodes carry meshes, and k_no_node lies past them, so an unloaded
    // pose has no mesh; a negative object index means none.
    if (_node >= model.num_mesh_nodes) return nullptr;
    const int32_t object = model.nodes[_node].object_index;
    return object >= 0 ? &model.meshes[object] : nullptr;
}

void PodPose::load(const PODModel& model, uint32_t node) {
    // The node and the skinned flag are set first because the bounds and matrix steps read them;
    // an index past the nodes leaves no node, so those steps and update_pose do nothing.
    _node = node < model.nodes.size() ? node : k_no_node;
    const PODMesh* mesh = mesh_of(model);
    _skinned = mesh && mesh->is_skinned;
    compute_bind_bounds(model);
    init_bone_matrices(model);
    reset_animation_clock(model);
}

void PodPose::reset_animation_clock(const PODModel& model) {
    _fps = static_cast<float>(model.fps);
    _seconds_per_frame = 1.0f / _fps;
    _current_time = 0.0f;
    _frame_count = model.num_frames ? model.num_frames : 1;
}

bool PodPose::set_current_time(float seconds) {
    // At 30 fps, 2 seconds is 60 frames; the negated test also refuses a frame count that is NaN.
    const float frames = seconds / _seconds_per_frame;
    if (!std::isfinite(seconds) || seconds < 0.0f || !(frames <= k_max_frames)) {
        AE_LOG(LEVEL_ERROR, MODULE_THREE_D_ENGINE, "model animation time %g is outside 0 to %g frames\n",
               static_cast<double>(seconds), static_cast<double>(k_max_frames));
        return false;
    }
    _current_time = seconds;
    return true;
}

void PodPose::compute_bind_bounds(const PODModel& model) {
    // Cleared first, so a reload onto a node without a mesh or positions leaves a zero box and no
    // bone boxes from the previous node.
    _bone_boxes.clear();
    _box = PodNodeBox{};
    const PODMesh* mesh = mesh_of(model);
    if (!mesh) return;
    if (_skinned) {
        compute_skinned_bounds(*mesh);
        return;
    }
    const PODVertexAttribute* position = attribute_of(*mesh, "POSITION", sizeof(glm::vec3));
    if (!position) return;
    AABB box;
    for (uint32_t v = 0; v < mesh->num_vertices; ++v) box.merge(position_at(*mesh, *position, v));
    _box = box_of(box);
}

void PodPose::compute_skinned_bounds(const PODMesh& mesh) {
    const size_t batches = mesh.bone_batch_bone_counts.size();
    _bone_boxes.resize(batches);
    // One empty box per bone slot of each batch, so the boxes line up with the flattened bone
    // matrices even when positions or bone indices are missing.
    for (size_t i = 0; i < batches; ++i) _bone_boxes[i].assign(mesh.bone_batch_bone_counts[i], AABB());
    const PODVertexAttribute* position = attribute_of(mesh, "POSITION", sizeof(glm::vec3));
    // One byte is enough, since only the first bone index of each vertex is read.
    const PODVertexAttribute* bone = attribute_of(mesh, "BONEINDEX", 1);
    if (!position || !bone) return;
    const size_t indices = mesh.get_index_count();
    for (size_t i = 0; i < batches; ++i) {
        // Batch offsets count faces, and each face takes three indices: a batch at face 10 with 4
        // faces reads indices 30 to 41, cut short at the index count.
        const size_t first = size_t(mesh.bone_batch_offsets[i]) * 3;
        const size_t end = std::min(first + size_t(mesh.get_batch_face_count(uint32_t(i))) * 3, indices);
        for (size_t n = first; n < end; ++n) {
            const uint32_t vertex = mesh.get_index(n);
            // A vertex whose first bone lies outside its batch has no bone to be bounded by.
            const uint8_t index = *vertex_bytes(mesh, *bone, vertex);
            if (index < _bone_boxes[i].size()) _bone_boxes[i][index].merge(position_at(mesh, *position, vertex));
        }
    }
}

void PodPose::init_bone_matrices(const PODModel& model) {
    // Everything is cleared, so a rigid reload leaves the skinned caches empty and
    // get_node_world_matrix gives identity.
    _bones.clear();
    _offsets.clear();
    _normals.clear();
    _world_cache.clear();
    _computed.clear();
    if (_node == k_no_node) return;
    if (!_skinned) {
        _bones.push_back(model.get_world_matrix(_node));
        _normals.push_back(normal_matrix(_bones[0]));
        return;
    }
    const PODMesh& mesh = *mesh_of(model);
    const size_t nodes = model.nodes.size();
    _world_cache.assign(nodes, glm::mat4(1.0f));
    _computed.assign(nodes, 0);
    // The cache, the flags and the chain are sized to the node count here, so resolve_world never
    // grows them during a frame.
    _chain.reserve(nodes);
    size_t total = 0;
    for (uint32_t count : mesh.bone_batch_bone_counts) total += count;
    _bones.assign(total, glm::mat4(1.0f));
    _offsets.assign(total, glm::mat4(1.0f));
    _normals.assign(total, glm::mat3(1.0f));
    const glm::mat4& bind = model.get_frame_zero_world_matrix(_node);
    size_t k = 0;
    for (size_t i = 0; i < mesh.bone_batch_bone_counts.size(); ++i) {
        for (uint32_t j = 0; j < mesh.bone_batch_bone_counts[i]; ++j, ++k) {
            // bone_batches holds max_bones_per_batch slots per batch: with 8 slots, bone 2 of
            // batch 1 sits at 10; k runs over the bones of all batches in order.
            const uint32_t b = mesh.bone_batches[i * mesh.max_bones_per_batch + j];
            // The offset takes the node's bind matrix into the bone's frame-zero space, so a bone
            // still at its frame-zero matrix gives back exactly the node's frame-zero world
            // matrix.
            _offsets[k] = glm::inverse(model.get_frame_zero_world_matrix(b)) * bind;
            _bones[k] = model.get_world_matrix(b) * _offsets[k];
            _normals[k] = normal_matrix(_bones[k]);
        }
    }
}

void PodPose::update_pose(const PODModel& model, const PodParentPose& parent) {
    if (_node == k_no_node) return;
    // At 0.25 seconds per frame, 1.3 seconds is position 5.2: frame 5, fraction 0.2. A frame past
    // the keys reads the last key.
    const float position = _current_time / _seconds_per_frame;
    const auto frame = static_cast<uint32_t>(position);
    const float fraction = position - std::floor(position);
    if (!_skinned) {
        _bones[0] = PODModel::get_node_animation_matrix(model.nodes[_node].animation, frame, fraction);
        // A rigid node is its local animation matrix, multiplied by the parent entity's node
        // matrix only when the node has a model parent and that matrix is given.
        if (model.nodes[_node].parent_index >= 0 && parent.node_matrix) _bones[0] = *parent.node_matrix * _bones[0];
        _normals[0] = normal_matrix(_bones[0]);
        return;
    }
    // Each node is resolved at most once per update, so bones that share ancestors reuse them.
    std::fill(_computed.begin(), _computed.end(), 0);
    const PODMesh& mesh = *mesh_of(model);
    size_t k = 0;
    for (size_t i = 0; i < mesh.bone_batch_bone_counts.size(); ++i) {
        for (uint32_t j = 0; j < mesh.bone_batch_bone_counts[i]; ++j, ++k) {
            const uint32_t b = mesh.bone_batches[i * mesh.max_bones_per_batch + j];
            _bones[k] = get_node_world_matrix(model, b, frame, fraction, parent) * _offsets[k];
            _normals[k] = normal_matrix(_bones[k]);
        }
    }
}

glm::mat4 PodPose::get_node_world_matrix(const PODModel& model, uint32_t node, uint32_t frame, float fraction,
                                         const PodParentPose& parent) {
    if (node >= _world_cache.size()) return glm::mat4(1.0f);
    if (!_computed[node]) resolve_world(model, node, frame, fraction, parent);
    return _world_cache[node];
}

void PodPose::resolve_world(const PODModel& model, uint32_t node, uint32_t frame, float fraction,
                            const PodParentPose& parent) {
    const int64_t own_parent = model.parent_of(_node);
    // Up from the node to the first ancestor already posed this frame, or to one whose matrix comes
    // from outside the walk (a root, or the parent this model's node hangs under).
    _chain.clear();
    // The walk stops after as many steps as there are nodes.
    for (int64_t n = node; _chain.size() < _world_cache.size();) {
        _chain.push_back(static_cast<uint32_t>(n));
        const int64_t p = model.parent_of(static_cast<uint32_t>(n));
        if (p < 0 || p == own_parent || _computed[p]) break;
        n = p;
    }
    // Walked from the top down, so each node's parent is already in the cache when the node needs
    // it.
    for (auto it = _chain.rbegin(); it != _chain.rend(); ++it) {
        const uint32_t n = *it;
        const glm::mat4 local = PODModel::get_node_animation_matrix(model.nodes[n].animation, frame, fraction);
        const int64_t p = model.parent_of(n);
        _computed[n] = 1;
        if (p < 0) {
            _world_cache[n] = local;
        } else if (p == own_parent) {
            // Under the node's own parent the pose comes from the parent entity's drawn node; an
            // entity whose parent draws none keeps the matrix it last had.
            if (!parent.has_parent_entity) {
                _world_cache[n] = local;
            } else if (parent.node_matrix) {
                _world_cache[n] = *parent.node_matrix * local;
            }
        } else {
            // The parent was resolved either earlier in this walk or before it, as its computed
            // flag shows.
            _world_cache[n] = _world_cache[p] * local;
        }
    }
}

PodNodeBox PodPose::get_bounds() {
    // A rigid node's box is the load-time one, not moved by its matrix.
    if (!_skinned) return _box;
    AABB box;
    size_t k = 0;
    for (const std::vector<AABB>& batch : _bone_boxes) {
        for (const AABB& bone : batch) {
            // k steps through the bone matrices in the same batch-then-bone order as the boxes; an
            // empty box still advances k.
            const glm::mat4& matrix = _bones[k++];
            if (!bone.is_valid()) continue;
            // Every corner: a turned bone carries its box's other corners outside the two it keeps.
            for (int corner = 0; corner < 8; ++corner) {
                // The bits of corner pick max or min on each axis: corner 5, binary 101, is max x,
                // min y, max z.
                const glm::vec3 point((corner & 1 ? bone.get_max() : bone.get_min()).x,
                                      (corner & 2 ? bone.get_max() : bone.get_min()).y,
                                      (corner & 4 ? bone.get_max() : bone.get_min()).z);
                box.merge(glm::vec3(matrix * glm::vec4(point, 1.0f)));
            }
        }
    }
    // With no valid bone box, the result is a zero box.
    _box = box_of(box);
    return _box;
}

}  // namespace ae
