/*
 * Reads indices of 1, 2 or 4 bytes from a part's raw index block, and checks that a part can be
 * given to Bullet. A sound part has a known index size, 4-byte vertex components, counts within
 * int range, blocks long enough, finite vertices and every used index inside the vertex range.
 */
#include "engine/physics/physics_mesh_part.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace ae {

uint32_t PhysicsMeshPart::index_at(uint64_t i) const {
    // memcpy reads the value without any alignment demand. For index_size 2 and i = 3, the bytes
    // read are 6 and 7. Any size other than 1 or 2 is read as 4 bytes.
    const uint8_t* at = indices.data() + i * index_size;
    switch (index_size) {
        case 1:
            return *at;
        case 2: {
            uint16_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
        default: {
            uint32_t value;
            std::memcpy(&value, at, sizeof value);
            return value;
        }
    }
}

bool is_sound_mesh_part(const PhysicsMeshPart& part) {
    if (part.index_size != 1 && part.index_size != 2 && part.index_size != 4) return false;
    if (part.vertex_component_size != 4) return false;
    // Bullet counts vertices and triangles in int and addresses them with int strides.
    if (part.vertex_count > INT_MAX / 3 || part.index_count > INT_MAX / 4) return false;
    if (part.vertices.size() < part.vertex_count * 3) return false;
    if (part.indices.size() < part.index_count * part.index_size) return false;
    for (uint64_t i = 0; i < part.vertex_count * 3; ++i) {
        if (!std::isfinite(part.vertices[i])) return false;
    }
    // Only the indices of whole triangles are checked, which is what Bullet reads.
    const uint64_t used = part.triangle_count() * 3;
    for (uint64_t i = 0; i < used; ++i) {
        if (part.index_at(i) >= part.vertex_count) return false;
    }
    return true;
}

}  // namespace ae
