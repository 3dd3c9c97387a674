// The shaders and the texture-matrix rule shared by every stage that copies a texture: the frame
// caches of the input sources and the copy stages of the engine filters.
#pragma once

namespace ae {

class Matrix4;

// Clip position from "mvp_matrix" and "position"; "v_tex_coord" from "tex_coord".
const char* copy_vertex_shader();
// The sample of the sampler2D "color_map" at "v_tex_coord".
const char* copy_fragment_shader();
// As the copy vertex shader, with "v_tex_coord" taken through the uniform "tex_matrix".
const char* tex_matrix_vertex_shader();
// The sample of the external (camera) sampler "color_map" at "v_tex_coord".
const char* external_fragment_shader();
// True when the matrix carries the x axis onto the y axis, so the copy is turned by a quarter and
// its output exchanges width and height.
bool tex_matrix_turns_quarter(const Matrix4& matrix);

}  // namespace ae
