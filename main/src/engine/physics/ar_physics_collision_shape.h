// The collision shape of one physics body and the state of the body's life. Primitives are made
// from sizes; hulls, triangle meshes and soft-body lists from the mesh parts gathered from the
// entity, which the mesh shapes refer to without copying, so the parts live as long as the shape.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/physics/physics_mesh_part.h"
#include "engine/physics/physics_types.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace ae {

class ARPhysicsCollisionShape {
public:
    ARPhysicsCollisionShape();
    virtual ~ARPhysicsCollisionShape();
    ARPhysicsCollisionShape(const ARPhysicsCollisionShape&) = delete;
    ARPhysicsCollisionShape& operator=(const ARPhysicsCollisionShape&) = delete;

    // Frees the parts, the shape and the soft lists; the state goes back to NONE.
    virtual void release();
    void release_mesh_parts();

    PhysicsBodyState get_state() const { return _state; }
    void set_state(PhysicsBodyState state) { _state = state; }
    void mark_shape_ready() { _state = SHAPE_READY; }

    ShapeKind get_kind() const { return _kind; }
    void set_kind(ShapeKind kind) { _kind = kind; }
    bool is_box() const { return _kind == BOX; }
    bool is_sphere() const { return _kind == SPHERE; }
    bool is_capsule() const { return _kind >= CAPSULE_X && _kind <= CAPSULE_Z; }
    bool is_cylinder() const { return _kind >= CYLINDER_X && _kind <= CYLINDER_Z; }
    bool is_cone() const { return _kind >= CONE_X && _kind <= CONE_Z; }
    bool is_convex_hull() const { return _kind == CONVEX_HULL; }
    bool is_mesh() const { return _kind == MESH; }
    bool is_linear_skeleton() const { return _kind == LINEAR_SKELETON; }
    bool is_areal_skeleton() const { return _kind == AREAL_SKELETON; }

    // Primitives: half extents; radius; radius and height. A capsule, cylinder or cone whose kind
    // is not of its family builds nothing and stays BUILDING.
    void build_box(float hx, float hy, float hz);
    void build_sphere(float radius);
    void build_capsule(float radius, float height);
    void build_cylinder(float radius, float height);
    void build_cone(float radius, float height);
    // From the mesh parts in model space.
    void build_convex_hull();
    // GImpact for DYNAMIC and KINEMATIC, a BVH for STATIC, the soft lists for DYNAMIC_SOFT.
    void build_mesh_shape(PhysicsType type);
    void gather_soft_mesh();

    // Rescales the built shape unless every component is within 0.01 of the current scaling.
    // A zero or non-finite component is not handed to Bullet (its boxes and inertia divide by
    // it): the shape keeps its scaling until a usable one comes.
    void set_local_scaling(float x, float y, float z);

    std::vector<std::unique_ptr<PhysicsMeshPart>>& mesh_parts() { return _mesh_parts; }
    PhysicsSkeleton& skeleton() { return _skeleton; }
    const glm::mat4& get_local_transform() const { return _local_transform; }
    void set_local_transform(const glm::mat4& matrix) { _local_transform = matrix; }
    btCollisionShape* get_bt_shape() const { return _bt_shape; }
    const std::vector<float>& get_soft_vertices() const { return _soft_vertices; }
    const std::vector<int>& get_soft_indices() const { return _soft_indices; }

private:
    void _set_built_shape(btCollisionShape* shape);
    // Vertices carried by `matrix` * part transform, indices offset by the vertices of the parts
    // before; false when there was nothing to gather.
    bool _gather_mesh_geometry(std::vector<float>& vertices, std::vector<int>& indices, const glm::mat4& matrix);
    void _build_mesh_interface();
    void _set_state_locked(PhysicsBodyState state);

    PhysicsBodyState _state = NONE;
    glm::mat4 _local_transform{1.0f};
    std::vector<std::unique_ptr<PhysicsMeshPart>> _mesh_parts;
    PhysicsSkeleton _skeleton;
    btTriangleIndexVertexArray* _mesh_interface = nullptr;
    btCollisionShape* _bt_shape = nullptr;
    std::vector<float> _soft_vertices;
    std::vector<int> _soft_indices;
    ShapeKind _kind = BOX;
    std::mutex _state_mutex;
};

}  // namespace ae
