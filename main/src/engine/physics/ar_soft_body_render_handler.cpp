/*
 * Writes a soft body's node positions and normals into its model, by mode. Mesh mode overwrites
 * the model's position and normal streams whose vertex count equals the node count, under an
 * identity model matrix. The skeleton modes turn the nodes into model-space local joint matrices
 * and set them on the joint nodes of skinned meshes. The node lists are emptied after each update
 * that has a target, so the body must resize and fill them again before every update.
 */
#include "engine/physics/ar_soft_body_render_handler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/physics/engine_logger.h"
#include "engine/physics/physics_model_source.h"
#include "engine/rendering/gfx/gfx.h"

namespace ae {

namespace {

constexpr float k_epsilon = std::numeric_limits<float>::epsilon();
// cos(pi / 2) in single precision: the w of a half turn.
constexpr float k_half_turn_w = -4.371139e-8f;

// Takes a world-space point into model space; w = 1 lets the inverse matrix's translation apply.
glm::vec3 to_model(const glm::mat4& inverse_world, const glm::vec3& p) { return glm::vec3(inverse_world * glm::vec4(p, 1.0f)); }

glm::mat4 translation_only(const glm::vec3& t) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

}  // namespace

// A zero or negative count leaves both lists empty.
void ARSoftBodyRenderHandler::resize_nodes(int count) {
    const size_t size = count > 0 ? static_cast<size_t>(count) : 0;
    _positions.resize(size);
    _normals.resize(size);
}

void ARSoftBodyRenderHandler::set_node_position(int i, const glm::vec3& position) {
    if (i >= 0 && static_cast<size_t>(i) < _positions.size()) _positions[i] = position;
}

void ARSoftBodyRenderHandler::set_node_normal(int i, const glm::vec3& normal) {
    if (i >= 0 && static_cast<size_t>(i) < _normals.size()) _normals[i] = normal;
}

// NONE_MODE touches nothing on the target, but the lists are still cleared.
void ARSoftBodyRenderHandler::update() {
    if (!_target) {
        AE_ENGINE_LOGGER("ARSoftBodyRenderHandler target is null\n");
        return;
    }
    switch (_mode) {
        case MESH_MODE: _update_mesh(); break;
        case LINEAR_SKELETON_MODE: _update_linear_skeleton(); break;
        case AREAL_SKELETON_MODE: _update_areal_skeleton(); break;
        case NONE_MODE: break;
    }
    _positions.clear();
    _normals.clear();
}

void ARSoftBodyRenderHandler::_update_mesh() {
    // The nodes are in world space already.
    _target->set_model_matrix_override(true, glm::mat4(1.0f));
    // Every stream of every primitive is offered to _upload, which drops those whose vertex count
    // differs from the node count.
    for (size_t mesh = 0; mesh < _target->get_mesh_count(); ++mesh) {
        for (size_t primitive = 0; primitive < _target->get_primitive_count(mesh); ++primitive) {
            for (size_t i = 0; i < _target->get_stream_count(mesh, primitive); ++i) {
                const SoftBodyVertexStream stream = _target->get_stream(mesh, primitive, i);
                if (stream.attribute == SoftBodyVertexStream::POSITION) _upload(stream, _positions);
                if (stream.attribute == SoftBodyVertexStream::NORMAL) _upload(stream, _normals);
            }
        }
    }
}

void ARSoftBodyRenderHandler::_upload(const SoftBodyVertexStream& stream, const std::vector<glm::vec3>& values) {
    if (!gfx::is_valid(stream.handle)) return;
    // Only a stream with one vertex per node is the body's own mesh: into a longer or shorter
    // one the nodes would overrun its buffer or land on another primitive's vertices.
    if (stream.vertex_count != values.size()) {
        if (!_mismatch_logged) {
            AE_ENGINE_LOGGER("ARSoftBodyRenderHandler skips a stream of %u vertices for %zu soft-body nodes\n",
                             stream.vertex_count, values.size());
            _mismatch_logged = true;
        }
        return;
    }
    if (values.empty()) return;
    // The byte size is node count times 12; for example, 100 nodes make 1200 bytes, written from
    // offset 0 of the stream.
    const auto bytes = static_cast<uint32_t>(values.size() * sizeof(glm::vec3));
    const gfx::Memory* block = gfx::alloc(bytes);
    std::memcpy(block->data, values.data(), bytes);
    gfx::update(stream.handle, 0, block);
}

glm::quat ARSoftBodyRenderHandler::shortest_arc(const glm::vec3& a, const glm::vec3& b) {
    const float d = glm::dot(a, b);
    if (d >= 1.0f - k_epsilon) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (d < -1.0f + k_epsilon) {
        // Any axis normal to `a` works. Crossing with z fails only when `a` lies along z, and then
        // x is used instead.
        glm::vec3 axis = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), a);
        if (glm::dot(axis, axis) < k_epsilon) axis = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), a);
        axis = glm::normalize(axis);
        return glm::quat(k_half_turn_w, axis.x, axis.y, axis.z);
    }
    // s equals 2cos(θ/2), so w = s/2 = cos(θ/2) and |a×b|/s = sin(θ/2). For example, a = x and b =
    // y give d = 0, s = √2, w ≈ 0.707 and v = (0, 0, 0.707), a quarter turn about z.
    const float s = std::sqrt(2.0f * (1.0f + d));
    const glm::vec3 v = glm::cross(a, b) / s;
    return glm::quat(s * 0.5f, v.x, v.y, v.z);
}

