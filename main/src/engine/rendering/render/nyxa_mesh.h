// What the 3D renderer draws: device vertex and index buffers with their counts, the bounding box
// of the vertices, the material and the data skinned and morphed models attach. Render components
// and the particle system fill a mesh from CPU geometry with `fill_nyxa_mesh`; static geometry is
// uploaded once, dynamic geometry every frame into buffers that grow only when the data does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/geometry/bounding_box.h"
#include "engine/rendering/gfx/gfx.h"
#include "engine/resource/mesh.h"

namespace ae {

class NyxaMaterial;
struct NyxaFeedbackPrimitive;
struct NyxaMesh;

constexpr uint32_t k_gl_dynamic_draw = 0x88E8;

// A vertex buffer's device handles; the last holder destroys them. The spare slot belongs to
// whoever sets it.
struct VBHandle {
    enum Kind : uint32_t { Static = 0, Dynamic = 1 };
    uint32_t kind = Static;
    gfx::VertexBufferHandle static_handle;
    gfx::DynamicVertexBufferHandle dynamic_handle;
    gfx::VertexBufferHandle spare_handle;

    VBHandle() = default;
    ~VBHandle();
    VBHandle(const VBHandle&) = delete;
    VBHandle& operator=(const VBHandle&) = delete;
};

struct IBHandle {
    uint32_t kind = VBHandle::Static;
    gfx::IndexBufferHandle static_handle;
    gfx::DynamicIndexBufferHandle dynamic_handle;
    gfx::IndexBufferHandle spare_handle;

    IBHandle() = default;
    ~IBHandle();
    IBHandle(const IBHandle&) = delete;
    IBHandle& operator=(const IBHandle&) = delete;
};

struct VertexBuffer {
    std::shared_ptr<VBHandle> handles;
    uint32_t start = 0;
    uint32_t count = 0;
    uint32_t capacity = 0;  // bytes a dynamic buffer was made for; 0 for a static one
    // The attribute a one-attribute stream feeds (gfx::Attrib), -1 when unknown.
    int32_t slot = -1;
};

struct IndexBuffer {
    std::shared_ptr<IBHandle> handles;
    uint32_t start = 0;  // in indices
    uint32_t count = 0;
    uint32_t capacity = 0;
    bool wide = false;  // 32-bit indices
};

// Morphing on the device, as the glTF component sets it up: batches of up to 15 targets blended
// by transform feedback, each batch a list of buffers (its input positions, its output positions,
// then its targets), run in order so that the last writes the positions the mesh draws with.
struct MorphGpuData {
    bool feedback = false;
    std::vector<std::vector<std::shared_ptr<VertexBuffer>>> target_batches;
    uint16_t targets_per_batch = 0;
    uint16_t weight_vectors = 0;
    std::shared_ptr<NyxaFeedbackPrimitive> feedback_primitive;
    std::shared_ptr<NyxaMaterial> feedback_material;
};

struct NyxaMesh {
    std::unique_ptr<IndexBuffer> index_buffer;
    std::vector<std::shared_ptr<VertexBuffer>> vertex_buffers;
    uint16_t node = 0;  // the model node it hangs from
    float color_factor_a[4] = {1, 1, 1, 0.5f};
    uint64_t extra = 0;
    float color_factor_b[4] = {1, 1, 1, 1};
    MorphGpuData morph_gpu;
    std::vector<float> morph_weights;
    std::vector<std::string> morph_target_names;
    std::shared_ptr<NyxaMaterial> material;
    int32_t bones_per_vertex = 4;
    std::unique_ptr<uint8_t[]> scratch;
    BoundingBox bounds;

    // Makes a buffer of `count` vertices from the block (handed to the device) and appends it.
    void add_vertex_buffer(const gfx::Memory* data, const gfx::VertexLayout& layout, bool dynamic, uint32_t count,
                           uint32_t byte_size);
};

// The device layout of a vertex type: 0 position; 3 position, normal, texture coordinate; 5
// position, colour; 14 position, colour, texture coordinate, tangent, bitangent. Any other type
// gives an empty layout.
gfx::VertexLayout nyxa_vertex_layout(uint32_t vertex_type);

// Uploads the vertices and indices the description names. With dynamic usage the data pointers
// are device memory blocks (`const gfx::Memory*`), handed over; otherwise raw bytes, copied.
// A zero count leaves that part of the mesh as it is. Vertices of an unknown type, data that is
// missing or shorter than its count, and an index size other than 2 or 4 are refused with a log
// line and leave that part as it is (a refused block is given back). Gives false when anything was
// refused.
bool fill_nyxa_mesh(const std::shared_ptr<NyxaMesh>& mesh, const MeshBufferDesc& desc);
// The same from loose arrays; `wide_indices` 1 means 32-bit indices.
bool fill_nyxa_mesh_raw(const std::shared_ptr<NyxaMesh>& mesh, void* vertices, uint32_t vertex_count,
                        uint32_t vertex_stride, void* indices, uint32_t index_count, uint32_t vertex_type,
                        uint32_t mode, uint32_t vertex_usage, uint32_t index_usage, uint32_t wide_indices);

}  // namespace ae
