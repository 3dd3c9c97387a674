// Carries a soft body's nodes to the model it deforms. After each physics step the body hands it
// the node count, the entity's world matrix and every node's position and normal, then asks it to
// update: a soft mesh writes them into the model's dynamic position and normal streams (they are
// the model's own vertices, already in world space); a soft chain or patch of joints turns them
// into the local matrices of the model's joint nodes. The model is the glTF render component
// found under the body's entity, held as the physics view of it.
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/physics_mesh_part.h"
#include "engine/physics/soft_body_render_target.h"

namespace ae {

class GltfModelSource;

class ARSoftBodyRenderHandler {
public:
    enum Mode : int { NONE_MODE = 0, MESH_MODE = 1, LINEAR_SKELETON_MODE = 2, AREAL_SKELETON_MODE = 3 };

    // `target` is not owned and may be null: the handler then logs on every update.
    explicit ARSoftBodyRenderHandler(GltfModelSource* target) : _target(target) {}

    void set_mesh_mode() { _mode = MESH_MODE; }
    void set_linear_skeleton_mode() { _mode = LINEAR_SKELETON_MODE; }
    void set_areal_skeleton_mode() { _mode = AREAL_SKELETON_MODE; }
    Mode get_mode() const { return _mode; }
    GltfModelSource* get_target() const { return _target; }

    void set_skeleton(const PhysicsSkeleton& skeleton) { _skeleton = skeleton; }
    const PhysicsSkeleton& get_skeleton() const { return _skeleton; }

    // Both node lists to `count` entries.
    void resize_nodes(int count);
    void set_world_matrix(const glm::mat4& matrix) { _world_matrix = matrix; }
    const glm::mat4& get_world_matrix() const { return _world_matrix; }
    // `i` below the size given to resize_nodes; others are ignored.
    void set_node_position(int i, const glm::vec3& position);
    void set_node_normal(int i, const glm::vec3& normal);
    const std::vector<glm::vec3>& get_node_positions() const { return _positions; }
    const std::vector<glm::vec3>& get_node_normals() const { return _normals; }
    // Hands the nodes to the target's drawing, then empties the lists (their storage stays).
    // Without a target it logs and keeps them.
    void update();

    // The rotation turning unit vector `a` onto unit vector `b` by the shortest arc; for opposite
    // vectors a half turn about an axis normal to `a`.
    static glm::quat shortest_arc(const glm::vec3& a, const glm::vec3& b);

private:
    void _update_mesh();
    void _update_linear_skeleton();
    void _update_areal_skeleton();
    void _upload(const SoftBodyVertexStream& stream, const std::vector<glm::vec3>& values);
    // The joint matrices into the nodes of skinned meshes; the pose is marked dirty either way.
    void _write_back();

    GltfModelSource* _target;
    Mode _mode = NONE_MODE;
    PhysicsSkeleton _skeleton;
    glm::mat4 _world_matrix{1.0f};
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _normals;
    // Local joint matrices and segment rotations of the last skeleton update, kept for their storage.
    std::vector<glm::mat4> _joints;
    std::vector<glm::mat4> _segments;
    // A stream that cannot take the nodes is named once, not every frame.
    bool _mismatch_logged = false;
};

}  // namespace ae
