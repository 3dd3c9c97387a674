#include "engine/system/world/mesh_render_component.h"

#include <cstring>

#include "engine/resource/mesh.h"

namespace ae {

namespace {

EntityBox fit_positions(const MeshBufferDesc& desc) {
    EntityBox box;
    // A stride below one position could not hold one; such data gives the zero box too.
    if (!desc.vertices || desc.vertex_count == 0 || desc.vertex_stride < sizeof(float) * 3) return box;
    const auto* bytes = static_cast<const unsigned char*>(desc.vertices);
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (uint32_t i = 0; i < desc.vertex_count; ++i) {
        glm::vec3 p;
        std::memcpy(&p[0], bytes + i * desc.vertex_stride, sizeof(float) * 3);
        low = i == 0 ? p : glm::min(low, p);
        high = i == 0 ? p : glm::max(high, p);
    }
    box.center = (high + low) * 0.5f;
    box.half_extents = (high - low) * 0.5f;
    return box;
}

}  // namespace

void MeshRenderComponent::set_mesh(std::shared_ptr<Mesh> mesh, bool fit_bounds) {
    if (!mesh) return;
    _mesh = std::move(mesh);
    if (fit_bounds) _local_box = fit_positions(_mesh->get_buffer_desc());
}

}  // namespace ae
