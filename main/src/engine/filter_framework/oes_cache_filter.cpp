/*
 * Builds a texture-copy filter whose fragment shader depends on the input type: external for OES,
 * plain copy for 2D. It then uploads the stored texture matrix before each draw. create returns
 * null when allocation or init fails. The matrix is exposed as a property whose setter copies
 * sixteen floats.
 */
#include "engine/filter_framework/oes_cache_filter.h"

#include <cstring>
#include <new>

#include "engine/filter_framework/copy_shaders.h"
#include "engine/gl_objects/gl_program.h"

namespace ae {

namespace {

constexpr int kMatrixFloats = 16;

}  // namespace

OESCacheFilter::OESCacheFilter(int count, Type type) : TexCacheFilter(count), _type(type) {}

OESCacheFilter* OESCacheFilter::create(int count, Type type) {
    auto* filter = new (std::nothrow) OESCacheFilter(count, type);
    if (filter && !filter->init()) {
        delete filter;
        return nullptr;
    }
    return filter;
}

bool OESCacheFilter::init() {
    const char* fragment = _type == TYPE_OES ? external_fragment_shader() : copy_fragment_shader();
    if (!init_with_shader_string(tex_matrix_vertex_shader(), fragment)) return false;
    // Looked up only after the program has been built.
    _tex_matrix_location = _program->get_uniform_location("tex_matrix");
    register_property("tex_matrix", _tex_matrix.m, "The matrix of the Texture",
                      [this](float*& values) { set_tex_matrix(values); });
    return true;
}

void OESCacheFilter::set_tex_matrix(const float* matrix) {
    // A null matrix leaves the previous transform in place.
    if (matrix) std::memcpy(_tex_matrix.m, matrix, sizeof(float) * kMatrixFloats);
}

bool OESCacheFilter::need_swap_width_height() {
    // Inequality acts as exclusive or: if the base answer is true and the matrix turns a quarter,
    // the result is false.
    return tex_matrix_turns_quarter(_tex_matrix) != Filter::need_swap_width_height();
}

void OESCacheFilter::draw() {
    _program->set_uniform_value(_tex_matrix_location, _tex_matrix);
    Filter::draw();
}

}  // namespace ae
