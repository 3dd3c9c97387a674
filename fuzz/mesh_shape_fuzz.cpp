// Builds every mesh shape (triangle BVH, GImpact, convex hull, soft-body lists) from mesh parts read
// out of arbitrary bytes, then walks every triangle Bullet was handed in instrumented code, so an
// index or a count that reaches past a part's blocks is reported even where Bullet itself (built
// without the sanitizers) would read it unseen.
//
// Input: parts one after another, each a header of vertex count (u32), index count (u32), index size
// (u8) and a translate flag (u8), then as many floats as the vertex count asks and as many index
// bytes as the index count asks, each block cut short where the input ends.
#include <cstdint>
#include <cstring>
#include <memory>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/Gimpact/btGImpactShape.h>
#include <btBulletCollisionCommon.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/physics/ar_physics_collision_shape.h"

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _left(size) {}
    bool take(void* out, size_t bytes) {
        if (bytes > _left) return false;
        if (bytes == 0) return true;
        std::memcpy(out, _data, bytes);
        _data += bytes;
        _left -= bytes;
        return true;
    }
    size_t left() const { return _left; }

private:
    const uint8_t* _data;
    size_t _left;
};

void read_parts(Reader& in, ae::ARPhysicsCollisionShape& shape) {
    for (int part_index = 0; part_index < 4; ++part_index) {
        uint32_t vertex_count = 0;
        uint32_t index_count = 0;
        uint8_t index_size = 0;
        uint8_t translate = 0;
        if (!in.take(&vertex_count, 4) || !in.take(&index_count, 4) || !in.take(&index_size, 1) ||
            !in.take(&translate, 1)) {
            return;
        }
        auto part = std::make_unique<ae::PhysicsMeshPart>();
        part->vertex_count = vertex_count;
        part->index_count = index_count;
        part->index_size = index_size;
        if (translate & 1) part->transform = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 2.0f, 3.0f));
        const size_t floats = std::min<size_t>(uint64_t(vertex_count) * 3, in.left() / 4);
        part->vertices.resize(floats);
        in.take(part->vertices.data(), floats * 4);
        const size_t index_bytes = std::min<size_t>(uint64_t(index_count) * index_size, in.left());
        part->indices.resize(index_bytes);
        in.take(part->indices.data(), index_bytes);
        shape.mesh_parts().push_back(std::move(part));
    }
}

// Reads every corner of every triangle of the interface, as Bullet's builders do.
float walk_triangles(const btStridingMeshInterface* mesh) {
    float sum = 0.0f;
    for (int sub = 0; sub < mesh->getNumSubParts(); ++sub) {
        const unsigned char* vertex_base;
        int vertex_count;
        PHY_ScalarType vertex_type;
        int vertex_stride;
        const unsigned char* index_base;
        int index_stride;
        int triangles;
        PHY_ScalarType index_type;
        mesh->getLockedReadOnlyVertexIndexBase(&vertex_base, vertex_count, vertex_type, vertex_stride, &index_base,
                                               index_stride, triangles, index_type, sub);
        for (int t = 0; t < triangles; ++t) {
            const unsigned char* corner = index_base + static_cast<size_t>(t) * index_stride;
            for (int k = 0; k < 3; ++k) {
                uint32_t index = 0;
                if (index_type == PHY_UCHAR) index = corner[k];
                if (index_type == PHY_SHORT) index = reinterpret_cast<const uint16_t*>(corner)[k];
                if (index_type == PHY_INTEGER) index = reinterpret_cast<const uint32_t*>(corner)[k];
                const float* p =
                    reinterpret_cast<const float*>(vertex_base + static_cast<size_t>(index) * vertex_stride);
                sum += p[0] + p[1] + p[2];
            }
        }
        mesh->unLockReadOnlyVertexBase(sub);
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    volatile float sink = 0.0f;
    for (int build = 0; build < 4; ++build) {
        Reader in(data, size);
        ae::ARPhysicsCollisionShape shape;
        read_parts(in, shape);
        if (build == 0) shape.build_convex_hull();
        if (build == 1) shape.gather_soft_mesh();
        if (build >= 2) {
            // The interface is walked before Bullet builds its trees over it.
            shape.build_mesh_shape(build == 2 ? ae::STATIC : ae::DYNAMIC);
            if (auto* bvh = dynamic_cast<btBvhTriangleMeshShape*>(shape.get_bt_shape())) {
                sink = sink + walk_triangles(bvh->getMeshInterface());
            }
            if (auto* gimpact = dynamic_cast<btGImpactMeshShape*>(shape.get_bt_shape())) {
                sink = sink + walk_triangles(gimpact->getMeshInterface());
            }
        }
    }
    return 0;
}
