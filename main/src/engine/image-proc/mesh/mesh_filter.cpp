/*
 * Draws display face 0 as a triangle mesh, optionally after a full-frame background. init builds
 * the program, makes three buffers and uploads the mesh of the current type. Each update rebuilds
 * the mesh if its type property changed, stamps the store with the frame time and uploads the
 * face's points. draw then draws the background with draw_bg 1 and the mesh with draw_bg 0.
 * Properties may be set from any thread, so their setters touch only atomics.
 */
#include "engine/image-proc/mesh/mesh_filter.h"

#include <GLES2/gl2.h>

#include "engine/base/data/landmark.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/mesh/mesh_shaders.h"

namespace ae {

namespace {

// Buffers hold this value until they are generated, so the destructor deletes only those made by
// init.
constexpr unsigned kNoBuffer = static_cast<unsigned>(-1);

}  // namespace

MeshFilter* MeshFilter::create(const std::string& vertex, const std::string& fragment) {
    return create_initialised_filter<MeshFilter>(vertex, fragment);
}

MeshFilter::MeshFilter(const std::string& vertex, const std::string& fragment)
    : _vertex_text(vertex), _fragment_text(fragment) {}

MeshFilter::~MeshFilter() {
    for (unsigned* buffer : {&_tex_coord_vertex_buffer, &_points_vertex_buffer, &_mesh_index_buffer}) {
        if (*buffer != kNoBuffer) glDeleteBuffers(1, buffer);
    }
}

bool MeshFilter::init() {
    if (!init_with_shader_string(_vertex_text.empty() ? mesh_vertex_shader() : _vertex_text,
                                 _fragment_text.empty() ? mesh_fragment_shader() : _fragment_text)) {
        return false;
    }
    // The location stays -1 when the program has no tex_coord; the mesh is then drawn from
    // positions alone.
    if (_program) _tex_coord_location = _program->get_attrib_location("tex_coord");
    glGenBuffers(1, &_points_vertex_buffer);
    glGenBuffers(1, &_tex_coord_vertex_buffer);
    glGenBuffers(1, &_mesh_index_buffer);
    // Runs after the buffers exist, so the mesh is uploaded before any frame.
    rebuild_mesh();
    // The quad is made only here. Turning need_draw_bg on later leaves it unmade, and its draw
    // returns at once.
    if (_need_draw_bg) {
        if (_program) _draw_bg_location = _program->get_uniform_location("draw_bg");
        _background.create(false);
    }
    // The setter may run on any thread, often one without a GL context: it only records the type,
    // and the next frame rebuilds the mesh on the render thread.
    register_property<int>("face_mesh_type", _mesh_type.load(), "", [this](int& value) {
        _mesh_type.store(value);
        _mesh_type_changed.store(true);
    });
    register_property<int>("need_draw_bg", _need_draw_bg ? 1 : 0, "",
                           [this](int& value) { _need_draw_bg = value > 0; });
    return true;
}

void MeshFilter::rebuild_mesh() {
    LandMark::get_instance()->get_mesh_by_type(_mesh_type, _mesh_indices, _mesh_tex_coords);
    // The indices are ints, matching GL_UNSIGNED_INT in _draw_mesh.
    _mesh_index_count = static_cast<int>(_mesh_indices.size());
    if (_mesh_index_buffer != kNoBuffer) {
        fill_buffer(GL_ELEMENT_ARRAY_BUFFER, _mesh_index_buffer, _mesh_indices.data(),
                    _mesh_indices.size() * sizeof(int), GL_STATIC_DRAW);
    }
    if (_tex_coord_vertex_buffer != kNoBuffer) {
        fill_buffer(GL_ARRAY_BUFFER, _tex_coord_vertex_buffer, _mesh_tex_coords.data(),
                    _mesh_tex_coords.size() * sizeof(float), GL_DYNAMIC_DRAW);
    }
}

void MeshFilter::update(long long pts) {
    // exchange clears the flag as it reads it, so several type changes between frames cause one
    // rebuild.
    if (_mesh_type_changed.exchange(false)) rebuild_mesh();
    LandMark::get_instance()->set_current_time_stamp(pts);
    _upload_points();
    Filter::update(pts);
}

void MeshFilter::_upload_points() {
    LandMark* store = LandMark::get_instance();
    const int face = store->map_face_index(0);
    // With no valid face or no points, the buffer keeps the last frame's points.
    if (!store->is_face_valid(face) || !store->get_dense_face_points(_face_points, face)) return;
    const auto bytes = static_cast<GLsizeiptr>(_face_points.size() * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, _points_vertex_buffer);
    // Storage is sized once, from the first point count; later frames overwrite it from offset 0.
    if (!_points_allocated) {
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        _points_allocated = true;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, _face_points.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void MeshFilter::draw() {
    if (_need_draw_bg) {
        // The background is drawn first, so the mesh drawn after it covers it.
        _program->set_uniform_value(_draw_bg_location, 1.0f);
        _background.draw(_position_location);
    }
    // Until the first points arrive the buffer has no storage: there is nothing to draw from.
    if (_points_allocated && LandMark::get_instance()->has_face()) _draw_mesh();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void MeshFilter::_draw_mesh() {
    // draw_bg 0 makes the built-in shaders place each vertex by its point and sample the frame at
    // that place in the output.
    _program->set_uniform_value(_draw_bg_location, 0.0f);
    bind_vertex_pairs(_position_location, _points_vertex_buffer);
    if (_tex_coord_location != -1) bind_vertex_pairs(_tex_coord_location, _tex_coord_vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _mesh_index_buffer);
    // Draws as many indices as the last rebuild fetched.
    glDrawElements(GL_TRIANGLES, _mesh_index_count, GL_UNSIGNED_INT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisableVertexAttribArray(_position_location);
    if (_tex_coord_location != -1) glDisableVertexAttribArray(_tex_coord_location);
}

}  // namespace ae
