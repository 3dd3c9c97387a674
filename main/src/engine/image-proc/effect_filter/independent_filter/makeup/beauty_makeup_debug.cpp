/*
 * Builds, once, line index buffers for the landmark store's six triangle meshes, one buffer per
 * mesh type, listing every edge of every triangle. Each draw copies the given points into one
 * vertex buffer that grows but never shrinks, then draws each mesh type selected by the mode as
 * opaque green lines. The culling and blend guards restore the caller's state when draw returns.
 * apply_mode is how an owner creates, removes or reconfigures a drawer.
 */
#include "engine/image-proc/effect_filter/independent_filter/makeup/beauty_makeup_debug.h"

#include <GLES2/gl2.h>

#include <cstdint>

#include "engine/base/data/landmark.h"
#include "engine/context/context.h"
#include "engine/filter_framework/blend_state.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/log/log.h"
#include "engine/math/vector4.h"

namespace {

// Maps 0 to 1 coordinates onto clip space -1 to 1; for example x = 0.25 gives 2 * 0.25 - 1 = -0.5.
const char* const kVertexShader =
    "precision highp float;\n"
    "attribute vec2 position;\n"
    "uniform vec4 u_color;\n"
    "varying vec4 v_color;\n"
    "void main() {\n"
    "    gl_Position = vec4(2.0 * position.x - 1.0, 2.0 * position.y - 1.0, 0.0, 1.0);\n"
    "    v_color = u_color;\n"
    "}\n";

const char* const kFragmentShader =
    "precision highp float;\n"
    "varying vec4 v_color;\n"
    "void main() { gl_FragColor = v_color; }\n";

// The store's meshes are triangle lists; a wireframe needs each triangle's three edges as lines.
std::vector<uint32_t> triangle_edges(const std::vector<int>& triangles) {
    std::vector<uint32_t> lines;
    // Each triangle of three indices becomes six line indices, which is two per input index.
    lines.reserve(triangles.size() * 2);
    // A trailing partial triangle is skipped: with 7 indices, t = 0 and t = 3 pass, t = 6 fails (8
    // < 7 is false), giving 12 line indices.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        for (size_t k = 0; k < 3; ++k) {
            lines.push_back(static_cast<uint32_t>(triangles[t + k]));
            // (k + 1) % 3 wraps to close the triangle, so a, b, c yields the edges a-b, b-c and
            // c-a.
            lines.push_back(static_cast<uint32_t>(triangles[t + (k + 1) % 3]));
        }
    }
    return lines;
}

}  // namespace

MakeUpDebugDrawer::MakeUpDebugDrawer()
    : _program(ae::GLProgram::create_by_shader_string(kVertexShader, kFragmentShader)),
      _index_buffers(kSetCount, 0),
      _index_counts(kSetCount, 0) {
    glGenBuffers(1, &_vertex_buffer);
    glGenBuffers(kSetCount, _index_buffers.data());
    ae::LandMark* store = ae::LandMark::get_instance();
    for (int k = 0; k < kSetCount; ++k) {
        std::vector<int> triangles;
        // Without a store the list stays empty, the count becomes 0, and draw skips that mesh
        // type.
        if (store) store->get_mesh_indices_by_type(k, triangles);
        const std::vector<uint32_t> lines = triangle_edges(triangles);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffers[static_cast<size_t>(k)]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(uint32_t)), lines.data(),
                     GL_STATIC_DRAW);
        _index_counts[static_cast<size_t>(k)] = static_cast<int>(lines.size());
    }
    // Unbinds so later draws do not pick up this element buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void MakeUpDebugDrawer::apply_mode(std::unique_ptr<MakeUpDebugDrawer>& drawer, int mode) {
    // Example: a mode of 0 destroys the drawer; a mode of 5 creates it if missing and selects mesh
    // types 0 and 2; a mode of -1 leaves it as it was.
    if (mode < 0) return;
    if (mode == 0) {
        drawer.reset();
        return;
    }
    if (!drawer) drawer = std::make_unique<MakeUpDebugDrawer>();
    drawer->set_draw_mode(mode);
}

MakeUpDebugDrawer::~MakeUpDebugDrawer() {
    delete _program;
    if (_vertex_buffer != 0) glDeleteBuffers(1, &_vertex_buffer);
    for (unsigned buffer : _index_buffers) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
}

void MakeUpDebugDrawer::draw(const std::vector<float>& points) {
    // Rejects a program whose id is 0 or the no-program marker, as well as a missing program.
    if (!_program || _program->get_program_id() == 0 || _program->get_program_id() == ae::GLProgram::k_no_program) {
        AE_LOG(LEVEL_ERROR, MODULE_DEFAULT, "MakeUpDebugDrawer:error in shader!\n");
        return;
    }
    const ae::CullingOffGuard culling;
    const ae::BlendStateGuard blending;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const ae::Vector4 colour(0.0f, 1.0f, 0.0f, 1.0f);
    ae::Context::get_instance()->set_active_shader_program(_program);
    _program->set_uniform_value("u_color", colour);
    int position = _program->get_attrib_location("position");
    // Falls back to attribute 0 when the lookup fails.
    if (position < 0) position = 0;

    const long bytes = static_cast<long>(points.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, _vertex_buffer);
    // Storage only grows; a shorter list reuses it and writes only its prefix. For example, 212
    // points of two floats each take 1696 bytes.
    if (bytes > _vertex_capacity) {
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        _vertex_capacity = bytes;
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, points.data());
    for (int k = 0; k < kSetCount; ++k) {
        // Bit k selects mesh type k; a mesh type with no indices is skipped.
        if ((_draw_mode & (1 << k)) == 0 || _index_counts[static_cast<size_t>(k)] == 0) continue;
        glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(static_cast<GLuint>(position));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _index_buffers[static_cast<size_t>(k)]);
        glDrawElements(GL_LINES, _index_counts[static_cast<size_t>(k)], GL_UNSIGNED_INT, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisableVertexAttribArray(static_cast<GLuint>(position));
}
