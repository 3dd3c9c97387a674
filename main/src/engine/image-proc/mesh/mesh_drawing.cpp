/*
 * Wraps the buffer steps the mesh filters repeat. These are filling a buffer and leaving its
 * binding point clear, feeding an attribute with pairs of floats, and a unit-square quad that is
 * built once and drawn as six indices.
 */
#include "engine/image-proc/mesh/mesh_drawing.h"

#include <GLES2/gl2.h>

#include <cstdint>

namespace ae {

void fill_buffer(unsigned target, unsigned buffer, const void* data, size_t bytes, unsigned usage) {
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    glBindBuffer(target, 0);
}

void bind_vertex_pairs(int location, unsigned buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(location);
}

BackgroundQuad::~BackgroundQuad() {
    if (_positions) glDeleteBuffers(1, &_positions);
    if (_indices) glDeleteBuffers(1, &_indices);
}

void BackgroundQuad::create(bool wide_indices) {
    static constexpr float kPositions[] = {0, 1, 1, 1, 1, 0, 0, 0};
    // The two triangles share the diagonal from (1, 1) to (0, 0).
    static constexpr uint32_t kWideIndices[] = {0, 1, 3, 1, 2, 3};
    static constexpr uint16_t kIndices[] = {0, 1, 3, 1, 2, 3};
    // A second create keeps the first buffers and the first index width.
    if (exists()) return;
    _wide_indices = wide_indices;
    glGenBuffers(1, &_positions);
    glGenBuffers(1, &_indices);
    fill_buffer(GL_ARRAY_BUFFER, _positions, kPositions, sizeof kPositions, GL_STATIC_DRAW);
    if (wide_indices) {
        fill_buffer(GL_ELEMENT_ARRAY_BUFFER, _indices, kWideIndices, sizeof kWideIndices, GL_DYNAMIC_DRAW);
    } else {
        fill_buffer(GL_ELEMENT_ARRAY_BUFFER, _indices, kIndices, sizeof kIndices, GL_DYNAMIC_DRAW);
    }
}

void BackgroundQuad::draw(int position_location) const {
    // Before create, or with no position attribute, nothing is drawn.
    if (!exists() || position_location < 0) return;
    bind_vertex_pairs(position_location, _positions);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indices);
    // The index type must match the width chosen at create.
    glDrawElements(GL_TRIANGLES, 6, _wide_indices ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(position_location);
}

}  // namespace ae
