// The start shared by the fragment shaders that pack pixels into texels: the input, the mode
// ("type") and the output width. Positions are computed in texels of outputs over 1000 wide,
// which needs high precision where the GPU has it.
#pragma once

namespace ae {

constexpr const char* kPackingShaderHead = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying highp vec2 v_tex_coord;
uniform sampler2D color_map;
uniform int type;
uniform float tex_width;
)";

}  // namespace ae
