/*
 * Holds the GLSL texts of the copy shaders as constants behind plain accessors. It also tests
 * whether a texture matrix turns the image by a quarter. The external fragment shader needs the
 * GL_OES_EGL_image_external extension.
 */
#include "engine/filter_framework/copy_shaders.h"

#include <cmath>

#include "engine/math/matrix4.h"
#include "engine/math/vector4.h"

namespace ae {

namespace {

const char* const kCopyVertexShader =
    "attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; varying vec2 v_tex_coord; "
    "void main() { gl_Position = mvp_matrix * position; v_tex_coord = tex_coord.xy; }";

const char* const kCopyFragmentShader =
    "precision lowp float; varying highp vec2 v_tex_coord; uniform sampler2D color_map; void main() { gl_FragColor = "
    "texture2D(color_map, v_tex_coord); }";

const char* const kTexMatrixVertexShader =
    "attribute vec4 position; attribute vec4 tex_coord; uniform lowp mat4 mvp_matrix; uniform lowp mat4 tex_matrix; "
    "varying vec2 v_tex_coord; void main() { gl_Position = mvp_matrix * position; v_tex_coord = (tex_matrix * "
    "tex_coord).xy; }";

// A raw string, so that the #extension directive starts its own line, as the GLSL preprocessor
// requires.
const char* const kExternalFragmentShader = R"(
#extension GL_OES_EGL_image_external : require
precision lowp float;
uniform samplerExternalOES color_map;
varying highp vec2 v_tex_coord;
void main() {
    gl_FragColor = texture2D(color_map, v_tex_coord);
}
)";

}  // namespace

const char* copy_vertex_shader() { return kCopyVertexShader; }
const char* copy_fragment_shader() { return kCopyFragmentShader; }
const char* tex_matrix_vertex_shader() { return kTexMatrixVertexShader; }
const char* external_fragment_shader() { return kExternalFragmentShader; }

// The x unit vector is taken through the matrix; the copy turns by a quarter when the result has x
// within 1e-6 of zero and |y| within 1e-6 of one. For example, a 90 degree rotation yields (0, 1)
// and returns true, while the identity yields (1, 0) and returns false.
bool tex_matrix_turns_quarter(const Matrix4& matrix) {
    const Vector4 turned = matrix.multiply(Vector4(1, 0, 0, 0));
    return std::fabs(static_cast<double>(turned.x)) < 1e-6 &&
           std::fabs(std::fabs(static_cast<double>(turned.y)) - 1.0) < 1e-6;
}

}  // namespace ae
