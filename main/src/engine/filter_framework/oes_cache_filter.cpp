#include "engine/filter_framework/oes_cache_filter.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/gl_objects/gl_program.h"

namespace ae {

namespace {

const char* const kTransformVertexShader =
    "attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; uniform lowp mat4 tex_matrix; "
    "varying vec2 v_tex_coord; void main() { gl_Position = mvp_matrix * position; v_tex_coord = (tex_matrix * "
    "tex_coord).xy; }";

const char* const kExternalFragmentShader = R"(
#extension GL_OES_EGL_image_external : require
precision lowp float;
uniform samplerExternalOES color_map;
varying highp vec2 v_tex_coord;
void main() {
    gl_FragColor = texture2D(color_map, v_tex_coord);
}
)";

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
    const char* fragment = _type == TYPE_OES ? kExternalFragmentShader : tex_cache_copy_fragment_shader();
    if (!init_with_shader_string(kTransformVertexShader, fragment)) return false;
    _tex_matrix_location = _program->get_uniform_location("tex_matrix");
    register_property("tex_matrix", _tex_matrix.m, "The matrix of the Texture",
                      [this](float*& values) { set_tex_matrix(values); });
    return true;
}

void OESCacheFilter::set_tex_matrix(const float* matrix) {
    if (matrix) std::memcpy(_tex_matrix.m, matrix, sizeof(float) * kMatrixFloats);
}

bool OESCacheFilter::need_swap_width_height() {
    const Vector4 turned = _tex_matrix.multiply(Vector4(1, 0, 0, 0));
    const bool quarter_turn = std::fabs(turned.x) <= 1e-6 && std::fabs(std::fabs(turned.y) - 1.0f) <= 1e-6;
    return quarter_turn != Filter::need_swap_width_height();
}

void OESCacheFilter::draw() {
    _program->set_uniform_value(_tex_matrix_location, _tex_matrix);
    Filter::draw();
}

}  // namespace ae
