// Filling a renderer mesh from CPU geometry.
#include <algorithm>
#include <cstring>

#include "engine/log/log.h"
#include "engine/rendering/render/nyxa_mesh.h"

namespace ae {

namespace {

// Both corners at the origin when there are no vertices.
BoundingBox bounds_of(const uint8_t* bytes, uint32_t count, uint64_t stride) {
    // Every layout starts with three position floats, so the first 12 bytes of each vertex are
    // read as its position. Example: vertices (1,2,3) and (-1,5,0) give low (-1,2,0) and high
    // (1,5,3).
    if (!bytes || count == 0) return BoundingBox();
    float low[3], high[3];
    std::memcpy(low, bytes, sizeof(low));
    std::memcpy(high, bytes, sizeof(high));
    for (uint32_t i = 1; i < count; ++i) {
        float position[3];
        // The stride is 64-bit, so the offset i * stride is computed without 32-bit wrap.
        std::memcpy(position, bytes + i * stride, sizeof(position));
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], position[axis]);
            high[axis] = std::max(high[axis], position[axis]);
        }
    }
    return BoundingBox(low[0], low[1], low[2], high[0], high[1], high[2]);
}

// The caller's data as raw bytes, and the block it is for dynamic usage (then handed to us).
struct Upload {
    const gfx::Memory* block = nullptr;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;  // bytes available behind `bytes`, when known
    bool dynamic = false;
};

Upload upload_of(void* data, uint32_t usage) {
    Upload upload;
    // Only this usage makes `data` a device memory block; raw bytes carry no length, so only
    // blocks get a size check.
    upload.dynamic = usage == k_gl_dynamic_draw;
    if (upload.dynamic) {
        upload.block = static_cast<const gfx::Memory*>(data);
        upload.bytes = upload.block ? upload.block->data : nullptr;
        upload.size = upload.block ? upload.block->size : 0;
    } else {
        upload.bytes = static_cast<const uint8_t*>(data);
    }
    return upload;
}

// Counts and strides come from model files and particle settings; a product beyond 32 bits, or a
// block shorter than it, would read past the data.
bool refuse(const Upload& upload, const char* what, const char* why) {
    // The block of a dynamic upload was handed over, so it is released here. Returning false lets
    // callers return the result directly.
    AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "mesh %s not uploaded: %s\n", what, why);
    gfx::release(upload.block);
    return false;
}

bool upload_vertices(NyxaMesh& mesh, const MeshBufferDesc& desc) {
    const Upload upload = upload_of(desc.vertices, desc.vertex_usage);
    const gfx::VertexLayout layout = nyxa_vertex_layout(desc.vertex_format);
    // A vertex type missing from the layout table gives an empty layout.
    if (layout.empty()) {
        print_log(LEVEL_ERROR, MODULE_DEFAULT, "ss test do not find Vertex\n");
        gfx::release(upload.block);
        return false;
    }
    const uint64_t size = desc.vertex_stride * desc.vertex_count;
    // A stride below the layout's would make vertices overlap. Example: type 3 needs 32 bytes per
    // vertex, so a stride of 16 is refused.
    if (desc.vertex_stride < layout.stride() || size > UINT32_MAX) {
        return refuse(upload, "vertices", "the stride is below the layout's or the size beyond 32 bits");
    }
    if (!upload.bytes) return refuse(upload, "vertices", "no vertex data");
    if (upload.dynamic && upload.size < size) return refuse(upload, "vertices", "the block is shorter than its count");
    // Set on every accepted upload, from the caller's bytes, before those bytes or the block are
    // handed to the device.
    mesh.bounds = bounds_of(upload.bytes, desc.vertex_count, desc.vertex_stride);
    if (!upload.dynamic) {
        // The bytes are copied, so the caller keeps its data; each static fill appends another
        // buffer instead of replacing the first one.
        mesh.add_vertex_buffer(gfx::copy(upload.bytes, uint32_t(size)), layout, false, desc.vertex_count, 0);
        return true;
    }
    if (mesh.vertex_buffers.empty()) {
        mesh.add_vertex_buffer(upload.block, layout, true, desc.vertex_count, uint32_t(size));
        return true;
    }
    // Later dynamic fills reuse only the front buffer.
    VertexBuffer& buffer = *mesh.vertex_buffers.front();
    VBHandle& handles = *buffer.handles;
    // Capacity only grows. Example: a buffer made for 4800 bytes is rebuilt for 6000 and gets
    // capacity 6000, while a 3000-byte update writes in place and the capacity stays 4800.
    if (buffer.capacity < size) {
        gfx::destroy(handles.dynamic_handle);
        handles.dynamic_handle = gfx::create_dynamic_vertex_buffer(upload.block, layout);
        buffer.capacity = uint32_t(size);
    } else {
        gfx::update(handles.dynamic_handle, 0, upload.block);
    }
    // Reset so the draw uses only the new vertices, even when they are fewer than the buffer
    // holds.
    buffer.start = 0;
    buffer.count = desc.vertex_count;
    handles.kind = VBHandle::Dynamic;
    return true;
}

