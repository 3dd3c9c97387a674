/*
 * Builds the Bullet collision shape of one body, either from sizes or from mesh parts, and tracks
 * the body's life state. Each build sets BUILDING, hands its new shape to _set_built_shape, which
 * deletes the previous one, and ends at SHAPE_READY. Mesh builds first gather the parts in one of
 * two ways: into flat vertex and index lists for hulls and soft bodies, or into a triangle
 * interface that points straight into the parts' own buffers. release frees these in dependency
 * order and resets the state to NONE.
 */
#include "engine/physics/ar_physics_collision_shape.h"

#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <btBulletCollisionCommon.h>

#include "engine/log/log.h"
#include "engine/physics/engine_logger.h"

namespace ae {

namespace {

// Refuses NaN, infinities and magnitudes below 1e-6, such as 0 or 1e-7.
bool is_usable_scale(float value) { return std::isfinite(value) && std::fabs(value) >= 1e-6f; }

// Maps bytes per index to Bullet's index type; any size other than 1 or 2, including 4, is taken
// as 32-bit.
PHY_ScalarType bullet_index_type(uint32_t index_size) {
    switch (index_size) {
        case 1:
            return PHY_UCHAR;
        case 2:
            return PHY_SHORT;
        default:
            return PHY_INTEGER;
    }
}

// The comparison is exact, so a matrix that is off identity by any rounding is treated as a real
// transform.
bool is_identity(const glm::mat4& matrix) { return matrix == glm::mat4(1.0f); }

}  // namespace

ARPhysicsCollisionShape::ARPhysicsCollisionShape() = default;

// The qualified call runs the base release; during destruction the derived part is already gone,
// so a virtual call would reach this version anyway.
ARPhysicsCollisionShape::~ARPhysicsCollisionShape() { ARPhysicsCollisionShape::release(); }

void ARPhysicsCollisionShape::release_mesh_parts() { _mesh_parts.clear(); }

void ARPhysicsCollisionShape::release() {
    // The mesh shapes read the interface, and the interface reads the parts: free in that order.
    delete _bt_shape;
    _bt_shape = nullptr;
    delete _mesh_interface;
    _mesh_interface = nullptr;
    release_mesh_parts();
    _soft_vertices.clear();
    _soft_indices.clear();
    _state = NONE;
}

// Takes ownership of `shape` and deletes the previous one, so repeated builds do not accumulate
// shapes.
void ARPhysicsCollisionShape::_set_built_shape(btCollisionShape* shape) {
    delete _bt_shape;
    _bt_shape = shape;
}

// Only this setter takes the mutex; the plain state writes in the build functions do not.
void ARPhysicsCollisionShape::_set_state_locked(PhysicsBodyState state) {
    std::lock_guard<std::mutex> lock(_state_mutex);
    _state = state;
}

void ARPhysicsCollisionShape::build_box(float hx, float hy, float hz) {
    _state = BUILDING;
    _kind = BOX;
    _set_built_shape(new btBoxShape(btVector3(hx, hy, hz)));
    _state = SHAPE_READY;
}

void ARPhysicsCollisionShape::build_sphere(float radius) {
    _state = BUILDING;
    _kind = SPHERE;
    _set_built_shape(new btSphereShape(radius));
    _state = SHAPE_READY;
}

void ARPhysicsCollisionShape::build_capsule(float radius, float height) {
    _state = BUILDING;
    btCollisionShape* shape = nullptr;
    // The axis comes from the kind set earlier with set_kind; with any other kind the function
    // returns, keeping the previous shape.
    if (_kind == CAPSULE_X) shape = new btCapsuleShapeX(radius, height);
    if (_kind == CAPSULE_Y) shape = new btCapsuleShape(radius, height);
    if (_kind == CAPSULE_Z) shape = new btCapsuleShapeZ(radius, height);
    if (!shape) return;
    _set_built_shape(shape);
    _state = SHAPE_READY;
}

void ARPhysicsCollisionShape::build_cylinder(float radius, float height) {
    _state = BUILDING;
    // Bullet cylinders take half extents: for example, a Y cylinder with radius 1 and height 4
    // gets (1, 2, 1).
    const float half = height / 2.0f;
    btCollisionShape* shape = nullptr;
    if (_kind == CYLINDER_X) shape = new btCylinderShapeX(btVector3(half, radius, radius));
    if (_kind == CYLINDER_Y) shape = new btCylinderShape(btVector3(radius, half, radius));
    if (_kind == CYLINDER_Z) shape = new btCylinderShapeZ(btVector3(radius, radius, half));
    if (!shape) return;
    _set_built_shape(shape);
    _state = SHAPE_READY;
}

void ARPhysicsCollisionShape::build_cone(float radius, float height) {
    _state = BUILDING;
    btCollisionShape* shape = nullptr;
    if (_kind == CONE_X) shape = new btConeShapeX(radius, height);
    if (_kind == CONE_Y) shape = new btConeShape(radius, height);
    if (_kind == CONE_Z) shape = new btConeShapeZ(radius, height);
    if (!shape) return;
    _set_built_shape(shape);
    _state = SHAPE_READY;
}

bool ARPhysicsCollisionShape::_gather_mesh_geometry(std::vector<float>& vertices, std::vector<int>& indices,
                                                    const glm::mat4& matrix) {
    if (_mesh_parts.empty()) {
        AE_ENGINE_LOGGER("create mesh physics shape failed!\n");
        return false;
    }
    vertices.clear();
    indices.clear();
    for (const auto& part : _mesh_parts) {
        if (!part) {
            AE_ENGINE_LOGGER("create mesh physics shape failed!!\n");
            break;
        }
        if (!is_sound_mesh_part(*part)) {
            AE_ENGINE_LOGGER("create mesh physics shape failed!!\n");
            continue;
        }
        // The index of this part's first vertex in the combined list. For example, after a first
        // part of 4 vertices it is 4, so this part's indices 0..3 become 4..7.
        const int base = static_cast<int>(vertices.size() / 3);
        // The parent matrix is applied after the part's own transform.
        const glm::mat4 carry = matrix * part->transform;
        for (uint64_t v = 0; v < part->vertex_count; ++v) {
            const float* p = &part->vertices[v * 3];
            const glm::vec4 moved = carry * glm::vec4(p[0], p[1], p[2], 1.0f);
            // Vertices are appended before the index-size check below, so a part whose indices are
            // skipped still keeps the later parts' bases right.
            vertices.insert(vertices.end(), {moved.x, moved.y, moved.z});
        }
        // Only 16- and 32-bit lists reach hulls and soft bodies.
        if (part->index_size != 2 && part->index_size != 4) continue;
        for (uint64_t i = 0; i < part->triangle_count() * 3; ++i) {
            indices.push_back(base + static_cast<int>(part->index_at(i)));
        }
    }
    return true;
}

void ARPhysicsCollisionShape::build_convex_hull() {
    _state = BUILDING;
    auto* hull = new btConvexHullShape();
    std::vector<float> vertices;
    std::vector<int> indices;
    _gather_mesh_geometry(vertices, indices, glm::mat4(1.0f));
    // One point a triangle corner, the box computed once after the last: recomputing it per point
    // would make the build quadratic in the index count.
    for (int index : indices) {
        // Each index reads three floats, so a vertex shared by several triangles is added to the
        // hull once per use.
        const float* p = &vertices[static_cast<size_t>(index) * 3];
        hull->addPoint(btVector3(p[0], p[1], p[2]), false);
    }
    hull->recalcLocalAabb();
    _set_built_shape(hull);
    _state = SHAPE_READY;
}

void ARPhysicsCollisionShape::_build_mesh_interface() {
    if (_mesh_parts.empty()) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create mesh physics shape failed!\n");
        return;
    }
    for (const auto& part : _mesh_parts) {
        if (!part) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create mesh physics shape failed!!\n");
            break;
        }
        if (!is_sound_mesh_part(*part)) {
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create mesh physics shape failed!!\n");
            continue;
        }
        if (part->triangle_count() == 0) continue;
        // The vertices are moved in place because the interface reads the part's own buffers
        // rather than a copy.
        if (!is_identity(part->transform)) {
            for (uint64_t v = 0; v < part->vertex_count; ++v) {
                float* p = &part->vertices[v * 3];
                const glm::vec4 moved = part->transform * glm::vec4(p[0], p[1], p[2], 1.0f);
                p[0] = moved.x;
                p[1] = moved.y;
                p[2] = moved.z;
            }
        }
        // The interface is created on the first part with triangles, so it stays null when no part
        // qualifies, and build_mesh_shape treats that as failure.
        if (!_mesh_interface) _mesh_interface = new btTriangleIndexVertexArray();
        btIndexedMesh mesh;
        mesh.m_numTriangles = static_cast<int>(part->triangle_count());
        mesh.m_triangleIndexBase = part->indices.data();
        // Three indices per triangle times the bytes per index, for example 6 bytes for 16-bit
        // indices.
        mesh.m_triangleIndexStride = static_cast<int>(3 * part->index_size);
        mesh.m_numVertices = static_cast<int>(part->vertex_count);
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(part->vertices.data());
        // Three components per vertex times the component size, for example 12 bytes for floats.
        mesh.m_vertexStride = static_cast<int>(3 * part->vertex_component_size);
        mesh.m_vertexType = PHY_FLOAT;
        const PHY_ScalarType index_type = bullet_index_type(part->index_size);
        mesh.m_indexType = index_type;
        _mesh_interface->addIndexedMesh(mesh, index_type);
    }
}

