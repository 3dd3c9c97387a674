/*
 * Sets up the camera copy stage. Init picks the external or 2D fragment shader by mode and looks
 * up the matrix uniform, the tex_matrix property copies a caller's array into the matrix, and draw
 * uploads the matrix each frame before the base draw.
 */
#include "engine/image-proc/filter_mgr/oes_filter.h"

#include <cstring>

#include "engine/filter_framework/copy_shaders.h"
#include "engine/gl_objects/gl_program.h"
#include "engine/image-proc/filter_mgr/filter_creator.h"

namespace ae {

OESFilter* OESFilter::create(int mode) { return create_initialised_filter<OESFilter>(mode); }

bool OESFilter::init() {
    const char* fragment = _mode == MODE_EXTERNAL ? external_fragment_shader() : copy_fragment_shader();
    if (!init_with_shader_string(tex_matrix_vertex_shader(), fragment)) return false;
    // Without a program there is nothing to draw with; the property still exists for the caller.
    if (_program) _tex_matrix_location = _program->get_uniform_location("tex_matrix");
    register_property("tex_matrix", _tex_matrix.m, "The matrix of the Texture", [this](float*& values) {
        if (values) std::memcpy(_tex_matrix.m, values, sizeof(_tex_matrix.m));
    });
    return true;
}

bool OESFilter::need_swap_width_height() {
    // The inequality acts as an exclusive or: a quarter turn from either source swaps the axes,
    // and both together cancel.
    return tex_matrix_turns_quarter(_tex_matrix) != Filter::need_swap_width_height();
}

void OESFilter::draw() {
    if (_program) _program->set_uniform_value(_tex_matrix_location, _tex_matrix);
    Filter::draw();
}

}  // namespace ae
