// The colour stage's fragment shader: saturation, white balance, hue, tone curve, contrast and
// brightness in one pass over "color_map", the curves read from "color_map1".
#pragma once

namespace ae {

const char* tune_color_fragment_shader();

}  // namespace ae