void ARSoftBodyRenderHandler::_update_linear_skeleton() {
    if (_skeleton.joint_nodes.empty()) return;
    // Only nodes that have a rest position get a joint; the rest stay identity.
    const size_t n = std::min(_positions.size(), _skeleton.rest_positions.size());
    const glm::mat4 inverse_world = glm::inverse(_world_matrix);
    // Only the rotation and scale of the world matrix are applied to the root position, not its
    // translation.
    const glm::vec3 root = glm::mat3(_world_matrix) * _skeleton.root_position;
    _joints.assign(n, glm::mat4(1.0f));
    _segments.assign(n, glm::mat4(1.0f));
    // The first joint is a pure translation: the first node's offset from the rotated root, taken
    // into model space.
    if (n > 0) _joints[0] = translation_only(to_model(inverse_world, _positions[0] - root));
    for (size_t i = 1; i < n; ++i) {
        // r is the rest vector from joint i to joint i-1, and c is the current one in model space.
        // The segment is turned from the rest direction onto the direction of c + r.
        const glm::vec3 r = glm::vec3(_skeleton.rest_positions[i - 1]) - glm::vec3(_skeleton.rest_positions[i]);
        const glm::vec3 c = to_model(inverse_world, _positions[i - 1]) - to_model(inverse_world, _positions[i]);
        const float r_length = glm::length(r);
        const float sum_length = glm::length(c + r);
        // Two joints resting at one place, or a segment turned exactly against its rest
        // direction, give no direction to turn by: the segment keeps its rest rotation.
        if (r_length > 0.0f && sum_length > 0.0f) {
            _segments[i] = glm::mat4_cast(shortest_arc(r / r_length, (c + r) / sum_length));
        }
        // The joint's rotation is taken relative to its parent segment. Its translation column is
        // then replaced by -c expressed in segment i's frame.
        _joints[i] = glm::inverse(_segments[i - 1]) * _segments[i];
        _joints[i][3] = glm::inverse(_segments[i]) * glm::vec4(-c, 1.0f);
    }
    _write_back();
}

void ARSoftBodyRenderHandler::_update_areal_skeleton() {
    if (_skeleton.joint_nodes.empty()) return;
    const glm::mat4 inverse_world = glm::inverse(_world_matrix);
    const glm::vec3 root = glm::mat3(_world_matrix) * _skeleton.root_position;
    _joints.resize(_positions.size());
    for (size_t i = 0; i < _positions.size(); ++i) {
        // In areal mode each joint is only a translation, so no rotation is ever derived.
        _joints[i] = translation_only(to_model(inverse_world, _positions[i] - root));
    }
    _write_back();
}

void ARSoftBodyRenderHandler::_write_back() {
    bool skinned = false;
    // The loop stops at the first skinned mesh. Without any skinned mesh, no joint matrix is
    // written.
    for (size_t mesh = 0; mesh < _target->get_mesh_count() && !skinned; ++mesh) skinned = _target->is_mesh_skinned(mesh);
    if (skinned) {
        for (size_t k = 0; k < _joints.size(); ++k) {
            // Joint index k is looked up in joint_nodes, and joints without an entry are skipped.
            const auto node = _skeleton.joint_nodes.find(static_cast<int>(k));
            if (node != _skeleton.joint_nodes.end()) _target->set_node_local_matrix(node->second, _joints[k]);
        }
    }
    _target->mark_pose_dirty();
}

}  // namespace ae
