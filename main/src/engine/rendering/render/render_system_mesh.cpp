// The render system's mesh buffer operations: upload, bind, attribute arrays by vertex format, draw.
#include <GLES3/gl3.h>

#include <algorithm>

#include "engine/log/log.h"
#include "engine/rendering/render/render_system.h"
#include "engine/resource/mesh.h"

namespace ae {

namespace {

// Bounds one glBufferSubData call.
constexpr uint64_t k_upload_chunk = 1048576;

// Skin indices are read as unsigned bytes and every other attribute as floats.
// enable_mesh_attributes also steps its offset by this type's size.
uint32_t component_type(int attribute) {
    return attribute == ATTRIBUTE_SKIN_INDEX ? GL_UNSIGNED_BYTE : GL_FLOAT;
}

}  // namespace

// Only 8- and 16-bit types are listed; every other type, including GL_FLOAT and GL_UNSIGNED_INT,
// counts as 4 bytes.
int RenderSystem::get_gl_type_size(uint32_t type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return 2;
        default: return 4;
    }
}

// The vertex and index buffers are handled independently, and each is skipped when it is already
// uploaded or has a zero count or element size. Only GL_STATIC_DRAW buffers are marked as
// uploaded, so buffers with any other usage are uploaded again on every call.
void RenderSystem::upload_mesh(Mesh& mesh) {
    MeshBufferDesc& desc = mesh.get_buffer_desc();
    if (!desc.vertex_data_uploaded && desc.vertex_count != 0 && desc.vertex_stride != 0) {
        // For example, a stride of 32 and 100000 vertices give 3200000 bytes, copied in three full
        // chunks of 1048576 bytes and one of 54272.
        const uint64_t bytes = desc.vertex_stride * desc.vertex_count;
        glBindBuffer(GL_ARRAY_BUFFER, desc.vertex_buffer);
        // The whole store is allocated first with no data; the chunked copies then fill it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, desc.vertex_usage);
        // With no vertex pointer the buffer is still allocated at full size, only left unfilled.
        if (desc.vertices) {
            const auto* source = static_cast<const uint8_t*>(desc.vertices);
            for (uint64_t offset = 0; offset < bytes; offset += k_upload_chunk) {
                const uint64_t chunk = std::min(k_upload_chunk, bytes - offset);
                glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(chunk),
                                source + offset);
            }
        }
        if (desc.vertex_usage == GL_STATIC_DRAW) desc.vertex_data_uploaded = true;
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (!desc.index_data_uploaded && desc.index_count != 0 && desc.index_size != 0) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, desc.index_buffer);
        // Index data goes up in a single call, without chunking.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(desc.index_size * desc.index_count),
                     desc.indices, desc.index_usage);
        if (desc.index_usage == GL_STATIC_DRAW) desc.index_data_uploaded = true;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

// A zero handle is skipped, so whatever was bound before stays bound for that target.
void RenderSystem::bind_mesh_buffers(const Mesh& mesh) {
    const MeshBufferDesc& desc = mesh.get_buffer_desc();
    if (desc.vertex_buffer != 0) glBindBuffer(GL_ARRAY_BUFFER, desc.vertex_buffer);
    if (desc.index_buffer != 0) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, desc.index_buffer);
}

void RenderSystem::enable_attribute(int index, int components, uint32_t type, int stride, uintptr_t offset) {
    const auto* pointer = reinterpret_cast<const void*>(offset);
    glEnableVertexAttribArray(static_cast<GLuint>(index));
    glVertexAttribPointer(static_cast<GLuint>(index), components, type, GL_FALSE, stride, pointer);
    // The texture coordinates are also fed to ATTRIBUTE_TEXCOORD1 with the same pointer, so both
    // attributes read the same data.
    if (index == ATTRIBUTE_TEXCOORD) {
        glEnableVertexAttribArray(ATTRIBUTE_TEXCOORD1);
        glVertexAttribPointer(ATTRIBUTE_TEXCOORD1, components, type, GL_FALSE, stride, pointer);
    }
}

// Attributes are interleaved in the format's order, and each offset is the byte size of the ones
// before it: three floats followed by two floats put the second attribute at offset 12. The
// pointers refer to the currently bound GL_ARRAY_BUFFER, so bind_mesh_buffers must run first.
void RenderSystem::enable_mesh_attributes(const Mesh& mesh) {
    const VertexFormatInfo* format = get_vertex_format_info(static_cast<int>(mesh.get_buffer_desc().vertex_format));
    if (!format) return;
    const int stride = static_cast<int>(mesh.get_buffer_desc().vertex_stride);
    uintptr_t offset = 0;
    for (int i = 0; i < format->attribute_count; ++i) {
        const int attribute = format->attributes[i];
        // The components table is indexed by attribute id, not by position in the format.
        const int components = mesh.get_attribute_components()[attribute];
        const uint32_t type = component_type(attribute);
        enable_attribute(attribute, components, type, stride, offset);
        offset += static_cast<uintptr_t>(get_gl_type_size(type) * components);
    }
}

// An indexed draw is used when index data exists and its buffer name is valid. Otherwise every
// vertex is drawn and first and count are ignored; with neither buffer, nothing is drawn.
void RenderSystem::draw_mesh(const Mesh& mesh, uint32_t first, uint32_t count) {
    const MeshBufferDesc& desc = mesh.get_buffer_desc();
    if (desc.index_count != 0 && glIsBuffer(desc.index_buffer)) {
        // The range must lie inside the index data, or GL would read past the buffer.
        if (uint64_t{first} + count > desc.index_count) {
            // The range check widens the sum to 64 bits first, so first + count cannot wrap
            // around.
            AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "mesh %s: indices %u..%u outside its %u\n", mesh.get_name().c_str(),
                   first, first + count, desc.index_count);
            return;
        }
        // Only a value of exactly 1 selects 32-bit indices; any other value means 16-bit.
        const bool wide = desc.wide_indices == 1;
        // The offset is in bytes: first = 10 with 16-bit indices starts the draw at byte 20.
        const uintptr_t offset = uintptr_t{first} * (wide ? 4 : 2);
        glDrawElements(desc.draw_mode, static_cast<GLsizei>(count), wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
    } else if (desc.vertex_count != 0 && glIsBuffer(desc.vertex_buffer)) {
        glDrawArrays(desc.draw_mode, 0, static_cast<GLsizei>(desc.vertex_count));
    }
}

// This mirrors enable_mesh_attributes, including the extra ATTRIBUTE_TEXCOORD1 array.
void RenderSystem::disable_mesh_attributes(const Mesh& mesh) {
    const VertexFormatInfo* format = get_vertex_format_info(static_cast<int>(mesh.get_buffer_desc().vertex_format));
    if (!format) return;
    for (int i = 0; i < format->attribute_count; ++i) {
        glDisableVertexAttribArray(static_cast<GLuint>(format->attributes[i]));
        if (format->attributes[i] == ATTRIBUTE_TEXCOORD) glDisableVertexAttribArray(ATTRIBUTE_TEXCOORD1);
    }
}

void RenderSystem::unbind_buffers() {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace ae