bool upload_indices(NyxaMesh& mesh, const MeshBufferDesc& desc) {
    const Upload upload = upload_of(desc.indices, desc.index_usage);
    // Checked first so the size and width below are known.
    if (desc.index_size != 2 && desc.index_size != 4) return refuse(upload, "indices", "an index is 2 or 4 bytes");
    const uint64_t size = desc.index_size * desc.index_count;
    if (size > UINT32_MAX) return refuse(upload, "indices", "the size is beyond 32 bits");
    if (!upload.bytes) return refuse(upload, "indices", "no index data");
    if (upload.dynamic && upload.size < size) return refuse(upload, "indices", "the block is shorter than its count");
    const uint16_t flags = desc.index_size == 4 ? gfx::BUFFER_INDEX32 : gfx::BUFFER_NONE;
    if (!upload.dynamic) {
        // A new record replaces the old one; the old device handles are destroyed when their last
        // holder goes.
        auto record = std::make_unique<IndexBuffer>();
        record->handles = std::make_shared<IBHandle>();
        record->handles->static_handle = gfx::create_index_buffer(gfx::copy(upload.bytes, uint32_t(size)), flags);
        record->count = desc.index_count;
        record->wide = desc.index_size == 4;
        mesh.index_buffer = std::move(record);
        return true;
    }
    if (!mesh.index_buffer) {
        // A fresh record has capacity 0, so the first dynamic upload always takes the branch that
        // creates the buffer.
        mesh.index_buffer = std::make_unique<IndexBuffer>();
        mesh.index_buffer->handles = std::make_shared<IBHandle>();
    }
    IndexBuffer& buffer = *mesh.index_buffer;
    IBHandle& handles = *buffer.handles;
    // A buffer made for the other index size would read the new indices with the wrong width.
    const bool wide = desc.index_size == 4;
    // Example: 300 16-bit indices (600 bytes) after a 600-byte buffer update in place, while 150
    // 32-bit indices (also 600 bytes) force a new buffer because the width differs.
    if (buffer.capacity < size || buffer.wide != wide) {
        gfx::destroy(handles.dynamic_handle);
        handles.dynamic_handle = gfx::create_dynamic_index_buffer(upload.block, flags);
        buffer.capacity = uint32_t(size);
        buffer.wide = wide;
    } else {
        gfx::update(handles.dynamic_handle, 0, upload.block);
    }
    buffer.start = 0;
    buffer.count = desc.index_count;
    // Index holders use the vertex holder's kind values.
    handles.kind = VBHandle::Dynamic;
    return true;
}

}  // namespace

bool fill_nyxa_mesh(const std::shared_ptr<NyxaMesh>& mesh, const MeshBufferDesc& desc) {
    bool uploaded = true;
    if (desc.vertex_count != 0 && mesh) {
        // Vertices and indices are uploaded independently, so one may be taken while the other is
        // refused.
        uploaded = upload_vertices(*mesh, desc) && uploaded;
    } else if (desc.vertex_usage == k_gl_dynamic_draw) {
        // The block was handed over even though it is not used, so it is released here; with a
        // null mesh, both dynamic blocks are released and false is returned.
        gfx::release(static_cast<const gfx::Memory*>(desc.vertices));  // ours, and not used
    }
    if (desc.index_count != 0 && mesh) {
        // The call comes before `&&` so that indices are still uploaded after the vertices were
        // refused.
        uploaded = upload_indices(*mesh, desc) && uploaded;
    } else if (desc.index_usage == k_gl_dynamic_draw) {
        gfx::release(static_cast<const gfx::Memory*>(desc.indices));
    }
    // A null mesh gives false even when both counts are zero.
    return uploaded && mesh;
}

bool fill_nyxa_mesh_raw(const std::shared_ptr<NyxaMesh>& mesh, void* vertices, uint32_t vertex_count,
                        uint32_t vertex_stride, void* indices, uint32_t index_count, uint32_t vertex_type,
                        uint32_t mode, uint32_t vertex_usage, uint32_t index_usage, uint32_t wide_indices) {
    MeshBufferDesc desc;
    desc.vertices = vertices;
    desc.vertex_count = vertex_count;
    desc.vertex_stride = vertex_stride;
    desc.indices = indices;
    desc.index_count = index_count;
    // Only 1 selects 32-bit indices; 0, 2 or any other value gives 16-bit ones.
    desc.index_size = wide_indices == 1 ? 4 : 2;
    desc.vertex_format = vertex_type;
    desc.draw_mode = mode;
    desc.vertex_usage = vertex_usage;
    desc.index_usage = index_usage;
    desc.wide_indices = wide_indices;
    return fill_nyxa_mesh(mesh, desc);
}

}  // namespace ae
