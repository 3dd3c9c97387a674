/*
 * Runs the face swap through the filter framework's hooks. init builds the program, the GL buffers
 * and the mask texture once. Each frame, prepare_vertices uploads every readable face's landmarks
 * into its own buffer, and prepare_textures binds the camera frame to unit 0 and the mask to unit
 * 1. draw then copies the frame and, with two or more faces, draws each face's mesh sampling its
 * partner. The standard face points give the mask coordinates and the standard triangles index
 * every face's points, so each face buffer must hold the same points in the same order.
 */
#include "engine/image-proc/face_swap/face_swap_filter.h"

#include <GLES2/gl2.h>

#include "engine/base/assets/resource_paths.h"
#include "engine/base/data/landmark.h"
#include "engine/filter_framework/blend_state.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/gl_objects/texture_object.h"
#include "engine/image-proc/face_swap/face_swap_shaders.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"
#include "engine/image-proc/mesh/mesh_drawing.h"
#include "engine/image-proc/texture/rgba_texture_loader.h"

namespace ae {

namespace {

// Landmarks per face as the store gives them: an accepted face buffer holds 2 × 51 = 102 floats of
// x, y pairs, and a face of any other size is skipped.
constexpr int kSubsetPointCount = 51;

}  // namespace

FaceSwapFilter* FaceSwapFilter::create() { return create_initialised_filter<FaceSwapFilter>(); }

FaceSwapFilter::~FaceSwapFilter() {
    // Zero ids mark buffers that were never generated, so only the ones made by init are deleted.
    for (unsigned& buffer : _face_point_buffers) {
        if (buffer) glDeleteBuffers(1, &buffer);
    }
    for (unsigned* buffer : {&_mask_coordinate_buffer, &_triangle_buffer}) {
        if (*buffer) glDeleteBuffers(1, buffer);
    }
    if (_mask_texture) _mask_texture->release(true);
}

bool FaceSwapFilter::init() {
    if (!init_with_shader_string(face_swap_vertex_shader(), face_swap_fragment_shader())) return false;
    if (_program) {
        _face_flag_location = _program->get_uniform_location("is_face");
        _texcoord_location = _program->get_attrib_location("texcoord");
        _mask_texcoord_location = _program->get_attrib_location("texcoord_mask");
    }
    glGenBuffers(1, &_mask_coordinate_buffer);
    glGenBuffers(1, &_triangle_buffer);
    // One point buffer per possible face, refilled every frame. The mask coordinate buffer below
    // is filled once from the standard face points.
    glGenBuffers(kMaxFaces, _face_point_buffers);
    LandMark* store = LandMark::get_instance();
    store->get_standard_face_points(_standard_face_points);
    store->get_standard_face_triangles(_triangles);
    _input_count = 1;
    // Indices are stored as int and read at draw time as GL_UNSIGNED_INT, so they must be
    // non-negative.
    fill_buffer(GL_ELEMENT_ARRAY_BUFFER, _triangle_buffer, _triangles.data(), _triangles.size() * sizeof(int),
                GL_STATIC_DRAW);
    fill_buffer(GL_ARRAY_BUFFER, _mask_coordinate_buffer, _standard_face_points.data(),
                _standard_face_points.size() * sizeof(float), GL_DYNAMIC_DRAW);
    _background.create(true);
    // The loader logs a mask that cannot be read; it is read once, so the line comes once, and the
    // frames then stay plain copies: pasting a face without its fade would show hard seams.
    load_rgba_texture(ResourcePaths::get_instance()->get_base_path() + kMaskName, _mask_texture);
    set_is_enable(1);
    return true;
}

void FaceSwapFilter::prepare_textures() {
    const auto input = _input_textures.find(0);
    // The camera frame on unit 0 serves both the copy pass and the face passes. Unit 0 is made
    // active again after the mask bind so later binds land there.
    if (input != _input_textures.end() && input->second.texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(input->second.texture->attributes().target, input->second.texture->get_texture());
        _program->set_uniform_value("camera_background", 0);
    }
    if (_mask_texture) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, _mask_texture->get_texture());
        _program->set_uniform_value("s_mask", 1);
        glActiveTexture(GL_TEXTURE0);
    }
}

void FaceSwapFilter::prepare_vertices() {
    // Reset first, so every early return leaves draw with no faces to paste.
    _face_count = 0;
    LandMark* store = LandMark::get_instance();
    const int tracked = store->get_face_count();
    // Fewer than two tracked faces, or no mask, means a plain copy: a swap needs a partner face
    // and the fade.
    if (tracked < 2 || !_mask_texture) return;
    // Only faces whose points were read in this frame take part: a face the store cannot give now
    // would otherwise be drawn with another face's or an earlier frame's points.
    for (int face = 0; face < tracked && face < kMaxFaces; ++face) {
        _face_points.clear();
        store->get_normalized_face_points(_face_points, face);
        if (_face_points.size() != 2 * kSubsetPointCount) continue;
        // Buffers are packed by accepted face, not by tracked index. With three tracked faces and
        // face 1 unreadable, faces 0 and 2 go to buffers 0 and 1 and the count is 2.
        fill_buffer(GL_ARRAY_BUFFER, _face_point_buffers[_face_count], _face_points.data(),
                    _face_points.size() * sizeof(float), GL_DYNAMIC_DRAW);
        ++_face_count;
    }
    // A single readable face has no partner, so it counts as none.
    if (_face_count < 2) _face_count = 0;
}

void FaceSwapFilter::draw() {
    const CullingOffGuard culling;
    // is_face 0 makes the shaders copy the frame at each pixel; the quad fills the whole output
    // before the faces are laid over it.
    _program->set_uniform_value(_face_flag_location, 0.0f);
    _background.draw(_position_location);
    if (_face_count >= 2) _draw_faces();
}

void FaceSwapFilter::_draw_faces() {
    _program->set_uniform_value(_face_flag_location, 1.0f);
    for (int face = 0; face < _face_count; ++face) {
        // Each face samples the next one's place and the last wraps to the first. With three
        // faces, 0 takes 1, 1 takes 2 and 2 takes 0; with two faces they simply exchange.
        const int next = face + 1 < _face_count ? face + 1 : 0;
        // The mask is read over the standard face, the pixels come from the partner's points, and
        // the mesh sits at this face's own points; all three use the same triangle indices.
        bind_vertex_pairs(_mask_texcoord_location, _mask_coordinate_buffer);
        bind_vertex_pairs(_texcoord_location, _face_point_buffers[next]);
        bind_vertex_pairs(_position_location, _face_point_buffers[face]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _triangle_buffer);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(_triangles.size()), GL_UNSIGNED_INT, nullptr);
        // Unbinding the buffers and disabling the attributes after each face leaves no state
        // behind for the next face or the next filter.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableVertexAttribArray(_mask_texcoord_location);
        glDisableVertexAttribArray(_texcoord_location);
        glDisableVertexAttribArray(_position_location);
    }
}

}  // namespace ae
