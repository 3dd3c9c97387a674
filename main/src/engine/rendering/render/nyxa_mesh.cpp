/*
 * Releases the device buffers that handle holders own, appends vertex buffers to a mesh, and
 * builds the device vertex layout for each known vertex type. A handle holder is shared, so its
 * buffers go when the last buffer record using it is gone.
 */
#include "engine/rendering/render/nyxa_mesh.h"

#include "engine/rendering/render/nyxa_material.h"

namespace ae {

// All three handles are destroyed whatever the kind, including those that were never created.
VBHandle::~VBHandle() {
    gfx::destroy(static_handle);
    gfx::destroy(dynamic_handle);
    gfx::destroy(spare_handle);
}

IBHandle::~IBHandle() {
    gfx::destroy(static_handle);
    gfx::destroy(dynamic_handle);
    gfx::destroy(spare_handle);
}

void NyxaMesh::add_vertex_buffer(const gfx::Memory* data, const gfx::VertexLayout& layout, bool dynamic, uint32_t count,
                                 uint32_t byte_size) {
    // Held by shared pointer so that copies of the buffer record share one set of device handles.
    auto handles = std::make_shared<VBHandle>();
    if (dynamic) {
        handles->kind = VBHandle::Dynamic;
        handles->dynamic_handle = gfx::create_dynamic_vertex_buffer(data, layout);
    } else {
        handles->static_handle = gfx::create_vertex_buffer(data, layout);
    }
    auto buffer = std::make_shared<VertexBuffer>();
    buffer->handles = std::move(handles);
    buffer->count = count;
    buffer->capacity = byte_size;
    vertex_buffers.push_back(std::move(buffer));
}

gfx::VertexLayout nyxa_vertex_layout(uint32_t vertex_type) {
    using gfx::Attrib;
    struct Entry {
        uint32_t type;
        Attrib::Enum attributes[5];
        uint8_t sizes[5];
    };
    static const Entry k_layouts[] = {
        {0, {Attrib::Position}, {3}},
        {3, {Attrib::Position, Attrib::Normal, Attrib::TexCoord0}, {3, 3, 2}},
        {5, {Attrib::Position, Attrib::Color0}, {3, 4}},
        {14,
         {Attrib::Position, Attrib::Color0, Attrib::TexCoord0, Attrib::Tangent, Attrib::Bitangent},
         {3, 4, 2, 4, 4}},
    };
    gfx::VertexLayout layout;
    layout.begin();
    // A type missing from the table adds no attribute, so begin and end give an empty layout.
    for (const Entry& entry : k_layouts) {
        if (entry.type != vertex_type) continue;
        // Stops at the first zero size. Example: type 3 adds position, normal and texture
        // coordinate, eight floats per vertex.
        for (int i = 0; i < 5 && entry.sizes[i]; ++i) {
            layout.add(entry.attributes[i], entry.sizes[i], gfx::AttribType::Float);
        }
    }
    layout.end();
    return layout;
}

}  // namespace ae