void ARPhysicsCollisionShape::build_mesh_shape(PhysicsType type) {
    _state = BUILDING;
    // Soft bodies take flat lists rather than a Bullet shape; gather_soft_mesh sets the state
    // itself.
    if (type == DYNAMIC_SOFT) {
        gather_soft_mesh();
        return;
    }
    _build_mesh_interface();
    // On this failure the state stays BUILDING.
    if (!_mesh_interface) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "create mesh physics shape failed!!!\n");
        return;
    }
    if (type == STATIC) {
        // A quantized BVH built now, for bodies that never move; moving meshes use GImpact below.
        _set_built_shape(new btBvhTriangleMeshShape(_mesh_interface, true, true));
    } else {
        auto* shape = new btGImpactMeshShape(_mesh_interface);
        // Its box and part trees are made here, not lazily: the first broadphase pass reads them.
        shape->updateBound();
        _set_built_shape(shape);
    }
    _set_state_locked(SHAPE_READY);
}

void ARPhysicsCollisionShape::gather_soft_mesh() {
    _state = BUILDING;
    // This path uses the local transform, whereas the convex hull passes identity.
    _gather_mesh_geometry(_soft_vertices, _soft_indices, _local_transform);
    _set_state_locked(SHAPE_READY);
}

void ARPhysicsCollisionShape::set_local_scaling(float x, float y, float z) {
    // With no built shape the scaling is dropped, not stored for later.
    if (!_bt_shape) return;
    if (!is_usable_scale(x) || !is_usable_scale(y) || !is_usable_scale(z)) return;
    const btVector3& current = _bt_shape->getLocalScaling();
    // A change of 0.01 counts, though 1.01 as a float lies a hair closer to 1 than that.
    constexpr float k_step = 0.01f - 1e-6f;
    // Example: with a current scaling of 1, a new 1.005 is ignored; 1.01 differs by about
    // 0.0099999, which exceeds k_step, so it is applied.
    if (std::fabs(x - current.x()) < k_step && std::fabs(y - current.y()) < k_step &&
        std::fabs(z - current.z()) < k_step) {
        return;
    }
    _bt_shape->setLocalScaling(btVector3(x, y, z));
    // GImpact caches its box and part trees, so they are rebuilt after rescaling, as
    // build_mesh_shape does.
    if (_bt_shape->getShapeType() == GIMPACT_SHAPE_PROXYTYPE)
        static_cast<btGImpactShapeInterface*>(_bt_shape)->updateBound();
}

}  // namespace ae
